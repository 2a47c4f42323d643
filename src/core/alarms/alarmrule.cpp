/*
 * Reads, checks and writes the alarm rules kept in AlarmPravila. readRow turns a row into an
 * AlarmRule, and ruleProblem gives the first reason a rule is not acceptable, or an empty string.
 * load uses both and leaves out, and optionally reports, every row that fails. save refuses a rule
 * with a problem, then inserts a new rule (id 0) or updates an existing one. Lists are stored as
 * text joined by joinList and read back with splitList.
 */
#include "core/alarms/alarmrule.h"

#include "core/db/database.h"
#include "core/foundation/logs.h"

#include <QRegularExpression>

namespace velmora::alarms {

namespace {

// A week in minutes: 7 * 24 * 60 = 10080, the upper bound for the minutes of a duration or silence
// rule.
constexpr int MaxMinutes = 7 * 24 * 60;

// The lists hold trimmed items, and the values come trimmed.
bool listed(const QStringList &items, const QString &value)
{
    // An empty list matches every value, so a rule with no extensions listed covers all
    // extensions.
    return items.isEmpty() || items.contains(value);
}

bool digitsOnly(const QString &text)
{
    // An empty text is refused; an empty prefix would otherwise match every number through
    // startsWith.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// readRow reads by position, so the order of these columns must match its indexes 0 to 14.
const char *const Columns = "ID, Naziv, Vrsta, Iznos, Minuti, Broj, Prefiksi, Lokali, Linije, Opseg, Stalno, "
                            "Obavestenje, Posta, Zbirno, Aktivno";

// Reads a row; nullopt when the stored kind is none of ours.
std::optional<AlarmRule> readRow(const db::Statement &q)
{
    AlarmRule r;
    r.id = q.integer(0);
    r.name = q.text(1);
    const qint64 kind = q.integer(2);
    // A NULL kind or one outside FirstKind..LastKind gives nullopt, which load reports as an
    // unknown kind.
    if (q.isNull(2) || kind < FirstKind || kind > LastKind)
        return std::nullopt;
    r.kind = AlarmKind(kind);
    r.amount = q.money(3);
    r.minutes = int(q.integer(4));
    r.count = int(q.integer(5));
    r.prefixes = splitList(q.text(6));
    r.extensions = splitList(q.text(7));
    r.lines = splitList(q.text(8));
    const qint64 scope = q.integer(9);
    // 1 is Room, 2 is Cabin, and any other value, 0 included, is Extension.
    r.scope = scope == 1 ? TotalScope::Room : scope == 2 ? TotalScope::Cabin : TotalScope::Extension;
    r.allDay = q.truth(10);
    r.notify = q.truth(11);
    r.mail = q.truth(12);
    r.digestMinutes = int(q.integer(13));
    r.active = q.truth(14);
    return r;
}

} // namespace

bool AlarmRule::covers(const QString &extension, const QString &line) const
{
    return listed(extensions, extension) && listed(lines, line);
}

// The first prefix in list order wins: with prefixes "38, 381" the number 38111 returns "38". No
// match gives an empty string.
QString AlarmRule::matchingPrefix(const QString &number) const
{
    for (const QString &prefix : prefixes)
        if (number.startsWith(prefix))
            return prefix;
    return QString();
}

QString kindText(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::CallPrice:
        return MessageOr(601, QStringLiteral("Cena razgovora"));
    case AlarmKind::CallDuration:
        return MessageOr(602, QStringLiteral("Trajanje razgovora"));
    case AlarmKind::DialledPrefix:
        return MessageOr(603, QStringLiteral("Birani pozivni broj"));
    case AlarmKind::DailyTotal:
        return MessageOr(604, QStringLiteral("Dnevni iznos"));
    case AlarmKind::PrefixOutsideHours:
        return MessageOr(605, QStringLiteral("Pozivni broj van radnog vremena"));
    case AlarmKind::UnknownNumbers:
        return MessageOr(606, QStringLiteral("Nepoznati brojevi u danu"));
    case AlarmKind::ExchangeSilent:
        return MessageOr(607, QStringLiteral("Centrala ne šalje zapise"));
    }
    return QString();
}

QStringList splitList(const QString &text)
{
    // Any run of commas, semicolons or whitespace separates items, so "381, 382;;383 " gives three
    // items; SkipEmptyParts drops the empty pieces at the ends and removeDuplicates keeps the
    // first of each repeat.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList items = text.split(separators, Qt::SkipEmptyParts);
    items.removeDuplicates();
    return items;
}

QString joinList(const QStringList &items)
{
    // The ", " separator is one that splitList splits on, so a saved list reads back as the same
    // items.
    return items.join(QStringLiteral(", "));
}

QString ruleProblem(const AlarmRule &rule)
{
    // Checks run in a fixed order and the first failure is returned, so a rule with several
    // problems shows only one at a time.
    if (rule.name.trimmed().isEmpty())
        return MessageOr(610, QStringLiteral("Pravilo nema naziv."));
    // 50 is also the width record cuts the rule name to in AlarmLog.
    if (rule.name.size() > 50)
        return MessageOr(611, QStringLiteral("Naziv pravila je duži od %1 znakova.")).arg(50);
    switch (rule.kind) {
    case AlarmKind::CallPrice:
    case AlarmKind::DailyTotal:
        if (rule.amount <= Money())
            return MessageOr(612, QStringLiteral("Iznos mora biti veći od 0."));
        break;
    case AlarmKind::CallDuration:
    case AlarmKind::ExchangeSilent:
        if (rule.minutes < 1 || rule.minutes > MaxMinutes)
            return MessageOr(613, QStringLiteral("Broj minuta mora biti od 1 do %1.")).arg(MaxMinutes);
        break;
    case AlarmKind::UnknownNumbers:
        if (rule.count < 1)
            return MessageOr(614, QStringLiteral("Broj nepoznatih brojeva mora biti bar 1."));
        break;
    case AlarmKind::DialledPrefix:
    case AlarmKind::PrefixOutsideHours:
        if (rule.prefixes.isEmpty())
            return MessageOr(615, QStringLiteral("Unesite bar jedan pozivni broj."));
        break;
    }
    // Prefixes are checked for every kind, not only the prefix kinds: each must be 1 to 20 digits.
    for (const QString &prefix : rule.prefixes)
        if (!digitsOnly(prefix) || prefix.size() > 20)
            return MessageOr(616, QStringLiteral("Pozivni broj nije ispravan: %1")).arg(prefix);
    // The limit applies to the joined text, separators included: eleven 22-character prefixes join
    // to 11 * 22 + 10 * 2 = 262 characters and are refused.
    for (const QStringList *list : {&rule.prefixes, &rule.extensions, &rule.lines})
        if (joinList(*list).size() > 255)
            return MessageOr(617, QStringLiteral("Spisak je duži od %1 znakova.")).arg(255);
    // The digest minutes are checked only when the rule sends mail, from 0 up to 1440.
    if (rule.mail && (rule.digestMinutes < 0 || rule.digestMinutes > 24 * 60))
        return MessageOr(618, QStringLiteral("Zbirna poruka: broj minuta mora biti od 0 do %1.")).arg(24 * 60);
    return QString();
}

QList<AlarmRule> RuleStore::load(QStringList *refused)
{
    QList<AlarmRule> rules;
    db::Statement q = m_conn.prepare(
        QStringLiteral("SELECT %1 FROM AlarmPravila ORDER BY Naziv, ID").arg(QLatin1String(Columns)));
    while (q.next()) {
        std::optional<AlarmRule> rule = readRow(q);
        // A row whose kind cannot be read gets its own message instead of a ruleProblem check.
        const QString problem = rule ? ruleProblem(*rule) : MessageOr(619, QStringLiteral("Nepoznata vrsta pravila."));
        if (!problem.isEmpty()) {
            // The refused list may be null; then refused rows are only skipped. Each entry is the
            // stored name, then the problem.
            if (refused)
                refused->append(q.text(1) + QStringLiteral(": ") + problem);
            continue;
        }
        rules.append(*rule);
    }
    return rules;
}

std::optional<AlarmRule> RuleStore::rule(qint64 id)
{
    // ruleProblem is not run here, so a stored rule that load would refuse can still be returned;
    // nullopt means no row or an unknown kind.
    db::Statement q =
        m_conn.prepare(QStringLiteral("SELECT %1 FROM AlarmPravila WHERE ID = ?").arg(QLatin1String(Columns)));
    q.bind(1, id);
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

qint64 RuleStore::save(AlarmRule &rule, QString *problem)
{
    const QString why = ruleProblem(rule);
    if (!why.isEmpty()) {
        if (problem)
            *problem = why;
        return 0;
    }
    // Values follow the placeholder order of both statements; the name is trimmed here, while
    // ruleProblem measured the untrimmed name.
    const QVariantList values{rule.name.trimmed(),
                              int(rule.kind),
                              QVariant::fromValue(rule.amount),
                              rule.minutes,
                              rule.count,
                              joinList(rule.prefixes),
                              joinList(rule.extensions),
                              joinList(rule.lines),
                              int(rule.scope),
                              rule.allDay,
                              rule.notify,
                              rule.mail,
                              rule.digestMinutes,
                              rule.active};
    // A rule with id 0 is inserted and gets its new id written back, so the caller's rule can be
    // saved again as an update.
    if (rule.id == 0) {
        db::Statement q = m_conn.prepare(
            QStringLiteral("INSERT INTO AlarmPravila (Naziv, Vrsta, Iznos, Minuti, Broj, Prefiksi, Lokali, Linije, "
                           "Opseg, Stalno, Obavestenje, Posta, Zbirno, Aktivno) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.bindAll(values).run();
        rule.id = m_conn.lastInsertId();
    } else {
        db::Statement q = m_conn.prepare(
            QStringLiteral("UPDATE AlarmPravila SET Naziv = ?, Vrsta = ?, Iznos = ?, Minuti = ?, Broj = ?, "
                           "Prefiksi = ?, Lokali = ?, Linije = ?, Opseg = ?, Stalno = ?, Obavestenje = ?, "
                           "Posta = ?, Zbirno = ?, Aktivno = ? WHERE ID = ?"));
        // The id is bound fifteenth, after the fourteen values, for the WHERE clause.
        q.bindAll(values).bind(15, rule.id).run();
    }
    return rule.id;
}

void RuleStore::remove(qint64 id)
{
    // An id with no row is not an error here; the DELETE then simply removes nothing.
    m_conn.prepare(QStringLiteral("DELETE FROM AlarmPravila WHERE ID = ?")).bind(1, id).run();
}

} // namespace velmora::alarms
