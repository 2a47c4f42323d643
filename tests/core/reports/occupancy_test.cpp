// Occupancy of lines and extensions over a real encrypted database: which
// calls of a period count (overlapping ones each whole, one over the end
// edge whole, one begun before the period not at all), the rows of keys with
// incoming calls only, the line labels, the duration texts, and the rows
// staged for the printed report.
#include "core/reports/occupancy.h"

#include "reportdb.h"

namespace velmora::test {
namespace {

using reports::DurationText;
using reports::Occupancy;
using reports::OccupancyKind;
using reports::OccupancyModel;
using reports::OccupancyOptions;

struct Call
{
    const char *datum;
    const char *trajanje;
};

struct EdgeCase
{
    const char *name;
    QList<Call> calls; // outgoing calls on line "1"
    qint64 seconds;
    qint64 count;
};

class OccupancyTest : public ReportDbTest
{
protected:
    void addOutgoing(const QString &datum, const QString &co, const QString &lokal, const QString &trajanje)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, CO, Lokal, Trajanje) VALUES (?, ?, ?, ?)"))
            .bind(1, datum)
            .bind(2, co)
            .bind(3, lokal)
            .bind(4, trajanje)
            .run();
    }
    void addIncoming(const QString &datum, const QString &co, const QString &lokal, const QString &trajanje)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Incoming (Datum, CO, Lokal, Trajanje) VALUES (?, ?, ?, ?)"))
            .bind(1, datum)
            .bind(2, co)
            .bind(3, lokal)
            .bind(4, trajanje)
            .run();
    }
    Occupancy read(OccupancyKind kind, QDate from = QDate(2024, 3, 1), QDate to = QDate(2024, 3, 31))
    {
        OccupancyOptions o;
        o.kind = kind;
        o.from = from;
        o.to = to;
        return reports::readOccupancy(m_db, o);
    }
};

class OccupancyEdgeTest : public OccupancyTest, public ::testing::WithParamInterface<EdgeCase>
{
};

// Occupancy is the sum of the durations of the calls that start in the
// period, from 00:00:00 of the first day to the end of the last.
TEST_P(OccupancyEdgeTest, CountsTheCallsThatStartInThePeriod)
{
    for (const Call &c : GetParam().calls)
        addOutgoing(QString::fromLatin1(c.datum), QStringLiteral("1"), QStringLiteral("101"),
                    QString::fromLatin1(c.trajanje));
    const Occupancy o = read(OccupancyKind::Line);
    if (GetParam().count == 0) {
        EXPECT_TRUE(o.rows.isEmpty());
    } else {
        ASSERT_EQ(o.rows.size(), 1);
        EXPECT_EQ(o.rows[0].key, QStringLiteral("1"));
        EXPECT_EQ(o.rows[0].outSeconds, GetParam().seconds);
        EXPECT_EQ(o.rows[0].outCount, GetParam().count);
    }
    EXPECT_EQ(o.total.outSeconds, GetParam().seconds);
    EXPECT_EQ(o.total.outCount, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, OccupancyEdgeTest,
    ::testing::Values(
        // Two calls at the same time on one line each count whole.
        EdgeCase{"overlapping", {{"2024-03-10 10:00:00", "00:10'00"}, {"2024-03-10 10:05:00", "00:10'00"}}, 1200, 2},
        EdgeCase{"firstMoment", {{"2024-03-01 00:00:00", "00:00'30"}}, 30, 1},
        // The last minute of the last day counts (the old 23:59 end lost it),
        // and a call that runs past the end counts whole.
        EdgeCase{"overTheEndEdge", {{"2024-03-31 23:59:30", "01:00'00"}}, 3600, 1},
        // A call that began before the period does not count, even when it
        // runs into it; nor one that begins the day after.
        EdgeCase{"beganBefore", {{"2024-02-29 23:50:00", "00:30'00"}, {"2024-04-01 00:00:00", "00:01'00"}}, 0, 0},
        // An unreadable duration adds no time; the call still counts.
        EdgeCase{"unreadable", {{"2024-03-02 09:00:00", "xx"}, {"2024-03-02 09:01:00", "00:01'00"}}, 60, 2},
        EdgeCase{"twentyFiveHours",
                 {{"2024-03-03 00:00:00", "12:00'00"}, {"2024-03-04 00:00:00", "13:00'00"}},
                 25 * 3600,
                 2}),
    [](const ::testing::TestParamInfo<EdgeCase> &info) { return std::string(info.param.name); });

TEST_F(OccupancyTest, DurationAndCountTexts)
{
    const std::pair<qint64, const char *> durations[] = {{0, "00:00'00"},           {3725, "01:02'05"},
                                                         {86400, "1 Dan 00:00'00"}, {90000, "1 Dan 01:00'00"},
                                                         {90061, "1 Dan 01:01'01"}, {200000, "2 Dana 07:33'20"}};
    for (const auto &[seconds, text] : durations)
        EXPECT_EQ(DurationText(seconds), QString::fromLatin1(text)) << seconds;
    EXPECT_EQ(reports::CountText(0), QStringLiteral("0"));
    EXPECT_EQ(reports::CountText(999), QStringLiteral("999"));
    EXPECT_EQ(reports::CountText(1234567), QStringLiteral("1,234,567"));
}

TEST_F(OccupancyTest, ExtensionsWithIncomingCallsOnlyFollowTheOthers)
{
    addOutgoing(QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("1"), QStringLiteral("102"),
                QStringLiteral("00:02'00"));
    addOutgoing(QStringLiteral("2024-03-05 11:00:00"), QStringLiteral("2"), QStringLiteral("101"),
                QStringLiteral("00:01'00"));
    addIncoming(QStringLiteral("2024-03-05 12:00:00"), QStringLiteral("1"), QStringLiteral("101"),
                QStringLiteral("00:00'30"));
    addIncoming(QStringLiteral("2024-03-06 12:00:00"), QStringLiteral("2"), QStringLiteral("100"),
                QStringLiteral("00:03'00"));
    addIncoming(QStringLiteral("2024-03-06 13:00:00"), QStringLiteral("2"), QStringLiteral("100"),
                QStringLiteral("00:01'00"));

    const Occupancy o = read(OccupancyKind::Extension);
    ASSERT_EQ(o.rows.size(), 3);
    EXPECT_EQ(o.rows[0].key, QStringLiteral("101"));
    EXPECT_EQ(o.rows[1].key, QStringLiteral("102"));
    EXPECT_EQ(o.rows[2].key, QStringLiteral("100")); // incoming only: after the others
    const auto cell = [&](int row, int column) { return OccupancyModel::cellText(o.rows[row], row + 1, column); };
    EXPECT_EQ(cell(0, OccupancyModel::OutTime), QStringLiteral("00:01'00"));
    EXPECT_EQ(cell(0, OccupancyModel::InTime), QStringLiteral("00:00'30"));
    EXPECT_EQ(cell(0, OccupancyModel::InOutTime), QStringLiteral("00:01'30"));
    EXPECT_EQ(cell(1, OccupancyModel::InCount), QString());
    EXPECT_EQ(cell(2, OccupancyModel::Nr), QStringLiteral("3"));
    EXPECT_EQ(cell(2, OccupancyModel::OutTime), QString());
    EXPECT_EQ(cell(2, OccupancyModel::OutCount), QString());
    EXPECT_EQ(cell(2, OccupancyModel::InCount), QStringLiteral("2"));
    EXPECT_EQ(cell(2, OccupancyModel::InOutTime), cell(2, OccupancyModel::InTime));
    EXPECT_EQ(o.total.outSeconds, 180);
    EXPECT_EQ(o.total.inSeconds, 270);
    EXPECT_EQ(o.total.inCount, 3);

    // A period without calls: no rows, zero totals.
    const Occupancy none = read(OccupancyKind::Extension, QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_EQ(DurationText(none.total.seconds()), QStringLiteral("00:00'00"));
}

// One row per line, labelled with the line's own number where it has one;
// a line listed twice among the lines does not count its calls twice.
TEST_F(OccupancyTest, OneRowPerLineWithItsNumber)
{
    m_db.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj) VALUES ('1', '0115550001'), ('1', '0115550001'), "
                             "('2', '2')"));
    addOutgoing(QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("1"), QStringLiteral("101"),
                QStringLiteral("00:02'00"));
    addOutgoing(QStringLiteral("2024-03-05 10:30:00"), QStringLiteral("2"), QStringLiteral("101"),
                QStringLiteral("00:02'00"));
    addIncoming(QStringLiteral("2024-03-05 11:00:00"), QStringLiteral("1"), QStringLiteral("101"),
                QStringLiteral("00:00'30"));
    const Occupancy o = read(OccupancyKind::Line);
    ASSERT_EQ(o.rows.size(), 2);
    EXPECT_EQ(o.rows[0].label, QStringLiteral("1 (0115550001)"));
    EXPECT_EQ(o.rows[0].outCount, 1);
    EXPECT_EQ(o.rows[0].inSeconds, 30);
    EXPECT_EQ(o.rows[1].label, QStringLiteral("2"));
}

TEST_F(OccupancyTest, StagedRowsCarryPeriodAndTotals)
{
    for (int i = 0; i < 3; ++i)
        addOutgoing(QStringLiteral("2024-03-05 10:00:0%1").arg(i), QStringLiteral("1"), QStringLiteral("101"),
                    QStringLiteral("10:00'00"));
    addIncoming(QStringLiteral("2024-03-06 12:00:00"), QStringLiteral("1"), QStringLiteral("100"),
                QStringLiteral("00:03'00"));
    Occupancy o = read(OccupancyKind::Extension);
    // A count above the old 16-bit columns is staged whole.
    o.rows[0].outCount = 40000;
    addStampaRow(QStringLiteral("stale"), 1, 1);
    reports::StageOccupancy(m_db, o, QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));

    db::Statement q = m_db.prepare(QStringLiteral("SELECT Tekst1, BrojInt1, Tekst2, BrojInt2, Tekst3, Tekst5, Tekst4, "
                                                  "Tekst6, Tekst7, Tekst8 FROM TableStampa ORDER BY ID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("101"));
    EXPECT_EQ(q.integer(1), 40000);
    EXPECT_EQ(q.text(2), QStringLiteral("1 Dan 06:00'00"));
    EXPECT_EQ(q.integer(3), 0);
    EXPECT_EQ(q.text(4), QString());
    EXPECT_EQ(q.text(5), QStringLiteral("1 Dan 06:00'00"));
    EXPECT_EQ(q.text(6), QStringLiteral("Period:01.03.2024 - 31.03.2024"));
    EXPECT_EQ(q.text(7), QStringLiteral("1 Dan 06:00'00"));
    EXPECT_EQ(q.text(8), QStringLiteral("00:03'00"));
    EXPECT_EQ(q.text(9), QStringLiteral("1 Dan 06:03'00"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("100"));
    EXPECT_EQ(q.integer(3), 1);
    EXPECT_EQ(q.text(6), QStringLiteral("Period:01.03.2024 - 31.03.2024"));
    EXPECT_FALSE(q.next());
}

} // namespace
} // namespace velmora::test
