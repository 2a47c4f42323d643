#pragma once

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/records/recordpipeline.h"

#include <QChar>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

namespace velmora {

// The two table layouts of the outside billing database.
enum class BillingLayout {
    Bracuni,  // table Bracuni
    Centrala, // table centrala
};

struct BillingLinkOptions
{
    QString connection; // path of the outside database file
    QString key;        // its key
    QString tableName = QStringLiteral("Bracuni");
    // The duration text's two separators; asked at each send, because the
    // record layout is read after the link opens.
    std::function<std::pair<QChar, QChar>()> separators;

    // From "Run": ExtraConnection, ExtraConnectionKey (empty: `callKey`),
    // ExtraConnectionTableName.
    static BillingLinkOptions fromSettings(const QString &callKey);
};

// The billing link: copies every booked call that is not a cabin call (and
// each cabin call moved to a room) into a table of an outside database.
//
// A call is sent by its Log row, never from memory: the mark ZapisPoslat
// is claimed in the call database and the outside row is added before that
// claim commits, so a call goes out once, and a call whose send failed
// keeps ZapisPoslat 0 and goes at the next send that works.  Sending waits
// until the booking's transaction has committed, so a pass that rolls back
// has sent nothing.
class BillingLink final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingLink)

public:
    // How long an outside database that is down is left alone before the
    // next try.
    static constexpr int RetryMs = 60000;
    // How soon a send waits again for a booking transaction to end.
    static constexpr int BusyRetryMs = 50;

    BillingLink(db::Connection &calls, BillingLinkOptions options, QObject *parent = nullptr);
    ~BillingLink() override;

    static BillingLayout layoutFor(const QString &tableName);
    // The duration with both separators as ":" ("1'23" -> "1:23").
    static QString durationText(QString trajanje, QChar timeSep1, QChar timeSep2);

    // OtvoriVezu: opens the outside database and sends the calls booked
    // after the last one sent that are still unsent (a run that ended while
    // the outside database was down).  Returns false and reports the fault
    // when the database cannot be opened; the link keeps trying later.
    bool OtvoriVezu();
    bool isOpen() const { return m_outside.isOpen(); }

    // UpisiLogExtra: the booking's copy of one call.  The send runs once the
    // current event has finished (after the booking's commit).
    void UpisiLogExtra(const BillingCopy &copy);
    // The seam for the pipeline, the event records and the cabins.
    std::function<void(const BillingCopy &)> seam()
    {
        return [this](const BillingCopy &copy) { UpisiLogExtra(copy); };
    }

    // Sends the waiting calls now; returns how many went.  Opens the outside
    // database first when it is closed.
    int sendPending();
    // PosaljiNeposlate: every unsent call that is not a cabin call, in the
    // configured layout.  Returns the count, or -1 on a fault.
    int PosaljiNeposlate();

    // Log ids waiting to be sent (failed or not yet tried).
    int pendingCount() const { return int(m_pending.size()); }

signals:
    // The picture Image1: on while a call is being written.
    void sending(bool on);

private:
    bool ensureOpen();
    void schedule(int delayMs);
    void collectNewRows();
    // Claims and sends one Log row; false when the outside write failed.
    bool sendRow(qint64 id);
    bool inTransaction() const;

    db::Connection &m_calls;
    BillingLinkOptions m_options;
    db::Connection m_outside;
    QSet<qint64> m_pending;
    // Non-cabin calls above this Log id are this link's to send.
    qint64 m_after = -1;
    QTimer m_timer;
    FaultLatch m_openFault;
    FaultLatch m_sendFault;
};

// The file exchange: the request folder's settings.
struct ExchangeOptions
{
    QString folder;
    QString requestPrefix;
    QString answerPrefix;
    QString extension;

    // From "Razmena".
    static ExchangeOptions fromSettings();
};

// ObradiUpite: answers every request file of the folder with the room's
// unpaid total and count, then archives the request (".arh").  An answer
// appears whole (written under a temporary name and renamed); a request
// that cannot be answered is reported and stays for the next tick.
// Returns the number of requests answered.
int ObradiUpite(db::Connection &calls, const ExchangeOptions &options);

} // namespace velmora
