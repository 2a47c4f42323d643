/*
 * Sums how long each outside line or extension spent in calls over a period. sumsOf totals the
 * parsed durations and the call count per key of one call table. readOccupancy runs it on Log
 * (outgoing) and Incoming, merges the two key-ordered maps into rows and a grand total, and labels
 * lines with their number from Direktne. StageOccupancy copies an Occupancy into TableStampa for
 * printing, and OccupancyModel shows it in a grid; both take their texts from
 * OccupancyModel::cellText, so grid and print agree.
 */
#include "core/reports/occupancy.h"

#include "core/db/database.h"
#include "core/foundation/logs.h"
#include "core/tariff/duration.h"

#include <QHash>

#include <map>

namespace velmora::reports {

namespace {

// Pads to at least two digits without cutting longer numbers: 5 gives "05", while 123 stays "123".
QString two(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString isoDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

struct Sum
{
    qint64 seconds = 0;
    qint64 count = 0;
};

// Seconds and number of calls per key of one call table in the period.
// The calls are summed here rather than grouped by the database: a sort of
// every call by key and duration text costs more than reading them, and
// each distinct duration text is still read only once.
std::map<QString, Sum> sumsOf(db::Connection &conn, const QString &table, const OccupancyOptions &o)
{
    // The key column and the table name both come from fixed literals in this file and are spliced
    // into the SQL text; only the dates are bound.
    const QString key = o.kind == OccupancyKind::Line ? QStringLiteral("CO") : QStringLiteral("Lokal");
    db::Statement q =
        conn.prepare(QStringLiteral("SELECT %1, Trajanje FROM %2 WHERE Datum >= ? AND Datum < ?").arg(key, table));
    // Half-open range from the first midnight to the midnight after the last day, so a period with
    // from equal to to covers that whole day and nothing of the next.
    q.bind(1, isoDay(o.from)).bind(2, isoDay(o.to.addDays(1)));
    QHash<QString, Sum> sums;
    QHash<QString, int> seconds; // duration text -> seconds, 0 when unreadable
    while (q.next()) {
        Sum &s = sums[q.text(0)];
        const QString text = q.text(1);
        // Looks up the seconds already parsed for this exact text; only on a miss is the text
        // parsed and stored.
        auto it = seconds.constFind(text);
        if (it == seconds.cend()) {
            // An unreadable duration adds no time; the call still counts.
            it = seconds.insert(text, qMax(0, TrajanjeRazgovoraSec(text, false, o.timeSep1, o.timeSep2)));
        }
        s.seconds += *it;
        ++s.count;
    }
    // The std::map orders keys by QString comparison, so rows come out in text order: "10" sorts
    // before "9".
    std::map<QString, Sum> sorted;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        sorted.emplace(it.key(), it.value());
    return sorted;
}

// Line code -> the line's own number, for the row labels.
QHash<QString, QString> lineNumbers(db::Connection &conn)
{
    QHash<QString, QString> numbers;
    db::Statement q = conn.prepare(QStringLiteral("SELECT Linija, Broj FROM Direktne"));
    while (q.next()) {
        // When Direktne has several rows for one Linija, the first row the query returns is kept.
        if (!numbers.contains(q.text(0)))
            numbers.insert(q.text(0), q.text(1));
    }
    return numbers;
}

} // namespace

// Worked: 90125 seconds is one day (86400) with 3725 left, which is 1 hour, 2 minutes and 5
// seconds, giving "1 Dan 01:02'05". Two or more days take the plural message 540. Below a day, no
// day part appears.
QString DurationText(qint64 seconds)
{
    QString text;
    if (seconds >= 86400) {
        const qint64 days = seconds / 86400;
        text = QString::number(days) + u' ' +
               (days > 1 ? MessageOr(540, QStringLiteral("Dana")) : MessageOr(541, QStringLiteral("Dan"))) + u' ';
        seconds %= 86400;
    }
    return text + two(seconds / 3600) + u':' + two(seconds / 60 % 60) + u'\'' + two(seconds % 60);
}

// Inserts a comma every three digits counted from the right. 1234567 has 7 digits, so commas go in
// at index 4 and then at index 1, giving "1,234,567". The sign is added only after grouping.
QString CountText(qint64 count)
{
    QString digits = QString::number(qAbs(count));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return count < 0 ? u'-' + digits : digits;
}

Occupancy readOccupancy(db::Connection &conn, const OccupancyOptions &options,
                        const std::function<void(OccupancyPass)> &passStarted)
{
    Occupancy result;
    // The callback, when set, is told before each pass, outgoing first.
    if (passStarted)
        passStarted(OccupancyPass::Outgoing);
    const std::map<QString, Sum> out = sumsOf(conn, QStringLiteral("Log"), options);
    if (passStarted)
        passStarted(OccupancyPass::Incoming);
    const std::map<QString, Sum> in = sumsOf(conn, QStringLiteral("Incoming"), options);

    QHash<QString, QString> numbers;
    if (options.kind == OccupancyKind::Line)
        numbers = lineNumbers(conn);
    // A label gains " (number)" only when the line has a number that differs from its code; for
    // extensions numbers stays empty, so the label is the key.
    const auto rowOf = [&](const QString &key) {
        OccupancyRow row;
        row.key = key;
        row.label = key;
        const QString number = numbers.value(key);
        if (!number.isEmpty() && number != key)
            row.label += QStringLiteral(" (") + number + u')';
        return row;
    };
    for (const auto &[key, sum] : out) {
        OccupancyRow row = rowOf(key);
        row.outSeconds = sum.seconds;
        row.outCount = sum.count;
        if (const auto it = in.find(key); it != in.end()) {
            row.inSeconds = it->second.seconds;
            row.inCount = it->second.count;
        }
        result.rows << row;
    }
    for (const auto &[key, sum] : in) {
        // Keys already emitted with their outgoing calls are skipped, so each key yields exactly
        // one row.
        if (out.count(key))
            continue;
        OccupancyRow row = rowOf(key);
        row.inSeconds = sum.seconds;
        row.inCount = sum.count;
        result.rows << row;
    }
    for (const OccupancyRow &row : result.rows) {
        result.total.outSeconds += row.outSeconds;
        result.total.outCount += row.outCount;
        result.total.inSeconds += row.inSeconds;
        result.total.inCount += row.inCount;
    }
    return result;
}

void StageOccupancy(db::Connection &conn, const Occupancy &occupancy, const QString &datumOd, const QString &datumDo)
{
    // Clearing, the inserts and the totals update are committed together, only after the update
    // has run.
    db::Transaction tx(conn);
    conn.exec(QStringLiteral("DELETE FROM TableStampa"));
    db::Statement insert = conn.prepare(QStringLiteral(
        "INSERT INTO TableStampa (Tekst1, BrojInt1, Tekst2, BrojInt2, Tekst3, Tekst5) VALUES (?, ?, ?, ?, ?, ?)"));
    int number = 0;
    for (const OccupancyRow &row : occupancy.rows) {
        ++number;
        using M = OccupancyModel;
        // The staging columns are 30 characters wide.
        insert.bind(1, M::cellText(row, number, M::Key).left(30))
            .bind(2, row.outCount)
            .bind(3, M::cellText(row, number, M::OutTime))
            .bind(4, row.inCount)
            .bind(5, M::cellText(row, number, M::InTime))
            .bind(6, M::cellText(row, number, M::InOutTime));
        insert.run();
        insert.reset();
    }
    // There is no WHERE clause: the period and the three totals go onto every staged row. With no
    // rows staged, nothing receives them.
    conn.prepare(QStringLiteral("UPDATE TableStampa SET Tekst4 = ?, Tekst6 = ?, Tekst7 = ?, Tekst8 = ?"))
        .bind(1, QStringLiteral("Period:") + datumOd + QStringLiteral(" - ") + datumDo)
        .bind(2, DurationText(occupancy.total.outSeconds))
        .bind(3, DurationText(occupancy.total.inSeconds))
        .bind(4, DurationText(occupancy.total.seconds()))
        .run();
    tx.commit();
}

OccupancyModel::OccupancyModel(OccupancyKind kind, QObject *parent) : QAbstractTableModel(parent), m_kind(kind) {}

void OccupancyModel::setOccupancy(Occupancy occupancy)
{
    beginResetModel();
    m_data = std::move(occupancy);
    endResetModel();
}

int OccupancyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_data.rows.size());
}

int OccupancyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// hasOut and hasIn hinge on the call count, so a key with only incoming calls shows empty OUT
// cells rather than zeros; InOutTime is always filled, and number feeds only Nr.
QString OccupancyModel::cellText(const OccupancyRow &row, int number, int column)
{
    const bool hasOut = row.outCount > 0;
    const bool hasIn = row.inCount > 0;
    switch (column) {
    case Nr:
        return QString::number(number);
    case Key:
        return row.label;
    case OutSeconds:
        return hasOut ? QString::number(row.outSeconds) : QString();
    case OutTime:
        return hasOut ? DurationText(row.outSeconds) : QString();
    case OutCount:
        return hasOut ? QString::number(row.outCount) : QString();
    case InSeconds:
        return hasIn ? QString::number(row.inSeconds) : QString();
    case InTime:
        return hasIn ? DurationText(row.inSeconds) : QString();
    case InCount:
        return hasIn ? QString::number(row.inCount) : QString();
    case InOutTime:
        return DurationText(row.seconds());
    default:
        return QString();
    }
}

QVariant OccupancyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_data.rows.size())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(m_data.rows[index.row()], index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole && index.column() != Nr)
        return int(Qt::AlignCenter);
    return {};
}

QVariant OccupancyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const QString duration = MessageOr(182, QStringLiteral("Trajanje"));
    const QString calls = MessageOr(181, QStringLiteral("Br Poziva"));
    // Every header has two lines: the key, time and count columns put their wording on the second,
    // and the rest, Nr and the seconds columns, get just the line break.
    switch (section) {
    case Key:
        return QStringLiteral("\n") + (m_kind == OccupancyKind::Line ? MessageOr(166, QStringLiteral("Tel.linija"))
                                                                     : MessageOr(183, QStringLiteral("Lokal")));
    case OutTime:
        return QStringLiteral("OUT\n") + duration;
    case OutCount:
        return QStringLiteral("OUT\n") + calls;
    case InTime:
        return QStringLiteral("IN\n") + duration;
    case InCount:
        return QStringLiteral("IN\n") + calls;
    case InOutTime:
        return QStringLiteral("IN/OUT\n") + duration;
    default:
        return QStringLiteral("\n");
    }
}

int OccupancyModel::columnWidth(int column, OccupancyKind kind)
{
    switch (column) {
    case Nr:
        return 400;
    case Key:
        // The grid's default column width for the extensions.
        return kind == OccupancyKind::Line ? 1600 : 1000;
    case OutTime:
    case InTime:
        return 1450;
    case OutCount:
    case InCount:
        return 1100;
    case InOutTime:
        return 1500;
    // OutSeconds, InSeconds and unknown columns get 0, the hidden width.
    default:
        return 0;
    }
}

} // namespace velmora::reports
