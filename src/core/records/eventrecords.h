#pragma once

#include "core/foundation/errors.h"

#include "core/records/callrecord.h"
#include "core/records/recordpipeline.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velmora {

namespace db {
class Connection;
}

// "1 Dan 01:00:00", "2 Dana 02:00:00", "00:01:15".
QString DurationFromSeconds(qint64 seconds);

// One call-detail event of a manager interface, as read from its block.
struct CdrEvent
{
    QString source;
    QString destination;
    QString channel;
    QString destinationChannel;
    QString endTime;
    QString billableSeconds;
    QString userField;
    QString text; // the block as received, for the logs
};

// ObradiDogadjaje: the event parser of the "YEASTAR" profile.  Reads the
// "Event: Cdr" blocks of ReceiveBuffer, each up to its empty line, and
// books each with the rules of the line pipeline (Incoming, priced Log row,
// cabin surcharge, Except, billing link).  Each block is booked once: what
// the parser has read is removed from the buffer, and a block whose end has
// not arrived yet stays there for the next run.
class EventRecords final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventRecords)

public:
    // Shares the pipeline's received text, layout, outside-line tables and
    // cabins.
    explicit EventRecords(RecordPipeline &pipeline, QObject *parent = nullptr);

    void setCabinCharge(std::function<void(const CabinCharge &)> step) { m_cabinCharge = std::move(step); }
    void setBillingLink(std::function<void(const BillingCopy &)> link) { m_billingLink = std::move(link); }

    // One run over the pipeline's received text.  Returns empty, or the error
    // number followed by the description of a fault that stopped the run
    // (the network receiver logs it); the blocks after it wait.
    QString ObradiDogadjaje();

    const LblLogState &lblLog() const { return m_lblLog; }
    qint64 blockCount() const { return m_blockCount; }

signals:
    void lblLogChanged(const velmora::LblLogState &state);
    void notice(const QString &text);
    void unknownNumbersAvailable();
    // A call block was met: the event login is confirmed.
    void loginConfirmed();
    // Blocks were booked and committed (how many).
    void passCommitted(int blocks);

private:
    struct RunSettings;
    void incoming(const CallRecord &call, int seconds);
    void outgoing(const CallRecord &call, int seconds, const RunSettings &rs);
    void show(const QString &text, LogColour colour, bool struck);

    RecordPipeline &m_pipeline;
    db::Connection &m_db;
    std::function<void(const CabinCharge &)> m_cabinCharge;
    std::function<void(const BillingCopy &)> m_billingLink;
    LblLogState m_lblLog;
    qint64 m_blockCount = 0;
    bool m_running = false;
    FaultLatch m_storageFault;
};

} // namespace velmora
