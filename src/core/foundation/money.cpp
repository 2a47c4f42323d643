#include "money.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// Rounds x (already scaled) to an integer, halves to even.  A tolerance of a
// few ulps of x absorbs binary noise such as 0.00015 * 10000 = 1.4999999999;
// it must stay relative to the precision of x, not to its size, or large
// amounts would have every fraction taken for a half.
qint64 roundScaledHalfEven(double x)
{
    constexpr double limit = 9.2e18;
    if (x >= limit)
        return std::numeric_limits<qint64>::max();
    if (x <= -limit)
        return std::numeric_limits<qint64>::min();
    const double floorValue = std::floor(x);
    const double diff = x - floorValue;
    const double eps = 64 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(x));
    qint64 result = qint64(floorValue);
    if (diff > 0.5 + eps) {
        ++result;
    } else if (std::fabs(diff - 0.5) <= eps) {
        if (result % 2 != 0)
            ++result;
    }
    return result;
}

// Rounds the decimal digits past the fourth exactly: up above a half, to
// the even neighbour on an exact half.
qint64 roundExtraDigits(qint64 units, QStringView extra)
{
    if (extra.isEmpty())
        return units;
    const QChar first = extra.front();
    const QStringView rest = extra.mid(1);
    const bool restNonZero = std::any_of(rest.begin(), rest.end(), [](QChar c) { return c != u'0'; });
    if (first > u'5' || (first == u'5' && (restNonZero || units % 2 != 0)))
        return units + 1;
    return units;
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

std::optional<Money> Money::parseField(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    int digits = 0;
    int decimals = -1; // -1: no decimal point yet
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'.') {
            if (decimals >= 0)
                return std::nullopt;
            decimals = 0;
        } else if (c >= u'0' && c <= u'9') {
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || decimals > 4)
        return std::nullopt;
    return parse(t);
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
    // The last "." is the decimal point; another one before it makes the
    // text ambiguous ("1.2.3"), not a thousands group.
    if (whole.contains(u'.'))
        return std::nullopt;
    whole.remove(u',');
    whole.remove(u' ');
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    // Only ASCII digits: other scripts' digits would not convert below.
    const auto asciiDigits = [](const QString &s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!asciiDigits(whole) || !asciiDigits(frac))
        return std::nullopt;
    if (whole.size() > 14)
        return std::nullopt;
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    units += frac.left(4).leftJustified(4, u'0').toLongLong();
    units = roundExtraDigits(units, QStringView(frac).mid(4));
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
