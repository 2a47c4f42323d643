#pragma once

#include <QString>

namespace velmora {

// Where messages meant for a person go.  The windowed program installs a
// sink that shows a message box; headless, no sink is installed and the
// message is written to the error log instead.
class ErrorSink
{
public:
    virtual ~ErrorSink() = default;
    virtual void showMessage(const QString &caption, const QString &text) = 0;
};

void setErrorSink(ErrorSink *sink);
ErrorSink *errorSink();

// The error convention of every handler: an error-log entry naming the
// window and routine with the number and description, a message box only
// when ShowErrorBoxes is on, then the caller goes on.  The box shows the
// description under the program's name: routine names and error numbers
// go to the log only.
void ReportError(const QString &window, const QString &routine, int number, const QString &description);
// Same, with a fixed label in place of "<window> Subroutine <routine>".
void ReportErrorLabel(const QString &label, int number, const QString &description);
// The name a box speaks under: the running program's, its executable's
// name ("Velmora", "VelmoraClient").
QString programName();

// The convention where the box says something else than the log: an
// error-log entry (text, detail, second detail) and, when ShowErrorBoxes is
// on and a window shows boxes, a box under the program's name with its own
// text (words for the person, never the log's routine label or error
// number).
void ReportFault(const QString &logText, const QString &logDetail, const QString &boxText,
                 const QString &logDetail2 = QString());
// Same, the box under a caption of its own.
void ReportFaultUnder(const QString &boxCaption, const QString &logText, const QString &logDetail,
                      const QString &boxText);

// A message of a dialog or of start-up: shown by the sink, or written to
// the error log when there is none (headless).
void ShowMessage(const QString &text, const QString &caption = QStringLiteral("Velmora"));

// A lasting condition (a full disk, a failing device, a lock held too long)
// would otherwise be reported again for every waiting record on every pass.
// The latch lets the first failure of a kind through and, once things work
// again, one word that it cleared.
class FaultLatch final
{
public:
    // True when this failure is news: report it.
    bool failed(int code);
    // True when a reported failure just cleared: say so.
    bool succeeded();
    bool active() const { return m_code != 0; }

private:
    int m_code = 0;
};

} // namespace velmora
