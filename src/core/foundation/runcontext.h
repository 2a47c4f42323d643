#pragma once

#include <QString>

namespace velmora {

// What this run of the program is, as start-up found it: the run mode, the
// kind of instance, whether interface texts and error boxes are on, and the
// few values every record needs (decimal separator, record terminator,
// international prefix, default pulse price).  Everybody reads it through
// runContext(); only its owner changes it (RunContextOwner).
struct RunContext
{
    QString DecimalSeparator = QStringLiteral(".");
    bool ServiceMode = false;
    int ServiceSeconds = 1800;
    bool TextsAvailable = false;
    bool ShowErrorBoxes = true;
    bool ReadingInstance = true;
    bool ClientInstance = false;
    QString DatabasePath;
    QString OrganisationName;
    QString IntlPrefix = QStringLiteral("00");
    double PulsePrice = 1.0;
    QString RecordTerminator = QStringLiteral("\r\n");
};

// The context of the run; defaults when no owner exists.
const RunContext &runContext();

// Owns the run context while it lives: the application holds one for the
// run and its start-up fills it; a test holds one for its case.  An owner
// starts from the context it replaces and gives that back when it goes.
class RunContextOwner final
{
public:
    RunContextOwner();
    ~RunContextOwner();
    RunContextOwner(const RunContextOwner &) = delete;
    RunContextOwner &operator=(const RunContextOwner &) = delete;

    RunContext &edit() { return m_context; }
    const RunContext &context() const { return m_context; }

private:
    RunContext m_context;
    const RunContext *m_previous;
};

} // namespace velmora
