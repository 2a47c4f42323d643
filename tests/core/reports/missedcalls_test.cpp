// How the incoming report tells a missed call: the older SQL condition
// text is read into the structured rule in its usual forms and refused in
// any other; a read text is written to the rule's keys once and cleared.
#include "core/reports/missedcalls.h"

#include "core/foundation/keappini.h"
#include "testsupport.h"

#include <QFile>

namespace velmora::test {
namespace {

using reports::MissedCallRule;

TEST(MissedCondition, UsualFormsAreReadAndOthersRefused)
{
    using C = MissedCallRule::Column;
    const struct
    {
        const char *text;
        bool read;
        C column;
        const char *value;
        bool prefix;
    } cases[] = {
        {"transfer='NA'", true, C::Transfer, "NA", false},
        {" [Incoming].[Transfer] = \"NA\" ", true, C::Transfer, "NA", false},
        {"(incoming.transfer='NA')", true, C::Transfer, "NA", false},
        {"trajanje like '00:00%'", true, C::Trajanje, "00:00", true},
        {"Ring LIKE '0*'", true, C::Ring, "0", true},
        {"left(ring, 2) = '00'", true, C::Ring, "00", true},
        {"left(ring, 3) = '00'", false, C::Transfer, "", false}, // the length does not match
        {"transfer='NA' or 1=1", false, C::Transfer, "", false},
        {"lokal='101'", false, C::Transfer, "", false},
        {"transfer='N''A'", false, C::Transfer, "", false},
        {"transfer like '%NA'", false, C::Transfer, "", false},
        {"", false, C::Transfer, "", false},
    };
    for (const auto &c : cases) {
        const auto rule = reports::parseMissedCondition(QString::fromLatin1(c.text));
        ASSERT_EQ(rule.has_value(), c.read) << c.text;
        if (!rule)
            continue;
        EXPECT_EQ(rule->column, c.column) << c.text;
        EXPECT_EQ(rule->value, QLatin1String(c.value)) << c.text;
        EXPECT_EQ(rule->prefix, c.prefix) << c.text;
    }
}

class MissedRuleLoadTest : public AppFolderTest
{
};

TEST_F(MissedRuleLoadTest, AnOldConditionIsReadOnceAndARefusedOneNeverRuns)
{
    // Nothing set: transfer = "NA".
    reports::MissedRuleLoad load = reports::loadMissedCallRule();
    EXPECT_EQ(load.rule, MissedCallRule());
    EXPECT_FALSE(load.migrated);

    set("IncomingCalls", "PropusteniPoziviString", "trajanje like '00:00%'");
    load = reports::loadMissedCallRule();
    EXPECT_TRUE(load.migrated);
    EXPECT_EQ(load.rule.column, MissedCallRule::Column::Trajanje);
    EXPECT_TRUE(load.rule.prefix);
    EXPECT_TRUE(settings().GetIniValue("IncomingCalls", "PropusteniPoziviString", QString()).isEmpty());
    EXPECT_EQ(settings().GetIniValue("IncomingCalls", "PropusteniKolona", QString()), QStringLiteral("trajanje"));
    // Once: the next load reads the keys.
    load = reports::loadMissedCallRule();
    EXPECT_FALSE(load.migrated);
    EXPECT_EQ(load.rule.value, QStringLiteral("00:00"));

    set("IncomingCalls", "PropusteniPoziviString", "1=1; DELETE FROM Incoming");
    load = reports::loadMissedCallRule();
    EXPECT_EQ(load.refused, QStringLiteral("1=1; DELETE FROM Incoming"));
    EXPECT_EQ(load.rule.column, MissedCallRule::Column::Trajanje); // the keys still hold
    QFile log(path(QStringLiteral("ErrorLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("preveden u: trajanje begins with 00:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("nije prihvaćen")));
}

} // namespace
} // namespace velmora::test
