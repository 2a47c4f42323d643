#include "money.h"

#include <cmath>

namespace velmora {

namespace {

// Rounds x (already scaled) to an integer, halves to even.  A tolerance of a
// few ulps absorbs binary noise such as 0.00015 * 10000 = 1.4999999999.
qint64 roundScaledHalfEven(double x)
{
    const double floorValue = std::floor(x);
    const double diff = x - floorValue;
    const double eps = 1e-9 * std::max(1.0, std::fabs(x));
    qint64 result = qint64(floorValue);
    if (diff > 0.5 + eps) {
        ++result;
    } else if (std::fabs(diff - 0.5) <= eps) {
        if (result % 2 != 0)
            ++result;
    }
    return result;
}

} // namespace

double roundHalfEven(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return double(roundScaledHalfEven(value * scale)) / scale;
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return Money();
    return fromUnits(roundScaledHalfEven(value * Scale));
}

Money Money::operator*(double factor) const
{
    return fromDouble(toDouble() * factor);
}

Money Money::operator/(double divisor) const
{
    if (divisor == 0.0)
        return Money();
    return fromDouble(toDouble() / divisor);
}

std::optional<Money> Money::parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1).trimmed();
    }
    int dot = t.lastIndexOf(u'.');
    if (dot < 0) {
        // Without a dot, a comma followed by other than a thousands group is
        // the decimal comma of the Serbian locale.
        const int comma = t.lastIndexOf(u',');
        if (comma >= 0 && t.size() - comma - 1 != 3)
            dot = comma;
    }
    QString whole = dot >= 0 ? t.left(dot) : t;
    QString frac = dot >= 0 ? t.mid(dot + 1) : QString();
    whole.remove(u',');
    whole.remove(u'.');
    whole.remove(u' ');
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    for (QChar c : whole)
        if (!c.isDigit())
            return std::nullopt;
    for (QChar c : frac)
        if (!c.isDigit())
            return std::nullopt;
    if (whole.size() > 14)
        return std::nullopt;
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    // Decimals past the fourth round halves to even like any conversion.
    if (frac.size() > 4) {
        const double rest = QStringLiteral("0.%1").arg(frac).toDouble();
        units += roundScaledHalfEven(rest * Scale);
    } else {
        units += frac.leftJustified(4, u'0').toLongLong();
    }
    return fromUnits(negative ? -units : units);
}

QString Money::toString() const
{
    // Two decimals from four, halves to even on the exact integer count.
    qint64 abs = m_units < 0 ? -m_units : m_units;
    qint64 cents = abs / 100;
    const qint64 rest = abs % 100;
    if (rest > 50 || (rest == 50 && cents % 2 != 0))
        ++cents;
    QString whole = QString::number(cents / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    const QString text = QStringLiteral("%1.%2").arg(whole).arg(cents % 100, 2, 10, QChar(u'0'));
    return (m_units < 0 && cents != 0) ? u'-' + text : text;
}

QString Money::toPlainString() const
{
    const qint64 abs = m_units < 0 ? -m_units : m_units;
    const QString text = QStringLiteral("%1.%2").arg(abs / Scale).arg(abs % Scale, 4, 10, QChar(u'0'));
    return m_units < 0 ? u'-' + text : text;
}

} // namespace velmora
