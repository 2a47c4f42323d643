/*
 * Holds the rule that marks an incoming call as missed and turns it into SQL conditions and log
 * text. parseMissedCondition maps an older free-form condition in one of three shapes onto the
 * rule's column, value and prefix. loadMissedCallRule moves such a text into the three setting
 * keys, or refuses it, and then builds the returned rule from those keys.
 */
#include "core/reports/missedcalls.h"

#include "core/db/dialect.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"

#include <QRegularExpression>

namespace velmora::reports {

namespace {

std::optional<MissedCallRule::Column> columnFrom(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("transfer"))
        return MissedCallRule::Column::Transfer;
    if (n == QLatin1String("trajanje"))
        return MissedCallRule::Column::Trajanje;
    if (n == QLatin1String("ring"))
        return MissedCallRule::Column::Ring;
    return std::nullopt;
}

} // namespace

QString MissedCallRule::columnName() const
{
    switch (column) {
    case Column::Trajanje:
        return QStringLiteral("Trajanje");
    case Column::Ring:
        return QStringLiteral("Ring");
    case Column::Transfer:
        break;
    }
    return QStringLiteral("Transfer");
}

ListCondition MissedCallRule::missed(const QString &table) const
{
    // An empty column is no mark: it is compared as empty text.
    const QString col = db::Dialect::ifNull(table + u'.' + columnName(), QStringLiteral("''"));
    // Prefix form: the bound value is joined with '%', so value "00:00" on Trajanje matches
    // "00:00:07" but not "10:00:00".
    if (prefix)
        return {col + QStringLiteral(" LIKE ") + db::Dialect::concat(QStringLiteral("?"), QStringLiteral("'%'")),
                {value}};
    return {col + QStringLiteral(" = ?"), {value}};
}

ListCondition MissedCallRule::answered(const QString &table) const
{
    // Because ifNull turns a NULL column into '', the NOT (...) form still selects rows whose
    // column is NULL instead of dropping them from both sets.
    ListCondition c = missed(table);
    c.sql = QStringLiteral("NOT (%1)").arg(c.sql);
    return c;
}

QString MissedCallRule::describe() const
{
    return columnName().toLower() + (prefix ? QStringLiteral(" begins with ") : QStringLiteral(" = ")) + value;
}

std::optional<MissedCallRule> parseMissedCondition(const QString &text)
{
    // Capture 1 is the column name, optionally bracketed and qualified by [incoming]. The values
    // exclude quotes, % and _, and a back-reference makes the closing quote match the opening one.
    static const QString column = QStringLiteral(R"((?:\[?incoming\]?\.)?\[?(transfer|trajanje|ring)\]?)");
    static const QRegularExpression equals(QStringLiteral(R"(^\(?\s*%1\s*=\s*(['"])([^'"%_]*)\2\s*\)?$)").arg(column),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(
        QStringLiteral(R"(^\(?\s*%1\s+like\s+(['"])([^'"%_*]*)[%*]\2\s*\)?$)").arg(column),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression left(
        QStringLiteral(R"(^\(?\s*left\s*\(\s*%1\s*,\s*(\d+)\s*\)\s*=\s*(['"])([^'"%_]*)\3\s*\)?$)").arg(column),
        QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    MissedCallRule rule;
    if (const auto m = equals.match(t); m.hasMatch()) {
        rule.column = *columnFrom(m.captured(1));
        rule.value = m.captured(3);
        return rule;
    }
    if (const auto m = like.match(t); m.hasMatch()) {
        rule.column = *columnFrom(m.captured(1));
        rule.value = m.captured(3);
        rule.prefix = true;
        return rule;
    }
    // A left() form is a prefix only when its length matches the text: left(ring, 2) = '00' gives
    // "ring begins with 00", while left(ring, 3) = '00' is no rule.
    if (const auto m = left.match(t); m.hasMatch() && m.captured(4).size() == m.captured(2).toInt()) {
        rule.column = *columnFrom(m.captured(1));
        rule.value = m.captured(4);
        rule.prefix = true;
        return rule;
    }
    return std::nullopt;
}

MissedRuleLoad loadMissedCallRule()
{
    namespace in = keys::incoming;
    MissedRuleLoad load;
    const QString old = in::MissedCondition.text().trimmed();
    if (!old.isEmpty()) {
        // The keys are written before they are read below, so a migrated rule is the one returned.
        if (const auto parsed = parseMissedCondition(old)) {
            in::MissedColumn.write(parsed->columnName().toLower());
            in::MissedValue.write(parsed->value);
            in::MissedPrefix.write(parsed->prefix);
            in::MissedCondition.write(QString());
            UpisiGresku(QStringLiteral("FrmIzvestajDolazni PropusteniPoziviString"),
                        QStringLiteral("Uslov \"%1\" je preveden u: %2").arg(old, parsed->describe()));
            load.migrated = true;
        } else {
            UpisiGresku(QStringLiteral("FrmIzvestajDolazni PropusteniPoziviString"),
                        QStringLiteral("Uslov \"%1\" nije prihvaćen i ne izvršava se").arg(old));
            // A refused text is not cleared, so every later load logs and refuses it again.
            load.refused = old;
        }
    }
    // Value and prefix are taken from the keys as they stand; only an unknown or empty column name
    // keeps the default Transfer.
    if (const auto c = columnFrom(in::MissedColumn.text()))
        load.rule.column = *c;
    load.rule.value = in::MissedValue.text();
    load.rule.prefix = in::MissedPrefix.on();
    return load;
}

} // namespace velmora::reports
