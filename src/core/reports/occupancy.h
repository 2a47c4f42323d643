#pragma once

#include <QAbstractTableModel>
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// Time as the occupancy windows show it: "1 Dan 01:02'05", "2 Dana 07:33'20",
// "00:00'00".
QString DurationText(qint64 seconds);
// A number of calls as "#,##0".
QString CountText(qint64 count);

// Whose occupancy: the outside lines (Log.CO, Incoming.CO) or the
// extensions (Lokal).
enum class OccupancyKind { Line, Extension };

struct OccupancyRow
{
    QString key;   // the line code or the extension as booked
    QString label; // the line with its own number "(...)" when it has one
    qint64 outSeconds = 0;
    qint64 outCount = 0;
    qint64 inSeconds = 0;
    qint64 inCount = 0;
    qint64 seconds() const { return outSeconds + inSeconds; }
};

// How long each line or extension spent in calls in a period: the sum of
// the durations of the outgoing and the incoming calls that started in it,
// and their numbers.  A call that runs past the period's end counts whole;
// one that started before the period not at all.  Rows: the keys with
// outgoing calls in key order, then those with incoming calls only.
struct Occupancy
{
    QList<OccupancyRow> rows;
    OccupancyRow total;
};

struct OccupancyOptions
{
    OccupancyKind kind = OccupancyKind::Extension;
    QDate from;
    QDate to; // the whole day counts
    // Separators of the booked duration texts ("01:02'03").
    QChar timeSep1 = u':';
    QChar timeSep2 = u'\'';
};

// The two passes of a refresh, for a window that shows which one runs.
enum class OccupancyPass { Outgoing, Incoming };

// Reads the occupancy.  Throws db::DbError (also when the connection's
// progress handler stops the query).
Occupancy readOccupancy(db::Connection &conn, const OccupancyOptions &options,
                        const std::function<void(OccupancyPass)> &passStarted = {});

// Writes the rows to TableStampa for the printed report, the period and the
// totals on every row, in one transaction.  datumOd/datumDo are the period
// fields' texts ("dd.MM.yyyy").
void StageOccupancy(db::Connection &conn, const Occupancy &occupancy, const QString &datumOd, const QString &datumDo);

// The occupancy grid: row number, key, and for OUT, IN and both the time
// (with the seconds in hidden columns) and the number of calls.
class OccupancyModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OccupancyModel)

public:
    enum Column { Nr, Key, OutSeconds, OutTime, OutCount, InSeconds, InTime, InCount, InOutTime, ColumnCount };

    explicit OccupancyModel(OccupancyKind kind, QObject *parent = nullptr);

    void setOccupancy(Occupancy occupancy);
    const Occupancy &occupancy() const { return m_data; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Column widths in twips (0: hidden).
    static int columnWidth(int column, OccupancyKind kind);
    // The text of a cell: empty OUT or IN columns for a key without such calls.
    static QString cellText(const OccupancyRow &row, int number, int column);

private:
    OccupancyKind m_kind;
    Occupancy m_data;
};

} // namespace velmora::reports
