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
// when ShowErrorBoxes is on, then the caller goes on.
void ReportError(const QString &window, const QString &routine, int number, const QString &description);
// Same, with a fixed label in place of "<window> Subroutine <routine>".
void ReportErrorLabel(const QString &label, int number, const QString &description);

// A message of a dialog or of start-up: shown by the sink, or written to
// the error log when there is none (headless).
void ShowMessage(const QString &text, const QString &caption = QStringLiteral("Velmora"));

} // namespace velmora
