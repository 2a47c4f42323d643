// Extension groups: kept in the settings file without gaps, guarded names,
// an extension's first group; and the group report over a real encrypted
// call database: group and extension amounts over the whole last day, the
// chosen lines, and the print marking.
#include "dbtestsupport.h"

#include "core/desk/printmarks.h"
#include "core/foundation/keappini.h"
#include "core/foundation/settingkeys.h"
#include "core/reports/extensiongroups.h"
#include "core/reports/groupreport.h"

namespace velmora::reports {
namespace {

// Fixture over the test application folder. Every ExtensionGroups it builds reads and writes the
// same settings file, so within a test each call sees the changes made by the ones before it.
class ExtensionGroupsTest : public test::AppFolderTest
{
protected:
    ExtensionGroups groups() const { return ExtensionGroups(settings()); }
    static QString raw(const char *section, const char *key)
    {
        // The "-" default separates an absent key from one that holds an empty string, so a
        // removed key reads as "-".
        return settings().GetIniValue(QString::fromUtf8(section), QString::fromLatin1(key), QStringLiteral("-"));
    }
};

// The groups get keys 1, 2 and 3. Removing the middle one moves Uprava from key 3 to key 2 and
// leaves key 3 unset, so the list of names has no gap.
TEST_F(ExtensionGroupsTest, removingAGroupClosesTheGapAndDropsItsSection)
{
    const ExtensionGroups g = groups();
    EXPECT_EQ(g.addGroup(QStringLiteral("Prodaja")), 1);
    EXPECT_EQ(g.addGroup(QStringLiteral("Nabavka")), 2);
    EXPECT_EQ(g.addGroup(QStringLiteral("Uprava")), 3);
    // Nabavka gets extensions 201 and 202 so the removal can be seen to drop its whole "Nabavka"
    // section, not just its name.
    g.rewriteExtensions(QStringLiteral("Nabavka"), {QStringLiteral("201"), QStringLiteral("202")});
    g.removeGroup(QStringLiteral("Nabavka"));
    EXPECT_EQ(raw("Grupa Naziv", "1"), QStringLiteral("Prodaja"));
    EXPECT_EQ(raw("Grupa Naziv", "2"), QStringLiteral("Uprava"));
    EXPECT_EQ(raw("Grupa Naziv", "3"), QStringLiteral("-"));
    EXPECT_EQ(raw("Nabavka", "1"), QStringLiteral("-"));
    ASSERT_EQ(g.groups().size(), 2);
    // The listed group carries its new key, 2, not the 3 it was added under.
    EXPECT_EQ(g.groups()[1].key, 2);
}

TEST_F(ExtensionGroupsTest, namesThatCannotBeGroupsAreRefused)
{
    const ExtensionGroups g = groups();
    EXPECT_EQ(g.addGroup(QStringLiteral("Prodaja")), 1);
    // Each of these names must get a non-empty problem text and make addGroup return 0. They are
    // an empty name, a blank one, "prodaja" (Prodaja with only the case changed), a name with
    // brackets, "Startup", "run" and "Grupa Naziv", the section that holds the group names.
    for (const char *name : {"", "  ", "prodaja", "A[1]", "Startup", "run", "Grupa Naziv"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(g.nameProblem(QString::fromLatin1(name)).isEmpty());
        EXPECT_EQ(g.addGroup(QString::fromLatin1(name)), 0);
    }
    EXPECT_EQ(g.groups().size(), 1);
}

TEST_F(ExtensionGroupsTest, fiftyGroupsAtMost)
{
    const ExtensionGroups g = groups();
    // Keys come back from 1 to MaxGroups in order. The next add returns 0 and adds nothing.
    for (int i = 1; i <= ExtensionGroups::MaxGroups; ++i)
        ASSERT_EQ(g.addGroup(QStringLiteral("G%1").arg(i)), i);
    EXPECT_EQ(g.addGroup(QStringLiteral("G51")), 0);
    EXPECT_EQ(g.groups().size(), ExtensionGroups::MaxGroups);
}

// Prodaja's extensions are set at keys 1 and 3, so key 2 is empty. extensions() stops at that gap
// and returns only 101, and firstFreeKey gives 2.
TEST_F(ExtensionGroupsTest, extensionsEndAtTheFirstEmptyKeyAndGapsCompact)
{
    const ExtensionGroups g = groups();
    g.addGroup(QStringLiteral("Prodaja"));
    g.addGroup(QStringLiteral("Servis"));
    g.setExtension(QStringLiteral("Prodaja"), 1, QStringLiteral("101"));
    g.setExtension(QStringLiteral("Prodaja"), 3, QStringLiteral("103"));
    EXPECT_EQ(g.extensions(QStringLiteral("Prodaja")), QStringList{QStringLiteral("101")});
    EXPECT_EQ(g.firstFreeKey(QStringLiteral("Prodaja")), 2);
    // The owner is looked for beyond the gap too, first group first.
    g.setExtension(QStringLiteral("Servis"), 1, QStringLiteral("103"));
    // 103 sits at Prodaja's key 3, past the gap, and also at Servis' key 1. Prodaja wins because
    // it is the first group.
    EXPECT_EQ(g.GroupOfExtension(QStringLiteral("103")), QStringLiteral("Prodaja"));
    // "10" is a prefix of 101 and 103 but is in no group, because the match is exact.
    EXPECT_EQ(g.GroupOfExtension(QStringLiteral("10")), QString());
    // Compacting moves 103 from key 3 to key 2, so extensions() lists it again.
    g.CompactGroupExtensions();
    EXPECT_EQ(g.extensions(QStringLiteral("Prodaja")), (QStringList{"101", "103"}));
}

class GroupReportTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        // If the base SetUp failed there is no usable database, and booking calls would only add
        // more failures.
        if (HasFatalFailure())
            return;
        m_db.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('01', '0115550001', 1), "
                                 "('02', '0115550002', 1)"));
        add("2024-03-01 00:00:00", "01", "101", 10000);
        add("2024-03-10 08:00:00", "02", "101", 20000);
        // The last second of the period's last day counts.
        add("2024-03-31 23:59:59", "01", "102", 40000);
        add("2024-04-01 00:00:00", "01", "102", 80000);
        add("2024-02-29 23:59:59", "02", "103", 160000);
        add("2024-03-05 10:00:00", "02", "109", 320000);
        // Booked with a blank it is another extension: groups compare exactly.
        add("2024-03-06 10:00:00", "01", " 101", 640000);
    }
    void add(const char *datum, const char *co, const char *lokal, qint64 cena)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, CO, Lokal, Broj, Cena) VALUES (?, ?, ?, '011', ?)"))
            .bind(1, datum)
            .bind(2, co)
            .bind(3, lokal)
            .bind(4, Money::fromUnits(cena))
            .run();
    }
    // Counts the marked calls and stores their amount in m_markedAmount. SUM over no rows is NULL,
    // which is read here as 0.
    int marked()
    {
        db::Statement q = m_db.prepare(
            QStringLiteral("SELECT COUNT(*), SUM(Cena) FROM Log WHERE %1").arg(printmarks::markedCondition()));
        q.next();
        m_markedAmount = q.isNull(1) ? 0 : q.money(1).units();
        return int(q.integer(0));
    }
    // The fields are day.month.year texts. A period ending 31.03 gets an exclusive end at midnight
    // of 1 April.
    const GroupPeriod march = GroupPeriod::fromFields(QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
    const QStringList group{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
    qint64 m_markedAmount = 0;
};

TEST_F(GroupReportTest, amountsCoverTheWholeLastDay)
{
    ASSERT_TRUE(march.valid);
    EXPECT_EQ(march.to, QStringLiteral("2024-04-01 00:00:00"));
    // 70000 = 10000 + 20000 + 40000. The 80000 call at 00:00 on 1 April is past the end.
    EXPECT_EQ(groupAmount(m_db, group, march).value_or(Money()).units(), 70000);
    // A group whose extensions made no call in the period shows nothing.
    EXPECT_FALSE(groupAmount(m_db, {QStringLiteral("103")}, march).has_value());
    // An empty extension list also gives no amount, rather than zero.
    EXPECT_FALSE(groupAmount(m_db, {}, march).has_value());
    // 31 February is not a date, so the period is invalid.
    EXPECT_FALSE(GroupPeriod::fromFields(QStringLiteral("31.02.2024"), QStringLiteral("01.03.2024")).valid);

    // Per extension, 101 has 10000 + 20000 = 30000 and 102 has 40000. 103's only call is before
    // the period, so it gets no entry.
    const QList<ExtensionAmount> all = extensionAmounts(m_db, group, march);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].extension, QStringLiteral("101"));
    EXPECT_EQ(all[0].amount.units(), 30000);
    EXPECT_EQ(all[1].amount.units(), 40000);
    const LineSelection line1 = LineSelection::parse(QStringLiteral("01"));
    const QList<ExtensionAmount> onLine = extensionAmounts(m_db, group, march, &line1);
    ASSERT_EQ(onLine.size(), 2);
    EXPECT_EQ(onLine[0].amount.units(), 10000);
    // An empty selection chooses no line, so nothing comes back, not every line.
    const LineSelection none = LineSelection::parse(QString());
    EXPECT_TRUE(extensionAmounts(m_db, group, march, &none).isEmpty());
}

// The call of 109, which is outside the group, is marked first. After the group print the three
// marks add up to 70000, so that earlier mark has been cleared.
TEST_F(GroupReportTest, printMarksOnlyTheGroupsCallsOfThePeriod)
{
    printmarks::mark(m_db, QStringLiteral("Log.Lokal = '109'"));
    EXPECT_EQ(PripremistampuGrupnogIzvestaja(m_db, group, march), 3);
    EXPECT_EQ(marked(), 3);
    EXPECT_EQ(m_markedAmount, 70000);

    EXPECT_EQ(PripremiStampuGrupnogPoLinijama(m_db, group, march, LineSelection::parse(QStringLiteral("02"))), 1);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(m_markedAmount, 20000);
    db::Statement note = m_db.prepare(QStringLiteral("SELECT Napomena FROM Vlasnik"));
    ASSERT_TRUE(note.next());
    EXPECT_EQ(note.text(0), QStringLiteral("0115550002"));

    // A group without extensions marks nothing.
    EXPECT_EQ(PripremistampuGrupnogIzvestaja(m_db, {}, march), 0);
    EXPECT_EQ(marked(), 0);
    // 109 has a booked call. "10" is only a prefix of booked extensions and has no call of its
    // own.
    EXPECT_TRUE(ExtensionHasCalls(m_db, QStringLiteral("109")));
    EXPECT_FALSE(ExtensionHasCalls(m_db, QStringLiteral("10")));
    EXPECT_EQ(groupTemplateName(true, true), QStringLiteral("LogGrupaLinijaDetail.rpt"));
    EXPECT_EQ(groupTemplateName(false, false), QStringLiteral("LogGrupa.rpt"));
    EXPECT_EQ(groupTemplateName(false, true, true), QStringLiteral("LogGrupaDetailBackup.rpt"));
}

TEST_F(GroupReportTest, theGroupReportCarriesNoNoteOfAnotherReport)
{
    // The outgoing report left its prefix filter as the note; the group's
    // totals hold every call, so its footer must not repeat that filter.
    m_db.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?"))
        .bind(1, QStringLiteral("Izdvojeni pozivi koji počinju sa: 00"))
        .run();
    // The group print still marks the same three calls; only the note must differ.
    EXPECT_EQ(PripremistampuGrupnogIzvestaja(m_db, group, march), 3);
    db::Statement note = m_db.prepare(QStringLiteral("SELECT Napomena FROM Vlasnik"));
    ASSERT_TRUE(note.next());
    EXPECT_TRUE(note.isNull(0) || note.text(0).isEmpty()) << note.text(0).toStdString();
}

} // namespace
} // namespace velmora::reports
