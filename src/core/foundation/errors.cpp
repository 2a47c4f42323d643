/*
 * Sends error reports to the error log through UpisiGresku. When the run context's ShowErrorBoxes
 * is on and a sink is installed, they also go to a message box through the one global sink
 * pointer. ReportError builds a label and calls ReportErrorLabel, which calls ReportFault.
 * FaultLatch remembers the last failure code reported, so repeats stay quiet.
 */
#include "errors.h"

#include "appfolder.h"
#include "logs.h"
#include "runcontext.h"

namespace velmora {

namespace {
// Not owned. setErrorSink only stores the pointer, and nullptr removes the sink.
ErrorSink *g_sink = nullptr;
}

void setErrorSink(ErrorSink *sink)
{
    g_sink = sink;
}

ErrorSink *errorSink()
{
    return g_sink;
}

QString programName()
{
    return AppFolder::executableName();
}

void ReportFaultUnder(const QString &boxCaption, const QString &logText, const QString &logDetail,
                      const QString &boxText)
{
    UpisiGresku(logText, logDetail);
    if (runContext().ShowErrorBoxes && g_sink)
        g_sink->showMessage(boxCaption, boxText);
}

void ReportFault(const QString &logText, const QString &logDetail, const QString &boxText, const QString &logDetail2)
{
    UpisiGresku(logText, logDetail, logDetail2);
    if (runContext().ShowErrorBoxes && g_sink)
        g_sink->showMessage(programName(), boxText);
}

void ReportErrorLabel(const QString &label, int number, const QString &description)
{
    // The routine's name and the error number are for the log: the box
    // says what went wrong, under the program's name.
    ReportFault(label, QString::number(number) + description, description);
}

void ReportError(const QString &window, const QString &routine, int number, const QString &description)
{
    ReportErrorLabel(window + QStringLiteral(" Subroutine ") + routine, number, description);
}

void ShowMessage(const QString &text, const QString &caption)
{
    if (g_sink)
        g_sink->showMessage(caption, text);
    else
        UpisiGresku(caption, text);
}

bool FaultLatch::failed(int code)
{
    // A code of 0 would mean no failure, so it is stored as -1. A repeated code returns false,
    // while a different code returns true.
    if (code == 0)
        code = -1;
    if (m_code == code)
        return false;
    m_code = code;
    return true;
}

bool FaultLatch::succeeded()
{
    // Returns true only when a failure was active. Clearing it lets the next failure report again.
    const bool was = m_code != 0;
    m_code = 0;
    return was;
}

} // namespace velmora
