// The print marks over a real call database: every writer (outgoing and
// group report, shift, unpaid bills, room statement and earlier bill, room
// bill and chosen calls) leaves exactly its calls marked, the printed
// report reads those calls, and none of them rewrites the calls' old mark
// column; the upgrade carries the marks of the last print over.
#include "reportdb.h"

#include "core/desk/printmarks.h"
#include "core/desk/roombills.h"
#include "core/desk/roomstatement.h"
#include "core/desk/shifts.h"
#include "core/desk/unpaidbills.h"
#include "core/reports/groupreport.h"
#include "core/reports/outgoingreportquery.h"
#include "core/reports/reportdata.h"

#include <functional>

namespace velmora::reports {
namespace {

using test::ReportDbTest;

class PrintMarksTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // broj names the call; stampa is what an older program left in the
        // calls' own column, which no longer says anything.
        struct Row
        {
            const char *broj;
            const char *datum;
            const char *lokal;
            const char *soba;
            bool paid;
            const char *naplata;
            int smena; // 0: none
            int stampa;
        };
        const Row rows[] = {
            {"A", "2024-03-02 10:00:00", "101", "12", false, nullptr, 0, 0},
            {"B", "2024-03-05 11:00:00", "102", "12", true, "2024-03-06 12:00:00", 3, 1},
            {"C", "2024-03-20 09:30:00", "101", "14", false, nullptr, 0, -1},
            {"D", "2024-04-02 08:00:00", "103", "14", true, "2024-04-03 09:00:00", 3, 0},
            {"E", "2024-03-31 23:59:59", "104", "15", false, nullptr, 0, 0},
            {"F", "2024-03-15 16:45:00", "102", "12", true, "2024-03-06 12:00:00", 0, 0},
        };
        for (const Row &r : rows) {
            db::Statement q = m_db.prepare(
                QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, CO, Broj, Trajanje, Impuls, Cena, naplaceno, "
                               "naplata, smena, stampa) VALUES (?, ?, ?, '1', ?, '00:01:00', '1', ?, ?, ?, ?, ?)"));
            q.bind(1, QString::fromLatin1(r.datum))
                .bind(2, QString::fromLatin1(r.lokal))
                .bind(3, QString::fromLatin1(r.soba))
                .bind(4, QString::fromLatin1(r.broj))
                .bind(5, Money::fromUnits(10000))
                .bindBool(6, r.paid);
            if (r.naplata)
                q.bind(7, QString::fromLatin1(r.naplata));
            else
                q.bindNull(7);
            if (r.smena)
                q.bind(8, qint64(r.smena));
            else
                q.bindNull(8);
            q.bind(9, qint64(r.stampa)).run();
            m_ids.insert(QString::fromLatin1(r.broj), m_db.lastInsertId());
        }
    }

    QList<qint64> ids(const QString &names) const
    {
        QList<qint64> out;
        for (const QChar name : names)
            out << m_ids.value(QString(name), 987654321);
        return out;
    }

    // The calls the printed report shows, by name, in the order of their keys.
    QString printed()
    {
        ReportData data(m_db, ReportSource::Log);
        ReportSelection byKey;
        byKey.order = ReportOrder::Id;
        const QString error = data.load(byKey);
        EXPECT_EQ(error, QString());
        QString names;
        for (const ReportRow &row : data.content().rows) {
            names += row.value(QStringLiteral("broj"));
            EXPECT_EQ(row.value(QStringLiteral("stampa")), QStringLiteral("1")) << row.value(QStringLiteral("broj")).toStdString();
        }
        return names;
    }

    QString stampaColumn()
    {
        db::Statement q = m_db.prepare(QStringLiteral("SELECT Broj, stampa FROM Log ORDER BY ID"));
        QString out;
        while (q.next())
            out += q.text(0) + q.text(1) + u' ';
        return out;
    }

    QMap<QString, qint64> m_ids;
};

OutgoingReportFilter period(const char *from, const char *to)
{
    OutgoingReportFilter f;
    f.dateFrom = QString::fromLatin1(from);
    f.dateTo = QString::fromLatin1(to);
    return f;
}

TEST_F(PrintMarksTest, EveryWriterLeavesExactlyItsCallsMarked)
{
    const QDateTime paidAt(QDate(2024, 4, 10), QTime(10, 0));
    const GroupPeriod march = GroupPeriod::fromFields(QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
    struct Case
    {
        const char *writer;
        std::function<int()> mark;
        int returned;
        const char *marked; // in the order of the calls' keys
    };
    const QList<Case> cases = {
        {"outgoing report, a month",
         [&] { return OutgoingReportQuery(m_db, period("01.03.2024", "31.03.2024")).markForPrint(); }, 5, "ABCEF"},
        {"outgoing report, one extension",
         [&] {
             OutgoingReportFilter f = period("01.03.2024", "31.03.2024");
             f.extension = QStringLiteral("101");
             return OutgoingReportQuery(m_db, f).markForPrint();
         },
         2, "AC"},
        {"outgoing report, the same calls as the earlier print",
         [&] { return OutgoingReportQuery(m_db, period("31.03.2024", "05.04.2024")).markForPrint(); }, 2, "DE"},
        {"outgoing report, earlier marks whose first and last it does not keep",
         [&] {
             printmarks::clear(m_db);
             printmarks::markIds(m_db, ids("BCD"));
             OutgoingReportFilter f = period("01.03.2024", "31.03.2024");
             f.extension = QStringLiteral("101");
             return OutgoingReportQuery(m_db, f).markForPrint();
         },
         2, "AC"},
        {"outgoing report, a date that is no date",
         [&] { return OutgoingReportQuery(m_db, period("31.02.2024", "05.04.2024")).markForPrint(); }, 0, ""},
        {"group report",
         [&] {
             return PripremistampuGrupnogIzvestaja(m_db, {"101", "102"}, march);
         },
         4, "ABCF"},
        {"shift", [&] { return Shifts(m_db).markForPrint(3); }, 2, "BD"},
        {"unpaid bills", [&] { return UnpaidBills(m_db).markForPrint(); }, 3, "ACE"},
        {"room statement", [&] { return RoomStatement(m_db).markForStatement(ids("CAAX")); }, 2, "AC"},
        {"earlier bill", [&] { return RoomStatement(m_db).markPayment("12", "2024-03-06 12:00:00"); }, 2, "BF"},
        {"room bill", [&] { return RoomBills(m_db).pay("14", paidAt); }, 1, "C"},
        {"chosen calls of a room", [&] { return RoomBills(m_db).payCalls("12", ids("AB"), paidAt); }, 1, "A"},
        {"chosen calls", [&] { return RoomBills(m_db).payCalls(ids("ACX"), paidAt); }, 2, "AC"},
    };
    const QString column = stampaColumn();
    // A writer that rewrote the calls' old column would fail here.
    test::refuseWhen(m_db, QStringLiteral("mark_column_written"), QStringLiteral("UPDATE OF stampa"),
                     QStringLiteral("Log"), QString(), QStringLiteral("the calls were rewritten"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.writer);
        // Each writer starts from the same calls, D and E marked by an
        // earlier print; everything it writes is undone after it.
        db::Transaction undo(m_db);
        printmarks::clear(m_db);
        ASSERT_EQ(printmarks::markIds(m_db, ids("DE")), 2);
        EXPECT_EQ(c.mark(), c.returned);
        EXPECT_EQ(printed(), QString::fromLatin1(c.marked));
        EXPECT_EQ(printmarks::count(m_db), int(qstrlen(c.marked)));
    }
    EXPECT_EQ(stampaColumn(), column);
}

TEST_F(PrintMarksTest, ABillChargesTheCallsItMarks)
{
    EXPECT_EQ(RoomBills(m_db).pay("12", QDateTime(QDate(2024, 4, 10), QTime(10, 0))), 1);
    EXPECT_EQ(printed(), "A");
    db::Statement q = m_db.prepare(QStringLiteral("SELECT naplaceno, naplata FROM Log WHERE ID = ?"));
    q.bind(1, m_ids.value("A"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.truth(0));
    EXPECT_EQ(q.text(1), "2024-04-10 10:00:00");
    // A bill the printing refuses charges nothing and marks nothing.
    printmarks::clear(m_db);
    EXPECT_EQ(RoomBills(m_db).pay("14", QDateTime(QDate(2024, 4, 10), QTime(11, 0)), [] { return false; }), 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(UnpaidBills(m_db).markForPrint(), 2); // C and E still unpaid
}

// Another desk is reading the marks (its report being printed) while this
// one prints another period: the print neither waits for it nor leaves a
// mark of the earlier period.
TEST_F(PrintMarksTest, APrintOfAnotherPeriodWhileAnotherDeskReadsTheMarks)
{
    ASSERT_EQ(OutgoingReportQuery(m_db, period("01.03.2024", "31.03.2024")).markForPrint(), 5);
    db::Connection other;
    ASSERT_EQ(other.open(dbPath(), test::ReportKey), db::OpenError::None);
    // A reader, not a writer: it holds what it read until it ends.
    other.exec(QStringLiteral("BEGIN"));
    EXPECT_EQ(printmarks::count(other), 5);
    EXPECT_EQ(OutgoingReportQuery(m_db, period("01.04.2024", "30.04.2024")).markForPrint(), 1);
    EXPECT_EQ(printed(), "D");
    other.exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(printmarks::count(other), 1);
}

// A file of the earlier program: what the report engine read as marked
// (the column true) is marked after the upgrade, and the column's index goes.
TEST_F(PrintMarksTest, TheUpgradeCarriesTheLastPrintsMarksOver)
{
    m_db.exec(QStringLiteral("DROP TABLE LogStampa"));
    m_db.exec(QStringLiteral("CREATE INDEX Log_stampa ON Log (stampa) WHERE stampa <> 0"));
    m_db.setSchemaVersion(6);
    db::createSchema(m_db);
    EXPECT_EQ(m_db.schemaVersion(), db::SchemaVersion);
    EXPECT_EQ(printed(), "B"); // C's -1 was never printed
    EXPECT_FALSE(test::hasIndex(m_db, QStringLiteral("Log_stampa")));

    // Again: the marks made since stay as they are.
    printmarks::clear(m_db);
    printmarks::markIds(m_db, ids("DF"));
    m_db.setSchemaVersion(6);
    db::createSchema(m_db);
    EXPECT_EQ(printed(), "DF");
}

// A copy of earlier data made by an older program has no marks table: the
// first marking makes it.
TEST_F(PrintMarksTest, AnOlderCopyGetsItsMarksAtTheFirstPrint)
{
    if (m_db.engine() != db::Engine::SqlCipher)
        GTEST_SKIP() << "copies of earlier data are files";
    m_db.exec(QStringLiteral("DROP TABLE LogStampa"));
    m_db.setSchemaVersion(6);
    EXPECT_EQ(UnpaidBills(m_db).markForPrint(), 3);
    EXPECT_EQ(printed(), "ACE");
    EXPECT_EQ(OutgoingReportQuery(m_db, period("01.04.2024", "30.04.2024")).markForPrint(), 1);
    EXPECT_EQ(printed(), "D");
}

} // namespace
} // namespace velmora::reports
