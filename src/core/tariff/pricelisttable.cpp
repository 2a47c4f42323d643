/*
 * Checks, stores and imports rows of the Tarifiranje price list, each a dialling prefix with a
 * name, a tariff zone and a start amount. Typed rows and CSV lines pass the same
 * priceListLineProblem checks. checkPriceListRow adds a duplicate check against the loaded rows,
 * while PriceListImport::read checks duplicates within the file and marks each line new, changed
 * or unchanged against the stored rows. apply writes the new and changed rows through
 * PriceListTable::store; remove also deletes the prefix's Poziv rows.
 */
#include "core/tariff/pricelisttable.h"

#include "core/db/database.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/tariff/tariffzones.h"

#include <QHash>

namespace velmora {

QStringList priceListGridRow(int number, const PriceListEntry &entry)
{
    return {QString::number(number),
            entry.pozivni,
            entry.shownName(),
            zoneGridRow(TariffZone{QString(), QString(), entry.secPoImp, std::nullopt, false, 0}).at(3),
            entry.periods() ? yesText() : noText(),
            amountText(entry.start),
            entry.zone,
            QString::number(entry.idRec)};
}

QString storedName(const QString &name, bool periods)
{
    // With periods the "@" is added before trimming, so only trailing space is removed: " Beograd
    // " becomes "@ Beograd".
    return periods ? (u'@' + name).trimmed() : name.trimmed();
}

int duplicatePrefix(const std::vector<PriceListEntry> &rows, const QString &prefix, qint64 editedId)
{
    // Returns the 1-based grid number of the first other row with exactly this prefix, or 0;
    // editedId 0 means every match counts, otherwise the edited row itself is skipped.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].pozivni == prefix && (editedId == 0 || rows[i].idRec != editedId))
            return int(i) + 1;
    }
    return 0;
}

namespace {

bool digitsOnly(const QString &text)
{
    // Only ASCII 0 to 9 pass; an empty text passes too.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> priceListLineProblem(const QString &prefix, const QString &storedName, const QString &zone,
                                            const QString &startText, const QStringList &zoneCodes, int prefixWidth,
                                            int nameWidth, Money *start)
{
    if (storedName.isEmpty() || storedName == u"@")
        return MessageOr(61, QStringLiteral("Unesite Naziv mesta koje Pozivate"));
    // A width of 0 or less skips the length check, here and for the prefix below.
    if (nameWidth > 0 && storedName.size() > nameWidth)
        return MessageOr(433, QStringLiteral("naziv je duži od %1 znakova")).arg(nameWidth);
    if (zone.isEmpty())
        return MessageOr(62, QStringLiteral("Unesite Tarifnu zonu za mesto koje Pozivate"));
    if (!zoneCodes.contains(zone))
        return MessageOr(434, QStringLiteral("tarifna zona ne postoji: %1")).arg(zone);
    if (prefix.isEmpty())
        return MessageOr(431, QStringLiteral("pozivni broj nije upisan"));
    // Pricing compares the digits of the dialled number only: a prefix
    // with anything else would never price a call.
    if (!digitsOnly(prefix))
        return MessageOr(437, QStringLiteral("pozivni broj sme da sadrži samo cifre: %1")).arg(prefix);
    if (prefixWidth > 0 && prefix.size() > prefixWidth)
        return MessageOr(432, QStringLiteral("pozivni broj je duži od %1 znakova")).arg(prefixWidth);
    // An empty start stands for default Money; a given start must parse and must not be below
    // zero.
    Money amount;
    if (!startText.trimmed().isEmpty()) {
        const std::optional<Money> m = Money::parseField(startText);
        if (!m)
            return MessageOr(435, QStringLiteral("start nije broj: %1")).arg(startText.trimmed());
        if (*m < Money())
            return MessageOr(436, QStringLiteral("start ne može biti negativan: %1")).arg(startText.trimmed());
        amount = *m;
    }
    // The out value is written only when every check passed; on a problem the caller's value is
    // left as it was.
    if (start)
        *start = amount;
    return std::nullopt;
}

std::optional<Refusal> checkPriceListRow(const PriceListInput &input, const std::vector<PriceListEntry> &rows,
                                         qint64 editedId)
{
    // The prefix is stored trimmed, so it is checked and compared trimmed.
    const QString prefix = input.prefix.trimmed();
    if (const std::optional<QString> problem =
            priceListLineProblem(prefix, storedName(input.name, input.periods), input.zone, input.start,
                                 input.zoneCodes, input.prefixWidth, input.nameWidth))
        return Refusal{*problem};
    // Duplicates are checked only once the line itself is valid, so an invalid line reports its
    // own problem first.
    if (const int at = duplicatePrefix(rows, prefix, editedId)) {
        const bool texts = runContext().TextsAvailable;
        return Refusal{
            (texts ? QStringLiteral("callsign ") : QStringLiteral("Pozivni Znak ")) + prefix +
            (texts ? QStringLiteral(" There are numbered ") : QStringLiteral(" Postoji pod rednim brojem ")) +
            QString::number(at)};
    }
    return std::nullopt;
}

namespace {

std::vector<PriceListEntry> entries(db::Statement &st)
{
    // Columns are read by position in the order of both queries below; a NULL start or seconds per
    // impulse reads as zero.
    std::vector<PriceListEntry> rows;
    while (st.next()) {
        PriceListEntry e;
        e.idRec = st.integer(0);
        e.pozivni = st.text(1);
        e.naziv = st.text(2);
        e.zone = st.text(3);
        e.start = st.isNull(4) ? Money() : st.money(4);
        e.secPoImp = st.isNull(5) ? 0.0 : st.real(5);
        rows.push_back(e);
    }
    return rows;
}

} // namespace

std::vector<PriceListEntry> PriceListTable::rows()
{
    db::Statement st = m_conn.prepare(
        QStringLiteral("SELECT Tarifiranje.IDRec, Tarifiranje.Pozivni, Tarifiranje.Naziv, Tarifiranje.OznakaTarife, "
                       "Tarifiranje.StartPrice, Tarif.SecPoImp FROM Tarifiranje INNER JOIN Tarif "
                       "ON Tarifiranje.OznakaTarife = Tarif.IDTAR ORDER BY Tarifiranje.Pozivni, Tarifiranje.IDRec"));
    return entries(st);
}

std::vector<PriceListEntry> PriceListTable::allRows()
{
    // The left join keeps rows whose zone has no Tarif row, with a seconds per impulse of 0.
    db::Statement st = m_conn.prepare(
        QStringLiteral("SELECT Tarifiranje.IDRec, Tarifiranje.Pozivni, Tarifiranje.Naziv, Tarifiranje.OznakaTarife, "
                       "Tarifiranje.StartPrice, Tarif.SecPoImp FROM Tarifiranje LEFT JOIN Tarif "
                       "ON Tarifiranje.OznakaTarife = Tarif.IDTAR ORDER BY Tarifiranje.Pozivni, Tarifiranje.IDRec"));
    return entries(st);
}

void PriceListTable::store(qint64 idRec, const QString &prefix, const QString &storedName, const QString &zone,
                           Money start)
{
    db::Statement st =
        idRec == 0 ? m_conn.prepare(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) "
                                                   "VALUES (?, ?, ?, ?)"))
                   : m_conn.prepare(QStringLiteral("UPDATE Tarifiranje SET Pozivni = ?, Naziv = ?, OznakaTarife = ?, "
                                                   "StartPrice = ? WHERE IDRec = ?"));
    st.bind(1, prefix).bind(2, storedName).bind(3, zone).bind(4, start);
    if (idRec != 0)
        st.bind(5, idRec);
    st.run();
}

void PriceListTable::remove(qint64 idRec, const QString &prefix, const MasterListOptions &options)
{
    m_conn.prepare(QStringLiteral("DELETE FROM Tarifiranje WHERE IDRec = ?")).bind(1, idRec).run();
    // With perOrigin set and a prefix not beginning with exitPrefix, only the area code's Poziv
    // rows go; otherwise the prefix's rows under every origin are deleted, and an empty exitPrefix
    // always takes that branch.
    if (options.perOrigin && !prefix.startsWith(options.exitPrefix)) {
        m_conn.prepare(QStringLiteral("DELETE FROM Poziv WHERE Origin = ? AND idpoz = ?"))
            .bind(1, options.areaCode)
            .bind(2, prefix)
            .run();
    } else {
        m_conn.prepare(QStringLiteral("DELETE FROM Poziv WHERE idpoz = ?")).bind(1, prefix).run();
    }
}

int PriceListTable::prefixWidth()
{
    return m_conn.declaredWidth(QStringLiteral("Tarifiranje"), QStringLiteral("Pozivni"));
}

int PriceListTable::nameWidth()
{
    return m_conn.declaredWidth(QStringLiteral("Tarifiranje"), QStringLiteral("Naziv"));
}

namespace {

// The fields of one CSV line: ";" separates them when the line has one,
// else ","; a field in double quotes may hold either ("" is a quote).
QStringList csvFields(const QString &line)
{
    // The separator is chosen per line: a line with any ";", even inside quotes, splits only on
    // ";", so `011;"Centar, jug";A` gives three fields.
    const QChar separator = line.contains(u';') ? u';' : u',';
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote opens quoting anywhere in a field; one never closed takes the rest of the
            // line into the field.
            quoted = true;
        } else if (c == separator) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always added, so "a;b;" gives three fields, the last empty.
    fields << field.trimmed();
    return fields;
}

} // namespace

int PriceListImport::count(Change change) const
{
    int n = 0;
    for (const Row &r : rows)
        n += r.change == change ? 1 : 0;
    return n;
}

PriceListImport PriceListImport::read(const QString &fileText, const std::vector<PriceListEntry> &stored,
                                      const QStringList &zoneCodes, int prefixWidth, int nameWidth)
{
    PriceListImport result;
    // When stored rows share a prefix, the last one wins the lookup.
    QHash<QString, const PriceListEntry *> byPrefix;
    for (const PriceListEntry &e : stored)
        byPrefix.insert(e.pozivni, &e);
    QHash<QString, int> seen;
    const QStringList lines = fileText.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A byte-order mark is removed only from the first line; lines ending in \r\n read the
        // same as \n.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = csvFields(line);
        // A heading line names its columns instead of holding a prefix.
        if (result.rows.empty() && result.errors.empty() && !f.isEmpty() && !f.at(0).isEmpty() &&
            !digitsOnly(f.at(0)) && f.size() >= 3 && !fieldNumber(f.value(3)))
            continue;
        const auto fail = [&](const QString &text) { result.errors.push_back({lineNo, text}); };
        // A missing fourth field reads as an empty start; error line numbers are 1-based and count
        // blank lines.
        if (f.size() < 3 || f.size() > 4) {
            fail(QStringLiteral("pogrešan broj polja (treba: pozivni, naziv, zona, start)"));
            continue;
        }
        Row row;
        row.line = lineNo;
        row.prefix = f.at(0);
        row.name = f.at(1);
        row.zone = f.at(2);
        // The same rule as a line typed into the editor.
        if (const std::optional<QString> problem = priceListLineProblem(
                row.prefix, row.name, row.zone, f.value(3), zoneCodes, prefixWidth, nameWidth, &row.start)) {
            fail(*problem);
            continue;
        }
        // A prefix repeated in the file refuses the later line, naming the first line that had it.
        if (const auto it = seen.constFind(row.prefix); it != seen.cend()) {
            fail(QStringLiteral("pozivni broj %1 je već u redu %2").arg(row.prefix).arg(*it));
            continue;
        }
        seen.insert(row.prefix, lineNo);
        // A stored prefix takes its IdRec and counts as unchanged only when name, zone and start
        // all match.
        if (const PriceListEntry *old = byPrefix.value(row.prefix)) {
            row.idRec = old->idRec;
            row.change = old->naziv == row.name && old->zone == row.zone && old->start == row.start ? Change::Unchanged
                                                                                                    : Change::Changed;
        }
        result.rows.push_back(row);
    }
    return result;
}

int PriceListImport::apply(PriceListTable &table) const
{
    int written = 0;
    for (const Row &r : rows) {
        // New rows insert with id 0; changed rows update their stored IdRec.
        if (r.change == Change::Unchanged)
            continue;
        table.store(r.change == Change::New ? 0 : r.idRec, r.prefix, r.name, r.zone, r.start);
        ++written;
    }
    return written;
}

QString changeText(PriceListImport::Change change)
{
    switch (change) {
    case PriceListImport::Change::New:
        return QStringLiteral("novi");
    case PriceListImport::Change::Changed:
        return QStringLiteral("izmenjen");
    case PriceListImport::Change::Unchanged:
        return QStringLiteral("bez izmene");
    }
    // A value outside the three cases gives an empty text.
    return {};
}

} // namespace velmora
