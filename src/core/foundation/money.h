#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace velmora {

// Currency amount: a signed count of ten-thousandths.  Every conversion of a
// computed value rounds to 0.0001 with halves going to the even neighbour;
// display is "#,##0.00".
class Money final
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromWhole(qint64 whole) { return fromUnits(whole * Scale); }
    // Rounds a computed value to 0.0001, halves to even.
    static Money fromDouble(double value);
    // Parses "1234.5", "1,234.50", "-3" and, whatever the locale, "." as the
    // decimal point ("," is accepted as a decimal point when no "." is present
    // and it is followed by other than exactly three digits).  Empty or
    // unreadable text gives nullopt.
    static std::optional<Money> parse(const QString &text);
    // An amount typed into a field: an optional sign, digits and at most
    // one "." or "," as the decimal point (whatever the locale), at most
    // four decimals, blanks around it.  No grouping: "12,500" is 12.5.
    // Anything else, the empty text included, gives nullopt; nothing that
    // cannot be read becomes 0.
    static std::optional<Money> parseField(const QString &text);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    // "#,##0.00": thousands grouped with ",", two decimals, halves to even.
    QString toString() const;
    // Plain text with a "." decimal point and four decimals, e.g. "-12.3400".
    QString toPlainString() const;

    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Multiplying or dividing by a factor is a computation: the result rounds.
    Money operator*(double factor) const;
    Money operator/(double divisor) const;
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return m_units == 0; }

private:
    qint64 m_units = 0;
};

// Rounds a value to `decimals` places, halves to even (the currency rule).
double roundHalfEven(double value, int decimals);

} // namespace velmora
