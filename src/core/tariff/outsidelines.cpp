/*
 * Maintains the Direktne table of outside lines: removing incomplete rows, registering lines seen
 * in Log, listing lines with their package names, saving one line, and deleting a line with its
 * calls. Amount fields are read and shown with the run's decimal separator, while the settings
 * that save writes for all lines always use a point. save and remove set LinesInOrder to "0" after
 * their transaction commits.
 */
#include "core/tariff/outsidelines.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"

#include <cmath>

namespace velmora {

namespace {

// A field's whole number of seconds; a fraction rounds half to even as the
// integer column would store it.
std::optional<int> parseSeconds(const QString &text)
{
    QString t = text.trimmed();
    if (runContext().DecimalSeparator == u",")
        t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The 2e9 bound keeps the int conversion below in range; NaN and infinity are refused as well.
    if (!ok || !std::isfinite(v) || std::abs(v) > 2e9)
        return std::nullopt;
    // nearbyint uses the current rounding mode, by default to nearest with halves to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

// The settings text of an amount: a point as decimal separator whatever the
// locale, so the booking step reads it back the same everywhere.
QString settingAmount(Money amount)
{
    QString t = amount.toPlainString();
    // Trailing zeros go first, then a bare point: "1.50" becomes "1.5" and "3.00" becomes "3".
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

} // namespace

QString lineAmountText(Money amount)
{
    QString t = settingAmount(amount);
    const QString separator = runContext().DecimalSeparator;
    if (!separator.isEmpty() && separator != u".")
        t.replace(u'.', separator);
    return t;
}

std::optional<Money> parseLineAmount(const QString &text)
{
    QString t = text.trimmed();
    if (runContext().DecimalSeparator == u",")
        t.replace(u',', u'.');
    // With a point separator, "1,234.50" therefore gives nullopt.
    if (t.contains(u','))
        return std::nullopt; // a field holds no thousands groups
    return Money::parse(t);
}

int OutsideLines::dropIncomplete()
{
    return m_conn.prepare(QStringLiteral("DELETE FROM Direktne WHERE Linija IS NULL OR CenaImp IS NULL")).run();
}

QStringList OutsideLines::packageNames()
{
    QStringList names;
    if (!m_conn.PostojiTabela(QStringLiteral("PozivGateway")))
        return names;
    db::Statement st = m_conn.prepare(QStringLiteral("SELECT DISTINCT Origin FROM PozivGateway ORDER BY Origin"));
    while (st.next())
        names.append(st.text(0));
    return names;
}

int OutsideLines::registerLinesFromCalls()
{
    // A missing or unreadable setting prices new lines at default Money.
    const Money price = keys::startup::PulsePrice.money().value_or(Money());
    db::Transaction t(m_conn);
    db::Statement codes = m_conn.prepare(QStringLiteral("SELECT CO FROM Log GROUP BY CO"));
    db::Statement find = m_conn.prepare(QStringLiteral("SELECT 1 FROM Direktne WHERE Linija = ?"));
    db::Statement insert = m_conn.prepare(
        QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start, Tarifiranje, Seconds_Ignore) "
                       "VALUES (?, ?, ?, 0, 0, 0)"));
    int added = 0;
    // Codes are trimmed after grouping, so "12" and "12 " are separate groups; the second finds
    // the row the first inserted in this same transaction and is skipped.
    while (codes.next()) {
        const QString code = codes.text(0).trimmed();
        if (code.isEmpty())
            continue;
        // Both statements are prepared once and reset before each reuse so the new bindings apply.
        find.reset();
        find.bind(1, code);
        if (find.next())
            continue;
        insert.reset();
        insert.bind(1, code).bind(2, code).bind(3, price);
        insert.run();
        ++added;
    }
    find.reset();
    t.commit();
    return added;
}

QList<OutsideLine> OutsideLines::lines()
{
    const bool packages = m_conn.PostojiTabela(QStringLiteral("PozivGateway"));
    // The package name is the Origin of the package's first row by ID; without PozivGateway a NULL
    // stands in the same column so positions hold.
    const QString packageName =
        packages ? QStringLiteral("(SELECT Origin FROM PozivGateway WHERE OznakaGrupe = Direktne.TarifniPaket "
                                  "ORDER BY ID%1)")
                       .arg(db::Dialect::limit(1))
                 : QStringLiteral("NULL");
    db::Statement st = m_conn.prepare(
        QStringLiteral("SELECT Linija, Broj, CenaImp, Start, Tarifiranje, TarifniPaket, Seconds_Ignore, %1 "
                       "FROM Direktne ORDER BY Linija")
            .arg(packageName));
    QList<OutsideLine> rows;
    while (st.next()) {
        OutsideLine l;
        l.linija = st.text(0);
        l.broj = st.text(1);
        l.cenaImp = st.isNull(2) ? Money() : st.money(2);
        l.start = st.isNull(3) ? Money() : st.money(3);
        l.tarifiranje = st.isNull(4) ? 0 : int(st.integer(4));
        if (!st.isNull(5))
            l.tarifniPaket = int(st.integer(5));
        l.secondsIgnore = st.isNull(6) ? 0 : int(st.integer(6));
        // Only a package line with a nonzero package number gets a name; other lines keep an empty
        // one.
        if (l.isPackageLine() && l.tarifniPaket)
            l.packageName = st.text(7);
        // Each line's booked flag is read from its own setting, keyed by the trimmed code.
        l.booked = keys::centrala::LineBooked.member(l.linija.trimmed()).on();
        rows.append(l);
    }
    return rows;
}

OutsideLineSaved OutsideLines::save(const OutsideLineInput &in)
{
    OutsideLineSaved saved;
    // Only text that fails to parse counts; an empty field falls back to the defaults below.
    const auto unreadable = [](const QString &text, bool read) { return !text.trimmed().isEmpty() && !read; };
    // These checks run before the transaction, so an unreadable field writes nothing and leaves
    // found false; start is not checked while the package list is shown, as it is then ignored.
    if (unreadable(in.price, parseLineAmount(in.price).has_value()) ||
        (!in.packageShown && unreadable(in.start, parseLineAmount(in.start).has_value())) ||
        unreadable(in.secondsIgnore, parseSeconds(in.secondsIgnore).has_value())) {
        saved.unreadable = true;
        return saved;
    }
    db::Transaction t(m_conn);
    db::Statement find =
        m_conn.prepare(QStringLiteral("SELECT Seconds_Ignore, TarifniPaket FROM Direktne WHERE Linija = ?"));
    find.bind(1, in.linija);
    // An unknown line returns with found false and without committing.
    if (!find.next())
        return saved;
    saved.found = true;
    // Stored values are loaded first so an empty seconds field, or a package name with no row,
    // keeps what the row already had.
    std::optional<int> secondsIgnore;
    if (!find.isNull(0))
        secondsIgnore = int(find.integer(0));
    std::optional<int> package;
    if (!find.isNull(1))
        package = int(find.integer(1));

    // An empty number field stores the line code as Broj; a non-empty one is stored as typed,
    // untrimmed.
    const QString broj = in.broj.trimmed().isEmpty() ? in.linija : in.broj;
    const Money price = parseLineAmount(in.price).value_or(Money::fromWhole(1));
    std::optional<Money> start = in.packageShown ? std::nullopt : parseLineAmount(in.start);
    if (const std::optional<int> s = parseSeconds(in.secondsIgnore))
        secondsIgnore = s;
    if (in.packageShown && m_conn.PostojiTabela(QStringLiteral("PozivGateway"))) {
        db::Statement group =
            m_conn.prepare(QStringLiteral("SELECT OznakaGrupe FROM PozivGateway WHERE Origin = ? ORDER BY ID%1")
                               .arg(db::Dialect::limit(1)));
        group.bind(1, in.packageName);
        // A NULL group number clears the package; no matching row keeps the stored one.
        if (group.next())
            package = group.isNull(0) ? std::nullopt : std::optional<int>(int(group.integer(0)));
    }

    db::Statement update = m_conn.prepare(
        QStringLiteral("UPDATE Direktne SET Broj = ?, CenaImp = ?, Start = ?, Seconds_Ignore = ?, Tarifiranje = ?, "
                       "TarifniPaket = ? WHERE Linija = ?"));
    update.bind(1, broj).bind(2, price).bind(3, start.value_or(Money()));
    if (secondsIgnore)
        update.bind(4, *secondsIgnore);
    else
        update.bindNull(4);
    update.bind(5, in.tarifiranje);
    if (package)
        update.bind(6, *package);
    else
        update.bindNull(6);
    update.bind(7, in.linija);
    update.run();

    saved.price = lineAmountText(price);
    saved.start = lineAmountText(start.value_or(Money()));
    // Every line's impulse price and start are overwritten, including the line just saved, inside
    // the same transaction.
    if (in.applyToAll) {
        db::Statement all = m_conn.prepare(QStringLiteral("UPDATE Direktne SET CenaImp = ?, Start = ?"));
        all.bind(1, price).bind(2, start.value_or(Money()));
        all.run();
    }
    t.commit();
    // The settings are written only after the commit succeeded.
    if (in.applyToAll) {
        // Lines registered later start from these amounts too.
        keys::startup::PulsePrice.write(settingAmount(price));
        keys::startup::StartPulsePrice.write(settingAmount(start.value_or(Money())));
    }
    keys::run::LinesInOrder.write(QStringLiteral("0"));
    return saved;
}

qint64 OutsideLines::callCount(const QString &linija)
{
    qint64 n = 0;
    for (const char *table : {"Log", "Incoming"}) {
        db::Statement st =
            m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CO = ?").arg(QLatin1String(table)));
        st.bind(1, linija);
        if (st.next())
            n += st.integer(0);
    }
    return n;
}

QStringList OutsideLines::lineCodes()
{
    QStringList codes;
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT Linija FROM Direktne ORDER BY Linija"));
    while (q.next())
        codes.append(q.text(0));
    return codes;
}

qint64 OutsideLines::remove(const QString &linija)
{
    db::Transaction t(m_conn);
    // Deleted Direktne rows are not counted; only the deleted Log and Incoming calls are returned.
    m_conn.prepare(QStringLiteral("DELETE FROM Direktne WHERE Linija = ?")).bind(1, linija).run();
    qint64 calls = m_conn.prepare(QStringLiteral("DELETE FROM Log WHERE CO = ?")).bind(1, linija).run();
    calls += m_conn.prepare(QStringLiteral("DELETE FROM Incoming WHERE CO = ?")).bind(1, linija).run();
    t.commit();
    keys::run::LinesInOrder.write(QStringLiteral("0"));
    return calls;
}

} // namespace velmora
