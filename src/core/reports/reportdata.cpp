/*
 * Loads the rows a printed report shows and turns them into a ReportContent. load() opens its own
 * connection unless one was given, reads the owner's name and note from Vlasnik, then runs the
 * source's fixed statement, or batches of bound ID lists when keys were set. Every column becomes
 * printed text, and the columns columnsOf names also become raw money, counts, dates or seconds
 * held in a Line. The Lines are then sorted, optionally cut into groups, summed by totalsOf and
 * scanned by periodAndVat for the date span and VAT. On any failure the content is reset and the
 * error text returned.
 */
#include "core/reports/reportdata.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/desk/printmarks.h"
#include "core/foundation/dates.h"
#include "core/foundation/money.h"
#include "core/foundation/settingkeys.h"

#include <QRegularExpression>

#include <algorithm>

namespace velmora::reports {

namespace {

// Columns read as something other than plain text, by source.
struct Columns
{
    // The lists hold lower-case column names, to match the lower-cased names load() reads from the
    // statement; a column in none of the five lists is printed as its raw text and never summed.
    QStringList money;     // "#,##0.00", summed
    QStringList counts;    // whole numbers, summed
    QStringList dates;     // "dd.MM.yyyy HH:mm"
    QStringList stamps;    // "dd.MM.yyyy HH:mm:ss"
    QStringList durations; // "HH:MM:SS", summed
};

Columns columnsOf(ReportSource source)
{
    switch (source) {
    case ReportSource::Log:
        return {{QStringLiteral("cena")},
                {QStringLiteral("impuls")},
                {QStringLiteral("datum")},
                {QStringLiteral("naplata")},
                {QStringLiteral("trajanje")}};
    case ReportSource::Incoming:
    case ReportSource::InternalCall:
        return {{}, {}, {QStringLiteral("datum")}, {}, {QStringLiteral("trajanje")}};
    case ReportSource::PorukeSaCentrale:
        return {{}, {}, {QStringLiteral("datum")}, {}, {}};
    case ReportSource::TableStampa:
        return {{QStringLiteral("brojreal1"), QStringLiteral("brojreal2")},
                {QStringLiteral("brojint1"), QStringLiteral("brojint2")},
                {},
                {},
                {}};
    }
    // Reached only for a value outside the listed enumerators: every column of such a source is
    // then read as plain text and nothing is summed.
    return {};
}

// The marks of outgoing calls are kept beside the calls (LogStampa): a
// call's row reads its mark from there, in a last column of its own that
// takes the place of Log.stampa.
const QString MarkColumn = QStringLiteral("velmora_mark");

QString selectList(ReportSource source, const QString &table)
{
    // For Log the mark is read again as a computed column appended last: 1 when
    // printmarks::markedCondition() holds, NULL when stampa is NULL, else 0. load() finds that
    // column by its name and prints it in place of stampa.
    if (source != ReportSource::Log)
        return table + QStringLiteral(".*");
    return QStringLiteral("Log.*, CASE WHEN %1 THEN 1 WHEN Log.stampa IS NULL THEN NULL ELSE 0 END AS %2")
        .arg(printmarks::markedCondition(), MarkColumn);
}

// The statement of each source: fixed text, chosen by the enum.
QString queryOf(ReportSource source)
{
    // Table names come only from tableName()'s fixed list, never from a template. Log rows are
    // picked by the mark condition, the other call tables by stampa equal to the dialect's true
    // value, and TableStampa gives all of its rows.
    const QString table = tableName(source);
    switch (source) {
    case ReportSource::TableStampa:
        return QStringLiteral("SELECT * FROM TableStampa ORDER BY ID");
    case ReportSource::Log:
        return QStringLiteral("SELECT %1 FROM Log WHERE %2 ORDER BY Log.ID")
            .arg(selectList(source, table), printmarks::markedCondition());
    default:
        return QStringLiteral("SELECT * FROM %1 WHERE stampa = %2 ORDER BY ID").arg(table, db::Dialect::trueValue());
    }
}

// "HH:MM:SS" (or fewer parts) -> seconds; digits only, anything else 0.
qint64 durationSeconds(const QString &text)
{
    // Each run of digits shifts the sum one base-60 place: "01:02:03" gives ((1×60)+2)×60+3 = 3723
    // and "5:07" gives 307. Separators of any kind are skipped, and text without digits gives 0.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    qint64 seconds = 0;
    for (const QRegularExpressionMatch &m : digits.globalMatch(text))
        seconds = seconds * 60 + m.captured().toLongLong();
    return seconds;
}

QString durationText(qint64 seconds)
{
    // Pads each part to two digits but does not cap the hours: 3723 gives "01:02:03" and 360000
    // gives "100:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// A row as printed, with the raw values the order and totals need.
struct Line
{
    // shown is what the template prints; the other fields keep raw values, so sorting and totals
    // never parse formatted text. date is the stored datum text, unparsed, and price and seconds
    // copy the cena and trajanje entries for the sort comparators.
    ReportRow shown;
    QString date;
    Money price;
    qint64 seconds = 0;
    QMap<QString, Money> money;
    QMap<QString, qint64> counts;
    QMap<QString, qint64> durations;
};

bool allDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isDigit(); });
}

// Extensions and lines are numbers kept as text: 9 before 10.
bool keyLess(const QString &a, const QString &b)
{
    // Two all-digit keys of different length are ordered by length, so "9" precedes "10". Equal
    // lengths and any other text fall back to a case-insensitive comparison, which for digits of
    // equal length is numeric order.
    if (allDigits(a) && allDigits(b) && a.size() != b.size())
        return a.size() < b.size();
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

QMap<QString, QString> totalsOf(const QList<Line> &lines, const Columns &columns)
{
    QMap<QString, QString> totals;
    // Every column the source sums gets a total, even when lines is empty. A line with a NULL in a
    // column has no map entry, so counts and durations add 0 there through value()'s default.
    for (const QString &name : columns.money) {
        Money sum;
        for (const Line &line : lines)
            sum += line.money.value(name);
        totals.insert(name, sum.toString());
    }
    for (const QString &name : columns.counts) {
        qint64 sum = 0;
        for (const Line &line : lines)
            sum += line.counts.value(name);
        totals.insert(name, QString::number(sum));
    }
    for (const QString &name : columns.durations) {
        qint64 sum = 0;
        for (const Line &line : lines)
            sum += line.durations.value(name);
        totals.insert(name, durationText(sum));
    }
    return totals;
}

// The days the rows span, and the VAT their price total contains.
void periodAndVat(const QList<Line> &lines, const Columns &columns, ReportContent &content)
{
    QString first;
    QString last;
    // The earliest and latest dates are found by comparing the stored text, and rows without a
    // datum are skipped. The period is set only when both ends parse as dates, so it stays empty
    // when there are no rows.
    for (const Line &line : lines) {
        if (line.date.isEmpty())
            continue;
        if (first.isEmpty() || line.date < first)
            first = line.date;
        if (last.isEmpty() || line.date > last)
            last = line.date;
    }
    const QDateTime from = fromIsoText(first);
    const QDateTime to = fromIsoText(last);
    if (from.isValid() && to.isValid()) {
        content.periodFrom = from.toString(QStringLiteral("dd.MM.yyyy"));
        content.periodTo = to.toString(QStringLiteral("dd.MM.yyyy"));
    }
    const QString price = QStringLiteral("cena");
    // Only a source with a money column named cena gets VAT figures; of the sources in columnsOf,
    // that is Log alone.
    if (!columns.money.contains(price))
        return;
    bool ok = false;
    // The setting may use a comma as its decimal separator. An unreadable value, or one outside
    // the open range (0, 1000), leaves all three VAT fields empty.
    const double percent = keys::run::VatPercent.text().trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok || percent <= 0 || percent >= 1000)
        return;
    Money total;
    for (const Line &line : lines)
        total += line.money.value(price);
    // Extracts the VAT contained in a gross total: with a total of 120.00 at 20 percent, 120 × 20
    // / 120 gives 20.00 of VAT and 100.00 net.
    const Money vat = total * (percent / (100.0 + percent));
    content.vatPercent = QString::number(percent, 'g', 6);
    content.vat = vat.toString();
    content.netTotal = (total - vat).toString();
}

QList<ReportRow> shownRows(const QList<Line> &lines)
{
    QList<ReportRow> rows;
    rows.reserve(lines.size());
    for (const Line &line : lines)
        rows.append(line.shown);
    return rows;
}

QString openErrorText(db::OpenError error, const db::Connection &conn, const QString &path)
{
    switch (error) {
    case db::OpenError::FileMissing:
        return QStringLiteral("baza podataka ne postoji: %1").arg(path);
    case db::OpenError::WrongKey:
        return QStringLiteral("lozinka baze podataka nije ispravna");
    case db::OpenError::NotADatabase:
        return QStringLiteral("datoteka nije baza podataka: %1").arg(path);
    case db::OpenError::Locked:
        return QStringLiteral("baza podataka je zauzeta");
    // Any other open error falls back to the connection's own error text.
    default:
        return conn.lastErrorText();
    }
}

} // namespace

ReportData::ReportData(QString databasePath, QString key, ReportSource source)
    : m_databasePath(std::move(databasePath)), m_key(std::move(key)), m_source(source)
{
}

ReportData::ReportData(db::Connection &conn, ReportSource source) : m_conn(&conn), m_source(source) {}

QString ReportData::load(const ReportSelection &selection)
{
    // Reset first, so that every return, whether it succeeds or fails, starts from empty content;
    // content() reads this member.
    m_content = ReportContent();
    const ReportSource source = selection.source.value_or(m_source);
    // The template's choices win over this object's. The source falls back to m_source; the order
    // falls back to Id for TableStampa and to Date for the call tables.
    const ReportOrder order =
        selection.order.value_or(source == ReportSource::TableStampa ? ReportOrder::Id : ReportOrder::Date);
    const Columns columns = columnsOf(source);
    const QString prefix = QStringLiteral("Podaci za izveštaj ne mogu da se pročitaju: ");

    QList<Line> lines;
    QStringList names;
    int markAt = -1; // the column shown as stampa, read from the marks
    try {
        // own is opened only when no connection was passed in, and it goes out of scope at the end
        // of the try block, after every statement below has run.
        db::Connection own;
        if (!m_conn) {
            const db::OpenError opened = own.open(m_databasePath, m_key);
            if (opened != db::OpenError::None)
                return prefix + openErrorText(opened, own, m_databasePath);
        }
        db::Connection &conn = m_conn ? *m_conn : own;

        db::Statement owner = conn.prepare(QStringLiteral("SELECT ime, Napomena FROM Vlasnik"));
        // Only the first Vlasnik row is used, and Windows line ends in the note become plain
        // newlines. When there is no row, both fields stay empty.
        if (owner.next()) {
            m_content.organisation = owner.text(0);
            m_content.note = owner.text(1).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }

        // Keys go in bound lists of at most KeysPerStatement; without keys
        // one statement that finds nothing still names the columns.
        constexpr qsizetype KeysPerStatement = 500;
        const bool byKeys = m_byKeys && source != ReportSource::TableStampa;
        // Without keys, or for TableStampa, the loop runs once with the source's own query. With
        // keys it runs once per batch: 1200 keys give starts 0, 500 and 1000, binding 500, 500 and
        // 200 IDs. An empty key list still runs the start-0 pass.
        for (qsizetype start = 0; start == 0 || (byKeys && start < m_keys.size()); start += KeysPerStatement) {
            QString sql = queryOf(source);
            QVariantList keys;
            if (byKeys) {
                for (qsizetype i = start; i < std::min(m_keys.size(), start + KeysPerStatement); ++i)
                    keys.append(m_keys.at(i));
                // One ? placeholder per key, so the IDs are bound as values and never spliced into
                // the text.
                QStringList marks(keys.size(), QStringLiteral("?"));
                const QString table = tableName(source);
                sql =
                    keys.isEmpty()
                        ? QStringLiteral("SELECT %1 FROM %2 WHERE %2.ID IS NULL").arg(selectList(source, table), table)
                        : QStringLiteral("SELECT %1 FROM %2 WHERE %2.ID IN (%3) ORDER BY %2.ID")
                              .arg(selectList(source, table), table, marks.join(u','));
            }
            db::Statement q = conn.prepare(sql);
            q.bindAll(keys);
            // Column names are taken from the first statement only. Every batch selects the same
            // list, so later passes reuse them.
            if (names.isEmpty()) {
                for (int i = 0; i < q.columnCount(); ++i)
                    names.append(q.columnName(i).toLower());
                // When the computed mark column comes last, it is dropped from the names and the
                // position of stampa is remembered. Without a stampa column, markAt stays -1 and
                // no column is redirected.
                if (!names.isEmpty() && names.last() == MarkColumn) {
                    names.removeLast();
                    markAt = int(names.indexOf(QStringLiteral("stampa")));
                }
            }
            while (q.next()) {
                Line line;
                for (int i = 0; i < names.size(); ++i) {
                    const QString &name = names.at(i);
                    // The mark as it stands now, not the call's old column.
                    const int at = i == markAt ? int(names.size()) : i;
                    QString shown;
                    // NULL is printed as empty text and adds no entry to any map, so it takes no
                    // part in sums.
                    if (q.isNull(at)) {
                        // Nothing to print, nothing to add.
                    } else if (columns.money.contains(name)) {
                        const Money value = q.money(at);
                        line.money.insert(name, value);
                        shown = value.toString();
                    } else if (columns.dates.contains(name) || columns.stamps.contains(name)) {
                        shown = q.text(at);
                        const QDateTime when = fromIsoText(shown);
                        // datum keeps its stored text in line.date for ordering and for the
                        // period. A value that does not parse is printed as stored.
                        if (name == QLatin1String("datum"))
                            line.date = shown;
                        if (when.isValid())
                            shown = when.toString(columns.dates.contains(name) ? QStringLiteral("dd.MM.yyyy HH:mm")
                                                                               : QStringLiteral("dd.MM.yyyy HH:mm:ss"));
                    } else {
                        shown = q.text(at);
                        if (columns.counts.contains(name))
                            line.counts.insert(name, shown.trimmed().toLongLong());
                        if (columns.durations.contains(name))
                            line.durations.insert(name, durationSeconds(shown));
                    }
                    line.shown.insert(name, shown);
                }
                line.price = line.money.value(QStringLiteral("cena"));
                line.seconds = line.durations.value(QStringLiteral("trajanje"));
                lines.append(std::move(line));
            }
        }
    } catch (const db::DbError &e) {
        // A database error can come after the owner row was read, so the content is cleared again
        // to keep a failed load empty.
        m_content = ReportContent();
        return prefix + e.message();
    }

    const auto needs = [&](const QString &column) -> QString {
        // names holds the lower-case columns the statement returned, so this check works even when
        // no row was found. The order and group columns must exist, or load fails with the table
        // and the column named.
        if (names.contains(column))
            return QString();
        return prefix + QStringLiteral("tabela %1 nema kolonu %2").arg(tableName(source), column);
    };
    QString missing;
    switch (order) {
    case ReportOrder::Id:
        break;
    case ReportOrder::Date:
        missing = needs(QStringLiteral("datum"));
        // Dates compare as their stored text; stable_sort keeps the read order of rows with equal
        // keys.
        std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.date < b.date; });
        break;
    case ReportOrder::Number:
        missing = needs(QStringLiteral("broj"));
        std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
            // Broj compares as text, so "10" sorts before "9".
            return a.shown.value(QStringLiteral("broj")) < b.shown.value(QStringLiteral("broj"));
        });
        break;
    case ReportOrder::Price:
        missing = needs(QStringLiteral("cena"));
        // The comparators use > so that the largest values come first, and ties keep their earlier
        // order.
        std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.price > b.price; });
        break;
    case ReportOrder::Duration:
        missing = needs(QStringLiteral("trajanje"));
        std::stable_sort(lines.begin(), lines.end(),
                         [](const Line &a, const Line &b) { return a.seconds > b.seconds; });
        break;
    }
    // The group column is checked only when the order column exists, so at most one missing column
    // is reported.
    if (missing.isEmpty() && !selection.groupBy.isEmpty())
        missing = needs(selection.groupBy);
    // The sort above may already have run, but on a missing column the content is cleared and only
    // the error is returned.
    if (!missing.isEmpty()) {
        m_content = ReportContent();
        return missing;
    }

    if (!selection.groupBy.isEmpty()) {
        const QString &by = selection.groupBy;
        // Grouping re-sorts all lines by the group key. Because the sort is stable, the chosen
        // order holds inside each group, and the overall rows below follow this grouped order too.
        std::stable_sort(lines.begin(), lines.end(),
                         [&by](const Line &a, const Line &b) { return keyLess(a.shown.value(by), b.shown.value(by)); });
        // Each run of equal keys becomes one group with its own rows and totals. For example, keys
        // 10, 9, 10 sort to 9, 10, 10 and make two groups, of one row and of two rows. An empty
        // key forms a group of its own, placed first.
        for (qsizetype start = 0; start < lines.size();) {
            const QString key = lines.at(start).shown.value(by);
            qsizetype end = start;
            while (end < lines.size() && lines.at(end).shown.value(by) == key)
                ++end;
            const QList<Line> members = lines.mid(start, end - start);
            m_content.groups.append({key, shownRows(members), totalsOf(members, columns)});
            start = end;
        }
    }
    // The overall rows and totals always cover every line, whether or not the rows were grouped.
    m_content.rows = shownRows(lines);
    m_content.totals = totalsOf(lines, columns);
    periodAndVat(lines, columns, m_content);
    return QString();
}

} // namespace velmora::reports
