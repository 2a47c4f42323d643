#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace velmora {

// What went wrong: the database's error number (0 for any other fault)
// and the description.
struct Failure
{
    Failure(const std::exception &error); // NOLINT(google-explicit-constructor): every handler passes its exception
    Failure(const QString &description);  // NOLINT(google-explicit-constructor): words without a number

    int number = 0;
    QString description;
};

// Where a step failed, and so what the error log and the person are told.
// Each window keeps the wording its users know.
class FailurePlace
{
public:
    // The house convention: an error-log entry "<window> Subroutine
    // <routine>" with the number followed by the description, and a box
    // with the description only when error boxes are on.
    static FailurePlace routine(const QString &window, const QString &routine);
    // A message shown through the error sink (written to the error log when
    // there is none): `text` with %1 the number and %2 the description.  An
    // empty caption is the desk's message caption.
    static FailurePlace message(const QString &text, const QString &caption = QString());
    // A report that cannot be made: an error-log entry "ReportEngine" and,
    // over `window` when there is one, a warning box under the program's
    // name.
    static FailurePlace report(QWidget *window);

private:
    friend void reportFailure(const FailurePlace &where, const Failure &error);
    enum class Kind { Routine, Message, Report };
    FailurePlace(Kind kind, QString label, QString text, QWidget *window = nullptr);

    Kind m_kind;
    QString m_label;
    QString m_text;
    QWidget *m_window;
};

// The one way a window reports a failed step: it tells the log and the
// person as `where` says, and the window goes on.
void reportFailure(const FailurePlace &where, const Failure &error);

} // namespace velmora
