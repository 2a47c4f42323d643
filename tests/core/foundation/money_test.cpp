/*
 * Tests Money, which the cases show holds amounts as whole units of one ten-thousandth, so 1.2345
 * is 12345 units. The cases cover rounding from doubles and arithmetic, and formatting with and
 * without grouping. They also cover two parsers: the lenient parse and the stricter parseField for
 * typed amounts. One case changes the default locale and restores it at its end.
 */
#include "core/foundation/money.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST(MoneyTest, ComputedValuesRoundHalvesToEven)
{
    struct Case
    {
        double value;
        qint64 units;
    };
    const Case cases[] = {
        {0.00005, 0},         {0.00015, 2},         {0.00025, 2},        {0.00035, 4},
        {-0.00005, 0},        {-0.00015, -2},       {1.23456, 12346},    {1.23454, 12345},
        {0.1 + 0.2, 3000},    {2.675, 26750},
        // Large amounts keep their fraction: no half is seen where there is none.
        {10001.00006, 100010001}, {123456789.12344, 1234567891234}, {98765.43226, 987654323},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Money::fromDouble(c.value).units(), c.units) << c.value;

    EXPECT_EQ((Money::fromUnits(1) * 0.5).units(), 0);
    EXPECT_EQ((Money::fromUnits(3) / 2.0).units(), 2);
    EXPECT_EQ((Money::fromWhole(5) / 0.0).units(), 0);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(roundHalfEven(0.125, 2), 0.12);
}

// toString groups with commas and rounds to two decimals, halves to even. 12350 units is 1.235,
// shown as 1.24; 12250 is 1.225, shown as 1.22; -40 shows 0.00 without a sign. toPlainString keeps
// all four decimals and the sign.
TEST(MoneyTest, FormatsWithGroupsAndTwoDecimals)
{
    struct Case
    {
        qint64 units;
        const char *text;
        const char *plain;
    };
    const Case cases[] = {
        {0, "0.00", "0.0000"},
        {12345, "1.23", "1.2345"},
        {12350, "1.24", "1.2350"},
        {12250, "1.22", "1.2250"},
        {-12345678900, "-1,234,567.89", "-1234567.8900"},
        {10000000000, "1,000,000.00", "1000000.0000"},
        {-40, "0.00", "-0.0040"},
        {9999999, "1,000.00", "999.9999"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Money::fromUnits(c.units).toString(), QString::fromLatin1(c.text)) << c.units;
        EXPECT_EQ(Money::fromUnits(c.units).toPlainString(), QString::fromLatin1(c.plain)) << c.units;
    }
}

// Under a Serbian default locale, the point is still the decimal mark and the comma groups, so 1,5
// is 15. Extra decimals round half to even: 0.00015 gives 2 units, but 0.000250001 gives 3.
TEST(MoneyTest, ParsesWithPointWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
    struct Case
    {
        const char *text;
        qint64 units;
    };
    const Case cases[] = {
        {"1234.5", 12345000},   {"1,234.50", 12345000}, {"-3", -30000},        {" +0.0001 ", 1},
        {"1,5", 15000},         {"1,234", 12340000},    {".5", 5000},          {"0.00005", 0},
        {"0.00015", 2},         {"0.000151", 2},        {"0.000150001", 2},    {"0.000250001", 3},
        {"9.99995", 100000},
    };
    for (const Case &c : cases) {
        const auto m = Money::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->units(), c.units) << c.text;
    }
    for (const char *bad : {"", " ", "-", ".", "abc", "1.2.3", "1e5", "12a", "123456789012345"})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_FALSE(Money::parse(QStringLiteral("\u0661\u0662")).has_value()) << "non-ASCII digits";
    QLocale::setDefault(before);
}

// What a person types into an amount field: one decimal point of either
// kind, no grouping, no more decimals than the amount holds.
TEST(MoneyTest, ParsesAFieldOrRefusesIt)
{
    // parseField takes one point or comma as the decimal mark, so 12,500 is 12.5. It refuses
    // grouping, exponents, stray signs and 0.00005, which has more than four decimals.
    const struct
    {
        const char *text;
        qint64 units;
    } cases[] = {{"12,5", 125000}, {"12.50", 125000}, {"12,500", 125000}, {" -3 ", -30000},
                 {"+0,0001", 1},   {".5", 5000},      {"7", 70000},       {"7.", 70000}};
    for (const auto &c : cases) {
        const auto m = Money::parseField(QString::fromLatin1(c.text));
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->units(), c.units) << c.text;
    }
    for (const char *bad :
         {"", " ", "zz", "abc12,5x", "1,234.50", "1.2.3", "-", ",", "1e5", "0.00005", "12 5", "--1", "1-"})
        EXPECT_FALSE(Money::parseField(QString::fromLatin1(bad)).has_value()) << bad;
}

} // namespace
} // namespace velmora::test
