/*
 * Reads and writes the PozivGateway package table, and converts its rows to and from the editor's
 * grid and typed fields. Reads share one column list, so rowFrom can map columns by position.
 * numberFor supplies the group number that takeOver writes with new rows. takeOverRows turns the
 * joined Tarifiranje/Tarif price list into per-minute candidate rows, which takeOver inserts under
 * a package, skipping or replacing prefixes the package already has.
 */
#include "core/tariff/gatewaypackages.h"

#include "core/db/database.h"
#include "core/foundation/editorrows.h"

namespace velmora {

namespace {

// The trailing space lets each caller append its WHERE clause directly; rowFrom reads columns by
// these positions, so reordering them means changing rowFrom too.
const QString RowColumns = QStringLiteral("SELECT ID, Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, "
                                          "Cena, VremeSekund, MinVreme, Start FROM PozivGateway ");

GatewayRow rowFrom(const db::Statement &st)
{
    // A NULL integer column yields the fallback instead of being read through st.integer.
    const auto integer = [&](int i, int fallback) { return st.isNull(i) ? fallback : int(st.integer(i)); };
    GatewayRow r;
    r.id = st.integer(0);
    r.origin = st.text(1);
    r.oznakaGrupe = integer(2, 0);
    r.idPoz = st.text(3);
    r.nazPoz = st.text(4);
    r.vremeOd = integer(5, 0);
    r.vremeDo = integer(6, 0);
    r.vikend = !st.isNull(7) && st.truth(7);
    r.cena = st.isNull(8) ? Money() : st.money(8);
    r.vremeSekund = integer(9, 0);
    r.minVreme = integer(10, 0);
    r.start = st.isNull(11) ? Money() : st.money(11);
    return r;
}

// A LIKE pattern that matches texts beginning with `text` as it stands.
QString startsWithPattern(const QString &text)
{
    QString escaped = text;
    // Backslash is escaped first so the escapes added for % and _ are not doubled: "0_1" becomes
    // "0\_1%", which with ESCAPE '\' matches only texts beginning with 0_1 literally.
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return escaped + u'%';
}

// An amount field: a plain number as typed, or an amount as the grid shows
// it ("1,234.50").
std::optional<Money> amountField(const QString &text)
{
    // A plain number is tried first; only text that fieldNumber rejects goes to Money::parse.
    if (const std::optional<double> value = fieldNumber(text))
        return Money::fromDouble(*value);
    return Money::parse(text.trimmed());
}

} // namespace

QString minutesText(int minutes)
{
    // Integer division splits off the whole hours and the remainder gives the minutes, both
    // zero-padded: 90 gives "01:30" and 1440 gives "24:00".
    const int hours = minutes / 60;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QChar(u'0')).arg(minutes - 60 * hours, 2, 10, QChar(u'0'));
}

std::optional<int> minutesFromText(const QString &text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    bool okHours = false;
    bool okMinutes = false;
    const int hours = parts[0].trimmed().toInt(&okHours);
    const int minutes = parts[1].trimmed().toInt(&okMinutes);
    // The total may reach 1440 exactly, so "24:00" is accepted while "24:01" (1441) and "12:60"
    // are refused; text without exactly one colon already failed the size check.
    if (!okHours || !okMinutes || hours < 0 || minutes < 0 || minutes > 59 || hours * 60 + minutes > 1440)
        return std::nullopt;
    return hours * 60 + minutes;
}

QStringList gatewayGridRow(int number, const GatewayRow &row)
{
    // Twelve columns in the header's order; the mark column is always empty and the last column
    // carries the row id.
    return {QString::number(number),
            row.idPoz,
            row.nazPoz,
            minutesText(row.vremeOd),
            minutesText(row.vremeDo),
            row.cena.toString(),
            QString::number(row.vremeSekund),
            row.start.toString(),
            QString::number(row.minVreme),
            row.vikend ? QStringLiteral("True") : QStringLiteral("False"),
            QString(),
            QString::number(row.id)};
}

std::optional<GatewayRow> gatewayRowFromInput(const GatewayInput &input)
{
    const std::optional<Money> price = amountField(input.price);
    const std::optional<Money> start = amountField(input.start);
    const std::optional<double> unit = fieldNumber(input.unit);
    const std::optional<double> minTime = fieldNumber(input.minTime);
    const std::optional<int> from = minutesFromText(input.from);
    const std::optional<int> to = minutesFromText(input.to);
    // An unreadable number or time, or an empty prefix, refuses the whole row; an empty group name
    // is accepted.
    if (!price || !start || !unit || !minTime || input.prefix.isEmpty() || !from || !to)
        return std::nullopt;
    // id stays 0, so store inserts this row, using whatever origin and oznakaGrupe are set on it
    // afterwards.
    GatewayRow r;
    r.idPoz = input.prefix;
    r.nazPoz = input.group;
    r.vremeOd = *from;
    r.vremeDo = *to;
    r.cena = *price;
    r.start = *start;
    // The seconds fields are truncated toward zero, so 59.9 stores 59.
    r.vremeSekund = int(*unit);
    r.minVreme = int(*minTime);
    r.vikend = input.weekend;
    return r;
}

QStringList GatewayPackages::names()
{
    db::Statement st = m_conn.prepare(
        QStringLiteral("SELECT DISTINCT Origin FROM PozivGateway WHERE Origin IS NOT NULL ORDER BY Origin"));
    QStringList out;
    while (st.next())
        out << st.text(0);
    return out;
}

std::vector<GatewayRow> GatewayPackages::rows(const QString &name)
{
    db::Statement st = m_conn.prepare(RowColumns + QStringLiteral("WHERE Origin = ? ORDER BY IdPoz, ID"));
    st.bind(1, name);
    std::vector<GatewayRow> out;
    while (st.next())
        out.push_back(rowFrom(st));
    return out;
}

std::optional<GatewayRow> GatewayPackages::find(qint64 id)
{
    db::Statement st = m_conn.prepare(RowColumns + QStringLiteral("WHERE ID = ?"));
    st.bind(1, id);
    if (st.next())
        return rowFrom(st);
    return std::nullopt;
}

int GatewayPackages::numberFor(const QString &name)
{
    db::Statement own =
        m_conn.prepare(QStringLiteral("SELECT OznakaGrupe FROM PozivGateway WHERE Origin = ? ORDER BY ID LIMIT 1"));
    own.bind(1, name);
    if (own.next() && !own.isNull(0))
        return int(own.integer(0));
    db::Statement max = m_conn.prepare(QStringLiteral("SELECT MAX(OznakaGrupe) FROM PozivGateway"));
    // With numbers 1 and 3 in use a new package gets 4; an empty table, or one whose numbers are
    // all NULL, gives 1.
    return max.next() && !max.isNull(0) ? int(max.integer(0)) + 1 : 1;
}

void GatewayPackages::rename(int number, const QString &name)
{
    // Every row with that group number takes the new name, so the package is renamed as a whole.
    m_conn.prepare(QStringLiteral("UPDATE PozivGateway SET Origin = ? WHERE OznakaGrupe = ?"))
        .bind(1, name)
        .bind(2, number)
        .run();
}

void GatewayPackages::store(const GatewayRow &row)
{
    // Only the insert sets Origin and OznakaGrupe, so an update never moves a row to another
    // package.
    db::Statement st =
        row.id == 0
            ? m_conn.prepare(QStringLiteral("INSERT INTO PozivGateway (IdPoz, NazPoz, VremeOd, VremeDo, Cena, Start, "
                                            "VremeSekund, MinVreme, Vikend, Origin, OznakaGrupe) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            : m_conn.prepare(QStringLiteral("UPDATE PozivGateway SET IdPoz = ?, NazPoz = ?, VremeOd = ?, VremeDo = ?, "
                                            "Cena = ?, Start = ?, VremeSekund = ?, MinVreme = ?, Vikend = ? "
                                            "WHERE ID = ?"));
    st.bind(1, row.idPoz).bind(2, row.nazPoz).bind(3, row.vremeOd).bind(4, row.vremeDo);
    st.bind(5, row.cena).bind(6, row.start).bind(7, row.vremeSekund).bind(8, row.minVreme).bindBool(9, row.vikend);
    // The first nine parameters are shared; the tenth is Origin for an insert but the row ID for
    // an update, and only the insert has an eleventh.
    if (row.id == 0)
        st.bind(10, row.origin).bind(11, row.oznakaGrupe);
    else
        st.bind(10, row.id);
    st.run();
}

void GatewayPackages::remove(qint64 id)
{
    m_conn.prepare(QStringLiteral("DELETE FROM PozivGateway WHERE ID = ?")).bind(1, id).run();
}

int GatewayPackages::prefixWidth()
{
    return m_conn.declaredWidth(QStringLiteral("PozivGateway"), QStringLiteral("IdPoz"));
}

int GatewayPackages::groupWidth()
{
    return m_conn.declaredWidth(QStringLiteral("PozivGateway"), QStringLiteral("NazPoz"));
}

std::vector<TakeOverRow> GatewayPackages::takeOverRows(const QString &filter, int cut, const QString &add,
                                                       Money impulsePrice)
{
    // The inner join leaves out price-list entries whose zone has no Tarif row.
    QString sql = QStringLiteral("SELECT Tarifiranje.Naziv, Tarifiranje.Pozivni, Tarif.SecPoImp, "
                                 "Tarifiranje.StartPrice FROM Tarifiranje INNER JOIN Tarif "
                                 "ON Tarifiranje.OznakaTarife = Tarif.IDTAR ");
    // The same filter test decides both the clause and its binding below, keeping parameter 1 in
    // step.
    if (!filter.isEmpty())
        sql += QStringLiteral("WHERE Tarifiranje.Pozivni LIKE ? ESCAPE '\\' ");
    sql += QStringLiteral("ORDER BY Tarifiranje.IDRec");
    db::Statement st = m_conn.prepare(sql);
    if (!filter.isEmpty())
        st.bind(1, startsWithPattern(filter));
    std::vector<TakeOverRow> out;
    while (st.next()) {
        TakeOverRow r;
        r.name = st.text(0);
        r.name.remove(u'@');
        // A negative cut counts as 0, and a cut longer than the prefix leaves only the added text:
        // "011234" with cut 1 and add "381" gives "38111234".
        r.prefix = add.trimmed() + st.text(1).mid(qMax(0, cut));
        const double interval = st.isNull(2) ? 0.0 : st.real(2);
        // Impulses per minute times the impulse price: at 30 seconds per impulse and 0.50 per
        // impulse the price is 1.00; a NULL or non-positive interval leaves the price empty.
        if (interval > 0)
            r.price = (impulsePrice * (60.0 / interval)).toString();
        r.start = st.isNull(3) ? Money() : st.money(3);
        out.push_back(r);
    }
    return out;
}

int GatewayPackages::takeOver(const QString &name, const std::vector<TakeOverRow> &rows, bool overwrite)
{
    // One group number serves every inserted row, so it is fixed before the loop.
    const int number = numberFor(name);
    int added = 0;
    for (const TakeOverRow &r : rows) {
        const auto present = [&] {
            db::Statement st =
                m_conn.prepare(QStringLiteral("SELECT 1 FROM PozivGateway WHERE OznakaGrupe = ? AND IdPoz = ?"));
            st.bind(1, number).bind(2, r.prefix);
            return st.next();
        };
        // With overwrite, every row of this package with the prefix is deleted, so the check below
        // finds none and the row is inserted; without overwrite, a present prefix is skipped.
        if (present() && overwrite) {
            m_conn.prepare(QStringLiteral("DELETE FROM PozivGateway WHERE OznakaGrupe = ? AND IdPoz = ?"))
                .bind(1, number)
                .bind(2, r.prefix)
                .run();
        }
        if (present())
            continue;
        // New rows cover the whole day (0 to 1440) including weekends and bill per 60 seconds with
        // no minimum time; Start and Pretplata get default Money regardless of r.start, and a
        // price Money::parse cannot read does too.
        m_conn
            .prepare(QStringLiteral("INSERT INTO PozivGateway (Origin, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, "
                                    "VremeSekund, MinVreme, Start, Pretplata, OznakaGrupe) "
                                    "VALUES (?, ?, ?, 0, 1440, 1, ?, 60, 0, ?, ?, ?)"))
            .bind(1, name)
            .bind(2, r.prefix)
            .bind(3, r.name)
            .bind(4, Money::parse(r.price).value_or(Money()))
            .bind(5, Money())
            .bind(6, Money())
            .bind(7, number)
            .run();
        ++added;
    }
    return added;
}

} // namespace velmora
