#pragma once

#include "core/foundation/errors.h"
#include "core/foundation/money.h"
#include "core/records/callbooking.h"
#include "core/records/callrecord.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

namespace db {
class Connection;
class DbError;
} // namespace db

class RecordBuffer;
class RecordLayoutState;
class Site;

// Kind of a record, the result of VrstaPoziva.
enum class CallType {
    Outgoing = 0,
    Incoming = 1,
    IncomingWithoutId = 2,
    Internal = 3,
    Message = 4,
};

// Text colour of the main window's last-record line.
enum class LogColour {
    WindowText, // the system window-text colour
    Blue,       // RGB 0, 0, 255
    DarkRed,    // RGB 192, 0, 0
    DarkGreen,  // RGB 0, 64, 0
};

// What the main window's last-record line LblLog shows.
struct LblLogState
{
    QString text;
    LogColour colour = LogColour::WindowText;
    bool struck = false;
    QString toolTip; // the count of call records since start
};

// A pay-phone cabin as the pipeline needs it for the surcharge.
struct Cabin
{
    QString extension;
    double correction = 0; // percent
    Money start;           // added to every call
};

// What the cabin charge step gets for a cabin call priced above 0.
struct CabinCharge
{
    int cabin = 0; // index into the cabin table
    QString extension;
    QString listLine;
    Money price;
    qint64 logId = 0; // 0 when no Log row was written
};

// What the billing link gets for a booked call that is not a cabin call.
struct BillingCopy
{
    QDate date;
    QString time;
    qint64 impulses = 0;
    Money cena;
    QString soba;
    QString broj;
    QString trajanje;
    qint64 logId = 0;
};

// ObradaRazgovora: cuts the received text into records at RecordTerminator,
// reads each by the record layout, decides its kind and books it through
// CallBooking.  One pass runs in one transaction with a savepoint per
// record, so a failing record loses only its own rows.  Text after the last
// terminator stays in ReceiveBuffer for the next pass.
class RecordPipeline final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordPipeline)

public:
    // `site` is where the run lives and what it is; `received` the text from
    // the exchange (the readers append, a pass consumes from the front);
    // `layout` the record layout of the run.
    RecordPipeline(const Site &site, db::Connection &db, RecordBuffer &received, RecordLayoutState &layout,
                   QObject *parent = nullptr);
    ~RecordPipeline() override;

    CallBooking &booking() { return m_booking; }
    RecordBuffer &received() { return m_received; }
    RecordLayoutState &layoutState() { return m_layout; }
    const Site &site() const { return m_site; }

    // Start-up: arms the diagnosis from "Startup"/"Diagnosis".
    void armDiagnosisFromSettings();
    void setDiagnosisArmed(bool armed) { m_diagnosisArmed = armed; }
    bool diagnosisArmed() const { return m_diagnosisArmed; }

    // The cabin table: read from the Govornice rows (at most 5), or given.
    void loadCabins();
    void setCabins(const QList<Cabin> &cabins) { m_cabins = cabins; }
    const QList<Cabin> &cabins() const { return m_cabins; }
    // A cabin extension's call costs its price with the cabin's correction
    // percentage and start price; returns the cabin's index, or -1.
    int applyCabinSurcharge(const QString &extension, Money &price) const;

    // A busy exchange must not hold the one thread for long: a pass stops
    // after this many milliseconds (at least one record) and schedules the
    // rest behind pending events.  Each pass is one commit, so much shorter
    // passes cost throughput.
    void setPassBudget(qint64 milliseconds) { m_passBudgetMs = milliseconds; }
    // A desk's windows share the thread, so its passes stay short.  The
    // service has no window: its longer passes commit less often, which is
    // what replaying a backlog is bound by.
    static constexpr qint64 DeskPassMs = 250;
    static constexpr qint64 ServicePassMs = 1000;

    // Seams to the cabin rows and to the billing link; the billing link is
    // on while its seam is set.
    void setCabinCharge(std::function<void(const CabinCharge &)> step) { m_cabinCharge = std::move(step); }
    void setBillingLink(std::function<void(const BillingCopy &)> link) { m_billingLink = std::move(link); }

    // One pass over the received text.
    void ObradaRazgovora();

    CallType VrstaPoziva(const QString &broj, const QString &trajanje, const QString &oznakaPoziva,
                         const QString &brojDolazni);
    // Checks the layout against one record; true when every check passed.
    bool Diagnosis(const QString &record);
    void FindDateInLine(const QString &record);

    qint64 recordCount() const { return m_recordCount; }
    // A full disk, a failing device, a lock held too long: no record can
    // be stored until it clears, so the work waits instead of failing
    // record by record.
    static bool isStorageFault(const db::DbError &e);
    const LblLogState &lblLog() const { return m_lblLog; }

signals:
    void lblLogChanged(const velmora::LblLogState &state);
    // Text for the notice label LblObavestenje.
    void notice(const QString &text);
    // "Nepoznati.txt" got an entry: the menu "Nepoznati Brojevi" shows.
    void unknownNumbersAvailable();
    // The buffer was emptied: hold the status line for this many ticks.
    void statusHold(int ticks);
    // The layout was never saved: stop the processing timer, close the
    // serial port and open FrmParametri on the sample line.
    void layoutDialogRequested(const QString &sampleLine);
    // A pass committed what it booked (how many records it read).
    void passCommitted(int records);

private:
    struct PassSettings;
    enum class Step { Next, EndPass };

    Step processRecord(CallRecord &call, const PassSettings &ps);
    bool writesSeveralRows(const CallRecord &call, const PassSettings &ps);
    bool callDate(const CallRecord &call, QDate &date);
    void outgoing(const CallRecord &call, const PassSettings &ps);
    void show(const QString &text, std::optional<LogColour> colour, bool struck);
    void apply(LogView view, const QString &record);
    void reportFault(int number, const QString &description, const QString &record);
    void reportStorageFault(const db::DbError &e);
    void storageWorks();

    const Site &m_site;
    db::Connection &m_db;
    RecordBuffer &m_received;
    RecordLayoutState &m_layout;
    CallBooking m_booking;
    QList<Cabin> m_cabins;
    qint64 m_passBudgetMs = DeskPassMs;
    std::function<void(const CabinCharge &)> m_cabinCharge;
    std::function<void(const BillingCopy &)> m_billingLink;
    bool m_diagnosisArmed = false;
    qint64 m_recordCount = 0;
    LblLogState m_lblLog;
    FaultLatch m_storageFault;
    // The Philips call markers: read at their first use and again after
    // one of them changed, not at every record.
    bool m_philipsRead = false;
    QString m_philipsIncoming;
    QString m_philipsOutgoing;
    QString m_philipsMessage;
    // The unconsumed rest of the buffer during a pass, for fault reports.
    const QString *m_passBuffer = nullptr;
    qsizetype m_passOffset = 0;
};

// Every space of a text shown as "_".
QString ShowSpaces(const QString &text);

} // namespace velmora

Q_DECLARE_METATYPE(velmora::LblLogState)
