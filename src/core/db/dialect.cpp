/*
 * Builds SQL fragments by putting caller-given expressions into SQLite-style text with
 * QString::arg, and returns column type names in SQLite's words. Every date part is a strftime()
 * call whose text result is cast to an integer.
 */
#include "core/db/dialect.h"

namespace velmora::db {

QString Dialect::trim(const QString &expr)
{
    return QStringLiteral("trim(%1)").arg(expr);
}

QString Dialect::year(const QString &expr)
{
    return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(expr);
}

QString Dialect::isNull(const QString &expr)
{
    // Yields 1 or 0 rather than a boolean, so the result can be used in arithmetic.
    return QStringLiteral("(CASE WHEN %1 IS NULL THEN 1 ELSE 0 END)").arg(expr);
}

QString Dialect::ifNull(const QString &expr, const QString &fallback)
{
    return QStringLiteral("COALESCE(%1, %2)").arg(expr, fallback);
}

QString Dialect::val(const QString &expr)
{
    // The leading number of a text, like Val: a function of our own on both
    // engines (a server refuses to cast a text that is not all number).
    return QStringLiteral("velmora_val(%1)").arg(expr);
}

QString Dialect::datePart(const QString &part, const QString &expr)
{
    const QString p = part.toLower();
    // Wraps one strftime format around expr and casts the result, so each date part below is a
    // plain integer.
    const auto field = [&](const char *format) {
        return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(format), expr);
    };
    if (p == u"yyyy")
        return field("%Y");
    if (p == u"m")
        return field("%m");
    if (p == u"d")
        return field("%d");
    if (p == u"y")
        return field("%j");
    if (p == u"h")
        return field("%H");
    if (p == u"n")
        return field("%M");
    if (p == u"s")
        return field("%S");
    // %w gives 0 for Sunday, so adding 1 makes Sunday 1 and Saturday 7.
    if (p == u"w")
        return QStringLiteral("(%1 + 1)").arg(field("%w"));
    // Integer division turns the month into a quarter: month 5 gives (5 + 2) / 3 = 2.
    if (p == u"q")
        return QStringLiteral("((%1 + 2) / 3)").arg(field("%m"));
    return QStringLiteral("NULL");
}

QString Dialect::left(const QString &expr, int count)
{
    // substr counts from 1; a negative count is clamped to 0, which yields an empty text.
    return QStringLiteral("substr(%1, 1, %2)").arg(expr).arg(qMax(0, count));
}

QString Dialect::limit(int count)
{
    return QStringLiteral(" LIMIT %1").arg(qMax(0, count));
}

QString Dialect::limitParameter()
{
    return QStringLiteral(" LIMIT ?");
}

QString Dialect::minuteOfDay(const QString &expr)
{
    // %1 appears twice, so expr is written into the fragment twice.
    return QStringLiteral("(CAST(strftime('%H', %1) AS INTEGER) * 60 + CAST(strftime('%M', %1) AS INTEGER))").arg(expr);
}

QString Dialect::concat(const QString &a, const QString &b)
{
    return QStringLiteral("(%1 || %2)").arg(a, b);
}

QString Dialect::identityQuery()
{
    return QStringLiteral("SELECT last_insert_rowid() AS ID");
}

QString Dialect::counterKey()
{
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString Dialect::text(int width)
{
    return QStringLiteral("TEXT(%1)").arg(width);
}

QString Dialect::longText()
{
    return QStringLiteral("TEXT");
}

} // namespace velmora::db
