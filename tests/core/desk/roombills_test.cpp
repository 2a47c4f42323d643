// The room bills over a real encrypted call database: which rooms are
// offered (not a zero or negative sum, not a cabin), in order of their
// sum, the aligned list entries, a bill that marks paid exactly the room's
// unpaid calls and commits only once it was rendered, partial bills, and
// the statement of a room (every call that counts, marked all for print,
// moved to another room), and a room's earlier bills, each marked again
// with exactly its calls.
#include "dbtestsupport.h"

#include "core/desk/roombills.h"
#include "core/desk/roomstatement.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace velmora {
namespace {

// The calls marked for the printed report.
const QString Marked = QStringLiteral("Log.ID IN (SELECT ID FROM LogStampa)");

// Fixture over the encrypted test database, with helpers that insert calls into Log and dump Log
// so a test can compare its whole state before and after a bill.
class RoomBillsTest : public test::DatabaseFolderTest
{
protected:
    // Inserts one call on extension '201' for the given room, paid or unpaid; with marked it also
    // puts the new ID into LogStampa, the same set the Marked condition tests. The tests address
    // calls by ID 1, 2, … in the order they were inserted here.
    void call(const char *room, double price, bool paid = false, bool marked = false)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Lokal, Soba, Cena, naplaceno) VALUES ('201', ?, ?, ?)"))
            .bind(1, QString::fromLatin1(room))
            .bind(2, Money::fromDouble(price))
            .bindBool(3, paid)
            .run();
        if (marked)
            m_db.prepare(QStringLiteral("INSERT INTO LogStampa (ID) VALUES (?)")).bind(1, m_db.lastInsertId()).run();
    }
    // One line per Log row in ID order: room, price, paid flag, 0/1 for marked and the bill time,
    // or '-' when naplata is NULL; equal lists before and after prove a bill changed nothing.
    QStringList calls()
    {
        QStringList out;
        auto q = m_db.prepare(
            QStringLiteral("SELECT Soba, Cena, naplaceno, CASE WHEN %1 THEN 1 ELSE 0 END, naplata FROM Log ORDER BY ID")
                .arg(Marked));
        while (q.next())
            out << QStringLiteral("%1 %2 paid=%3 marked=%4 %5")
                       .arg(q.text(0), q.money(1).toString(), q.text(2), q.text(3),
                            q.isNull(4) ? QStringLiteral("-") : q.text(4));
        return out;
    }
};

// Room 12 sums 10.5 + 2.25 = 12.75; room 9 sums 5 − 7 = −2 and is left out like the zero room 3;
// room 40 has nothing unpaid. The expected list puts 7 (1234.50) before 12 (12.75), the larger sum
// first.
TEST_F(RoomBillsTest, OfferedRooms)
{
    call("12", 10.5);
    call("12", 2.25);
    call("7", 1234.5);
    call("3", 0); // zero: not offered
    call("9", 5);
    call("9", -7);        // negative: not offered
    call("1300", 40);     // a cabin's extension: not offered
    call("40", 99, true); // only paid calls
    RoomBills bills(m_db);
    const QList<BillEntry> expected = {{QStringLiteral("7"), Money::fromDouble(1234.5)},
                                       {QStringLiteral("12"), Money::fromDouble(12.75)}};
    // The argument lists the cabin extensions; 1300 is excluded because it is in that list, though
    // its sum is positive.
    EXPECT_EQ(bills.offered({QStringLiteral("1300"), QStringLiteral("1301")}), expected);
}

TEST_F(RoomBillsTest, EntriesAlignTheirAmounts)
{
    // 8 characters, the width of the widest amount in the cases, thousands separator included.
    const int amountWidth = QStringLiteral("1,234.50").size();
    const struct
    {
        BillEntry entry;
        const char *text;
    } cases[] = {
        {{QStringLiteral("7"), Money::fromDouble(1234.5)}, "7           1,234.50"},
        {{QStringLiteral("12"), Money::fromDouble(12.75)}, "12             12.75"},
        {{QStringLiteral("101A"), Money::fromDouble(0.5)}, "101A            0.50"},
    };
    for (const auto &c : cases) {
        // With a room width of 10 and two spaces, each entry is 20 characters long: "7" plus 11
        // spaces plus the 8-character amount, or "12" plus 13 spaces plus "12.75".
        const QString text = billEntryText(c.entry, 10, amountWidth);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(text.size(), 10 + amountWidth + 2);
        // The room read back from the first 10 characters must match the entry it came from, so a
        // chosen list line identifies its room.
        EXPECT_EQ(roomOfBillEntry(text, 10), c.entry.room);
    }
    // An empty line gives an empty room, not an error.
    EXPECT_EQ(roomOfBillEntry(QString(), 10), QString());
}

// Call 2 was paid earlier and carries an earlier report's mark; call 3 belongs to room 120, which
// shares the prefix "12".
TEST_F(RoomBillsTest, BillMarksPaidExactlyTheRoomsUnpaidCalls)
{
    call("12", 10.5);
    call("12", 4, true, true); // paid earlier, marked by an earlier report
    call("120", 3);            // another room that starts alike
    call("12", 2.25);
    call("1", 1);
    RoomBills bills(m_db);
    // Only IDs 1 and 4 are unpaid calls of room 12, so 2 are charged. In the dump, call 2 keeps
    // its paid flag but loses its mark: LogStampa ends up holding only this bill's calls.
    EXPECT_EQ(bills.pay(QStringLiteral("12"), QDateTime(QDate(2024, 3, 20), QTime(18, 5, 9))), 2);
    EXPECT_EQ(calls(), (QStringList{
                           "12 10.50 paid=1 marked=1 2024-03-20 18:05:09",
                           "12 4.00 paid=1 marked=0 -",
                           "120 3.00 paid=0 marked=0 -",
                           "12 2.25 paid=1 marked=1 2024-03-20 18:05:09",
                           "1 1.00 paid=0 marked=0 -",
                       }));
    // A second bill for the room finds nothing left to pay.
    EXPECT_EQ(bills.pay(QStringLiteral("12"), QDateTime(QDate(2024, 3, 21), QTime(9, 0))), 0);
    // After the bill only rooms 120 (3.00) and 1 (1.00) are offered, larger sum first.
    EXPECT_EQ(bills.offered({}), (QList<BillEntry>{{QStringLiteral("120"), Money::fromDouble(3)},
                                                   {QStringLiteral("1"), Money::fromDouble(1)}}));
}

// A render that returns false rolls the whole bill back, including the earlier mark of call 2.
TEST_F(RoomBillsTest, ABillThatCannotBeRenderedLeavesTheCallsUnpaid)
{
    call("12", 10.5);
    call("7", 1, true, true); // the rows of an earlier report
    RoomBills bills(m_db);
    const QStringList before = calls();
    int rendered = 0;
    // The render reads the marking of its own transaction.
    const auto failing = [&] {
        // Counts the renders, so the test can tell a refused bill that never rendered from one
        // whose render failed.
        ++rendered;
        // Inside the render only call 1 is both marked and paid: the earlier mark on call 2 has
        // already been removed within the open transaction.
        auto q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ") + Marked +
                              QStringLiteral(" AND naplaceno = 1"));
        EXPECT_TRUE(q.next());
        EXPECT_EQ(q.integer(0), 1);
        return false;
    };
    // The failed render makes pay report 0 calls charged.
    EXPECT_EQ(bills.pay(QStringLiteral("12"), QDateTime(QDate(2024, 3, 20), QTime(18, 0)), failing), 0);
    EXPECT_EQ(rendered, 1);
    // The rollback restores every row, the old mark of call 2 included.
    EXPECT_EQ(calls(), before);
    // The ID-list form of payCalls (no room given) rolls back the same way.
    EXPECT_EQ(bills.payCalls({1}, QDateTime(QDate(2024, 3, 20), QTime(18, 0)), failing), 0);
    EXPECT_EQ(calls(), before);
}

// A shown bill is rehearsed: rendered from the marked, charged calls and
// rolled back.  Its charge later goes through only with exactly the calls
// shown still unpaid.
TEST_F(RoomBillsTest, ARehearsedBillChargesNothingAndItsChargeNeedsTheSameCalls)
{
    // Calls 1 and 2 are room 12's unpaid calls; call 3 is paid and marked by an earlier report.
    call("12", 10.5);
    call("12", 2.25);
    call("7", 1, true, true);
    const QStringList before = calls();
    const QDateTime at(QDate(2024, 3, 20), QTime(18, 0));
    RoomBills shown(m_db);
    // In rehearsal a bill is marked and rendered inside its transaction, then rolled back, while
    // still reporting how many calls it covered.
    shown.setRehearsal(true);
    int rendered = 0;
    const auto render = [&] {
        ++rendered;
        auto q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ") + Marked +
                              QStringLiteral(" AND naplaceno = 1"));
        EXPECT_TRUE(q.next());
        // During a rehearsal both calls of room 12 are seen marked and paid, as in a real bill.
        EXPECT_EQ(q.integer(0), 2);
        return true;
    };
    // Both the ID-list and the whole-room rehearsals report 2 and render once each.
    EXPECT_EQ(shown.payCalls(QStringLiteral("12"), {1, 2}, at, render), 2);
    EXPECT_EQ(shown.pay(QStringLiteral("12"), at, render), 2);
    EXPECT_EQ(rendered, 2);
    // After two rehearsals the database is unchanged.
    EXPECT_EQ(calls(), before);

    RoomBills charge(m_db);
    // This charge goes through only if exactly 2 of the chosen calls are still unpaid, the number
    // the shown bill had.
    charge.setExpectedCalls(2);
    // Paying call 2 directly stands for a desk that charged it in between.
    m_db.exec(QStringLiteral("UPDATE Log SET naplaceno = 1 WHERE ID = 2")); // another desk
    // Only 1 of the 2 calls is still unpaid, so nothing is charged and call 1 stays as it was.
    EXPECT_EQ(charge.payCalls(QStringLiteral("12"), {1, 2}, at), 0);
    EXPECT_EQ(calls().first(), before.first());
    m_db.exec(QStringLiteral("UPDATE Log SET naplaceno = 0 WHERE ID = 2"));
    // With call 2 unpaid again the count matches and both are charged; call 3 keeps its paid flag
    // but loses its earlier mark.
    EXPECT_EQ(charge.payCalls(QStringLiteral("12"), {1, 2}, at), 2);
    EXPECT_EQ(calls(), (QStringList{"12 10.50 paid=1 marked=1 2024-03-20 18:00:00",
                                    "12 2.25 paid=1 marked=1 2024-03-20 18:00:00", "7 1.00 paid=1 marked=0 -"}));
}

// Both connections open the same database file with the same key.
TEST_F(RoomBillsTest, TwoDesksCannotCollectTheSameCall)
{
    call("12", 10.5);
    call("12", 2);
    // A second connection to the same file stands for another desk.
    db::Connection other;
    ASSERT_EQ(other.open(dbLocation(), QStringLiteral("k")), db::OpenError::None);
    const QDateTime at(QDate(2024, 3, 20), QTime(18, 0));
    int secondRendered = 0;
    // The first desk charges both calls of room 12 and commits.
    EXPECT_EQ(RoomBills(m_db).pay(QStringLiteral("12"), at, [] { return true; }), 2);
    // The second desk chose the room before the first bill went out.
    EXPECT_EQ(RoomBills(other).pay(QStringLiteral("12"), at, [&] { return ++secondRendered > 0; }), 0);
    EXPECT_EQ(RoomBills(other).payCalls({1, 2}, at, [&] { return ++secondRendered > 0; }), 0);
    // Neither refused bill called its render.
    EXPECT_EQ(secondRendered, 0);
}

// Two desks (two processes, each with its own connection) bill the same
// room at the same moment: every call is charged by exactly one of them.
TEST_F(RoomBillsTest, TwoDesksBillingAtOnceChargeEachCallOnce)
{
    // 120 unpaid calls of room 12, inserted in one transaction.
    constexpr int Calls = 120;
    {
        db::Transaction t(m_db);
        for (int i = 0; i < Calls; ++i)
            call("12", 1.25);
        t.commit();
    }
    const QString where = dbLocation();
    // The start pipe holds both children until the parent releases them together; the results pipe
    // carries each child's count back as an int.
    int start[2];
    int results[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(results), 0);
    pid_t desks[2];
    for (pid_t &desk : desks) {
        // After fork each child opens a connection of its own; only the pipes are shared with the
        // parent.
        desk = ::fork();
        ASSERT_GE(desk, 0);
        if (desk == 0) {
            // The desk: its own connection, waits for the start, bills, reports.
            char go = 0;
            db::Connection conn;
            // A 20-second busy timeout lets a desk wait for the other's lock rather than fail at
            // once.
            conn.setBusyTimeout(20000);
            // -1 reports that the open or the start signal failed, -2 that the bill threw.
            int paid = -1;
            if (conn.open(where, QStringLiteral("k")) == db::OpenError::None && ::read(start[0], &go, 1) == 1) {
                try {
                    paid = RoomBills(conn).pay(QStringLiteral("12"), QDateTime(QDate(2024, 3, 20), QTime(18, 0)), [] {
                        ::usleep(150000); // printing the bill, while the other desk asks
                        return true;
                    });
                } catch (...) {
                    paid = -2;
                }
            }
            conn.close();
            // _exit ends the child without running the parent's exit handlers or the test
            // framework's teardown in the forked copy.
            const bool written = ::write(results[1], &paid, sizeof paid) == sizeof paid;
            ::_exit(written ? 0 : 1);
        }
    }
    // One byte per child releases both desks at the same moment.
    const char go[2] = {1, 1};
    ASSERT_EQ(::write(start[1], go, 2), 2);
    int total = 0;
    QList<int> counts;
    for (pid_t desk : desks) {
        int status = 0;
        ASSERT_EQ(::waitpid(desk, &status, 0), desk);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        int paid = 0;
        // The results arrive in whichever order the children wrote them, so the counts are sorted
        // before being compared.
        ASSERT_EQ(::read(results[0], &paid, sizeof paid), ssize_t(sizeof paid));
        counts << paid;
        total += paid;
    }
    for (int fd : {start[0], start[1], results[0], results[1]})
        ::close(fd);
    std::sort(counts.begin(), counts.end());
    // One desk charges all 120 calls and the other none: a room's bill is never split between
    // desks.
    EXPECT_EQ(counts, (QList<int>{0, Calls}));
    EXPECT_EQ(total, Calls);
    // Every call of room 12 ends up paid exactly once.
    auto q = m_db.prepare(QStringLiteral("SELECT count(*), sum(naplaceno) FROM Log WHERE Soba = '12'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), Calls);
    EXPECT_EQ(q.integer(1), Calls);
}

TEST_F(RoomBillsTest, PartialBillPaysTheChosenCallsStillUnpaid)
{
    call("12", 10.5);
    call("12", 4, true); // paid meanwhile at another desk
    call("12", 2.25);
    // Of the chosen IDs 2 and 3, call 2 is already paid, so only call 3 is charged and marked;
    // call 1, not chosen, stays unpaid.
    EXPECT_EQ(RoomBills(m_db).payCalls({2, 3}, QDateTime(QDate(2024, 3, 20), QTime(18, 0))), 1);
    EXPECT_EQ(calls(), (QStringList{
                           "12 10.50 paid=0 marked=0 -",
                           "12 4.00 paid=1 marked=0 -",
                           "12 2.25 paid=1 marked=1 2024-03-20 18:00:00",
                       }));
}

TEST_F(RoomBillsTest, TheQuestionShowsWhatIsCharged)
{
    call("12", 10.5);
    call("12", 4, true);
    call("120", 3);
    call("12", 2.25);
    RoomBills bills(m_db);
    const PendingBill pending = bills.pending(QStringLiteral("12"));
    // The question covers calls 1 and 4: 10.50 + 2.25 = 12.75; call 2 is paid and call 3 is room
    // 120.
    EXPECT_EQ(pending.ids, (QList<qint64>{1, 4}));
    EXPECT_EQ(pending.total, Money::fromDouble(12.75));
    EXPECT_EQ(billQuestion(QStringLiteral("12"), pending.total),
              QStringLiteral("Soba broj 12\r\nZa naplatu: 12.75\r\n\r\nDa li želite da naplatite ovaj račun?"));
    // A call booked after the question waits for the next bill.
    call("12", 7);
    // Paying the IDs the question showed charges those 2 calls only; call 5, booked later, stays
    // for the next bill.
    EXPECT_EQ(bills.payCalls(pending.ids, QDateTime(QDate(2024, 3, 20), QTime(18, 0)), [] { return true; }), 2);
    EXPECT_EQ(bills.pending(QStringLiteral("12")).ids, (QList<qint64>{5}));
    // "1_" is compared as text, not as a LIKE pattern, so it matches neither room 1… nor 12.
    EXPECT_EQ(bills.pending(QStringLiteral("1_")).ids, QList<qint64>());
}

// Adds calls with a date, line code and dialed number, and registered lines, for the statement
// tests.
class RoomStatementTest : public RoomBillsTest
{
protected:
    // Like call(), but also fills Datum, the line code CO and a fixed dialed number.
    void callOnLine(const char *room, const char *line, const char *date, double price, bool paid = false)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, CO, Broj, Cena, naplaceno) "
                                    "VALUES (?, '201', ?, ?, '011123', ?, ?)"))
            .bind(1, QString::fromLatin1(date))
            .bind(2, QString::fromLatin1(room))
            .bind(3, QString::fromLatin1(line))
            .bind(4, Money::fromDouble(price))
            .bindBool(5, paid)
            .run();
    }
    void line(const char *code, const char *number)
    {
        // Registers a line code with its number in Direktne; the statement shows that number
        // beside each call on the line.
        m_db.prepare(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES (?, ?, 1)"))
            .bind(1, QString::fromLatin1(code))
            .bind(2, QString::fromLatin1(number))
            .run();
    }
    // Number of Log rows in LogStampa, or -1 if the count query returns no row.
    qint64 marked()
    {
        auto q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ") + Marked);
        return q.next() ? q.integer(0) : -1;
    }
};

TEST_F(RoomStatementTest, ListsEveryCallThatCountsInTheTotal)
{
    line("01", "011555000");
    line("02", "011555001");
    line("02", "011555001"); // registered twice: the call is still listed once
    callOnLine("12", "02", "2024-03-20 10:00:00", 1);
    callOnLine("12", "09", "2024-03-19 10:00:00", 2.5); // line not registered
    callOnLine("12", "01", "2024-03-21 10:00:00", 3);
    callOnLine("12", "01", "2024-03-18 10:00:00", 100, true);
    callOnLine("120", "01", "2024-03-18 10:00:00", 7);
    callOnLine("%", "01", "2024-03-18 10:00:00", 9);
    RoomStatement statement(m_db);
    const QList<StatementCall> listed = statement.unpaidCalls(QStringLiteral("12"));
    QStringList shown;
    Money sum;
    for (const StatementCall &c : listed) {
        shown << c.date.toString(QStringLiteral("dd HH")) + u' ' + c.line + u' ' + c.lineNumber;
        sum += c.price;
    }
    EXPECT_EQ(shown, (QStringList{"19 10 09 ", "20 10 02 011555001", "21 10 01 011555000"}));
    // The total agrees with the listed calls: 2.5 + 1 + 3 = 6.5.
    EXPECT_EQ(statement.unpaidTotal(QStringLiteral("12")), sum);
    EXPECT_EQ(sum, Money::fromDouble(6.5));
    // A room is compared, never matched as a pattern.
    EXPECT_EQ(statement.unpaidTotal(QStringLiteral("%")), Money::fromDouble(9));
    // "1_" matches no room, though as a pattern it would match 12.
    EXPECT_EQ(statement.unpaidCalls(QStringLiteral("1_")).size(), 0);
    // Rooms with unpaid calls come back sorted as text, "%" first.
    EXPECT_EQ(statement.roomsWithUnpaidCalls(), (QStringList{"%", "12", "120"}));
}

TEST_F(RoomStatementTest, StatementOfAThousandCallsMarksThemAll)
{
    {
        db::Transaction tx(m_db);
        for (int i = 0; i < 1000; ++i)
            callOnLine("12", "01", "2024-03-20 10:00:00", 0.1);
        callOnLine("7", "01", "2024-03-20 10:00:00", 1);
        tx.commit();
    }
    // An earlier report's rows.
    m_db.exec(QStringLiteral("INSERT INTO LogStampa (ID) SELECT ID FROM Log WHERE Soba = '7'"));
    RoomStatement statement(m_db);
    const QList<StatementCall> listed = statement.unpaidCalls(QStringLiteral("12"));
    ASSERT_EQ(listed.size(), 1000);
    QList<qint64> ids;
    for (const StatementCall &c : listed)
        ids << c.id;
    // All 1000 listed IDs are marked, and the count returned matches.
    EXPECT_EQ(statement.markForStatement(ids), 1000);
    EXPECT_EQ(marked(), 1000);
    auto q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ") + Marked +
                          QStringLiteral(" AND Soba = '12' AND naplaceno = 0"));
    ASSERT_TRUE(q.next());
    // Marking for the statement leaves every call unpaid.
    EXPECT_EQ(q.integer(0), 1000); // marked for print, still unpaid
}

TEST_F(RoomStatementTest, MoveBooksTheListedCallsOnTheTarget)
{
    callOnLine("12", "01", "2024-03-20 10:00:00", 1);
    callOnLine("12", "01", "2024-03-20 11:00:00", 2);
    callOnLine("12", "01", "2024-03-20 12:00:00", 4);
    RoomStatement statement(m_db);
    // Calls 1 and 3 (1 + 4 = 5) move to room 15; call 2 (2) stays with room 12.
    EXPECT_EQ(statement.move({1, 3}, QStringLiteral("15")), 2);
    EXPECT_EQ(statement.unpaidTotal(QStringLiteral("15")), Money::fromDouble(5));
    EXPECT_EQ(statement.unpaidTotal(QStringLiteral("12")), Money::fromDouble(2));
    // rooms() lists both rooms after the move.
    EXPECT_EQ(statement.rooms(), (QStringList{"12", "15"}));
}

TEST_F(RoomStatementTest, EarlierBillsAreMarkedAgainWithExactlyTheirCalls)
{
    callOnLine("12", "01", "2024-03-18 10:00:00", 1);
    callOnLine("12", "01", "2024-03-18 11:00:00", 2);
    callOnLine("12", "01", "2024-03-19 10:00:00", 4);
    callOnLine("12", "01", "2024-03-20 10:00:00", 8);        // stays unpaid
    callOnLine("120", "01", "2024-03-18 10:00:00", 16);      // another room, billed at the same moment
    callOnLine("12", "01", "2024-03-18 12:00:00", 32, true); // paid without a time (older data)
    RoomBills bills(m_db);
    const QDateTime first(QDate(2024, 3, 18), QTime(20, 0, 1));
    const QDateTime second(QDate(2024, 3, 19), QTime(21, 30));
    // The first bill pays calls 1 and 2 (1 + 2 = 3); room 120's call 5 is paid at the same moment
    // but belongs to another room.
    ASSERT_EQ(bills.payCalls({1, 2}, first), 2);
    ASSERT_EQ(bills.payCalls({5}, first), 1);
    // The second bill pays call 3 alone (4); call 4 stays unpaid.
    ASSERT_EQ(bills.payCalls({3}, second), 1);
    // A cabin's charge is not a bill of the room.
    m_db.exec(QStringLiteral("INSERT INTO Log (Lokal, Soba, Cena, naplaceno, naplata, Govornica) "
                             "VALUES ('1300', '12', 64, 1, '2024-03-19 00:00:00', 1)"));

    RoomStatement statement(m_db);
    // Call 6 has no bill time and the row inserted above is a cabin's charge, so neither appears;
    // only the two bills of room 12 remain.
    const QList<RoomPayment> payments = statement.payments(QStringLiteral("12"));
    ASSERT_EQ(payments.size(), 2);
    // Newest bill first, each with its time as text, as a date-time, its call count and total.
    EXPECT_EQ(payments[0], (RoomPayment{QStringLiteral("2024-03-19 21:30:00"), second, 1, Money::fromDouble(4)}));
    EXPECT_EQ(payments[1], (RoomPayment{QStringLiteral("2024-03-18 20:00:01"), first, 2, Money::fromDouble(3)}));
    // The list line shows date and time, the call count in brackets and the total.
    EXPECT_EQ(paymentEntryText(payments[1]), QStringLiteral("18.03.2024 20:00:01  (2)  3.00"));
    EXPECT_TRUE(statement.payments(QStringLiteral("1_")).isEmpty());

    // An earlier report's rows.
    m_db.exec(QStringLiteral("INSERT INTO LogStampa (ID) SELECT ID FROM Log WHERE Soba = '120'"));
    QStringList seen;
    const auto render = [&] {
        auto q = m_db.prepare(QStringLiteral("SELECT Cena FROM Log WHERE ") + Marked + QStringLiteral(" ORDER BY ID"));
        while (q.next())
            seen << q.money(0).toString();
    };
    // Reprinting the first bill marks exactly its 2 calls and calls the render once, which sees
    // only 1.00 and 2.00.
    EXPECT_EQ(statement.markPayment(QStringLiteral("12"), payments[1].paidAt, render), 2);
    EXPECT_EQ(seen, (QStringList{"1.00", "2.00"}));
    // Room 120's earlier mark is gone: only the bill's 2 calls are marked.
    EXPECT_EQ(marked(), 2);
    // Printing again pays nothing and unpays nothing.
    EXPECT_EQ(statement.unpaidTotal(QStringLiteral("12")), Money::fromDouble(8));
    EXPECT_EQ(statement.payments(QStringLiteral("12")), payments);

    seen.clear();
    // A time at which the room had no bill marks nothing and never renders.
    EXPECT_EQ(statement.markPayment(QStringLiteral("12"), QStringLiteral("2024-01-01 00:00:00"), render), 0);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(RoomStatementTest, TwoBillsOfARoomInOneSecondStayTwoBills)
{
    callOnLine("12", "01", "2024-03-18 10:00:00", 1);
    callOnLine("12", "01", "2024-03-18 11:00:00", 2);
    callOnLine("7", "01", "2024-03-18 11:00:00", 4);
    callOnLine("12", "01", "2024-03-18 12:00:00", 8);
    RoomBills bills(m_db);
    // The bill time carries 250 ms, but bills are told apart by the whole second.
    const QDateTime at(QDate(2024, 3, 18), QTime(20, 0, 1, 250));
    EXPECT_EQ(bills.payCalls(QStringLiteral("12"), {1}, at), 1);
    // A call that is no longer the room's (moved meanwhile) is not on its bill.
    EXPECT_EQ(bills.payCalls(QStringLiteral("12"), {2, 3}, at), 1);
    // Room 7 can still charge call 3, since room 12's bill skipped it.
    EXPECT_EQ(bills.payCalls(QStringLiteral("7"), {3}, at), 1);
    const QList<RoomPayment> payments = RoomStatement(m_db).payments(QStringLiteral("12"));
    ASSERT_EQ(payments.size(), 2);
    // The second bill of room 12 within the same second is stored one second later, 20:00:02, so
    // the two bills stay apart: 2 and 1.
    EXPECT_EQ(payments[0].paidAt, QStringLiteral("2024-03-18 20:00:02"));
    EXPECT_EQ(payments[0].total, Money::fromDouble(2));
    EXPECT_EQ(payments[1].paidAt, QStringLiteral("2024-03-18 20:00:01"));
    EXPECT_EQ(payments[1].total, Money::fromDouble(1));
    // Another room's bill keeps the second it was paid in.
    EXPECT_EQ(RoomStatement(m_db).payments(QStringLiteral("7")).value(0).paidAt, QStringLiteral("2024-03-18 20:00:01"));
}

} // namespace
} // namespace velmora
