#pragma once

#include "core/foundation/money.h"
#include "core/records/recordpipeline.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

namespace db {
class Connection;
}

// One cabin row of the main window.
struct CabinRow
{
    QString extension;
    QStringList calls;  // the open calls' list lines
    int shownCall = -1; // the list entry the row shows; -1 while empty
    Money open;         // the sum of the cabin's Temp rows
    Money total;        // its paid calls ever ("Total")
    Money shift;        // its paid calls not yet closed in a shift ("Tekuca smena")
};

// Pay-phone cabins at the desk: each cabin's open calls (table Temp, so a
// restart or a second instance shows the same amounts), the cabin charge
// step of the record pipeline, charge and clear, transfer to a room and
// the client's refresh.  Charge and transfer run as one transaction with
// the Temp delete: a call is never both paid and still open.
class Cabins final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Cabins)

public:
    static constexpr int MaxCabins = 5;
    // Ids per UPDATE statement of a charge or a transfer.
    static constexpr int IdBatch = 51;

    explicit Cabins(db::Connection &db, QObject *parent = nullptr);

    // Govornice: the rows of the cabin table (the pipeline's, in the order
    // of the Govornice rows), their totals and their open calls.
    void load(const QList<Cabin> &table);
    int count() const { return int(m_rows.size()); }
    const CabinRow &row(int cabin) const { return m_rows.at(cabin); }
    // "Lokal <extension>", the tool tip of the row's amounts and list.
    QString toolTip(int cabin) const;

    // The cabin charge step: the call joins its cabin's list and Temp.  It
    // runs inside the booking's transaction, so the Temp row is stored with
    // the Log row or not at all; once the booking is over, the row is
    // compared with Temp again, so a booking that was rolled back leaves no
    // call on it.  Throws db::DbError.
    void charge(const CabinCharge &call);

    // Charge and clear: the cabin's calls are paid today and leave Temp;
    // the paid amounts are read again.  Nothing happens while the open
    // amount is 0.  Returns the number of
    // ids of each UPDATE statement; a fault is reported and changes nothing.
    QList<int> chargeAndClear(int cabin);

    // Transfer to a room: only while the open amount is above 0.
    struct Transfer
    {
        bool done = false;
        int calls = 0;
        QList<int> batches;
    };
    Transfer transferToRoom(int cabin, const QString &room);
    // The question of the room input box and the message after a transfer.
    QString transferQuestion(int cabin) const;
    static QString transferMessage(const QString &room, int calls);

    // OsveziGovornice: every cabin's open calls read again from Temp (a
    // client instance follows the reading instance this way).
    void OsveziGovornice();

    // A closed shift starts every cabin's "Tekuca smena" at 0.
    void resetShiftTotals();

    // The cabin calls moved to a room that the billing link has not had.
    void setBillingLink(std::function<void(const BillingCopy &)> link) { m_billingLink = std::move(link); }
    // The day written as the payment date (tests fix it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // Ids in groups of at most `size`, in order.
    static QList<QList<qint64>> idBatches(const QList<qint64> &ids, int size = IdBatch);

signals:
    // The cabins were read at start-up (count 0: no cabin rows).
    void loaded(int count);
    void rowChanged(int cabin);

private:
    void readTotals(CabinRow &row);
    void readOpenCalls(CabinRow &row);
    struct OpenCalls
    {
        QList<qint64> ids; // of the calls that have a Log row
        int rows = 0;
    };
    OpenCalls openCalls(const QString &extension);
    QList<int> updateBatches(const QList<qint64> &ids, const QString &assignments, const QVariantList &values);
    void clearRow(int cabin);
    void confirmCharges();
    QList<BillingCopy> unsentCopies(const QList<qint64> &ids);

    db::Connection &m_db;
    QList<CabinRow> m_rows;
    int m_tempLogWidth = 0;
    QSet<int> m_charged; // cabins charged since the last comparison with Temp
    std::function<void(const BillingCopy &)> m_billingLink;
    std::function<QDate()> m_today;
};

} // namespace velmora
