// The call store over a real call database (the encrypted file, and the
// PostgreSQL server in the "pg." run): calls read back with their line's
// number, the filter, charging a room's calls (all, chosen, chosen of the
// room), moving calls in slices larger than one statement takes, the
// billing link's claims and copies, cabins and shifts, and deleting a
// period without touching its last day.
#include "dbtestsupport.h"

#include "core/records/calllog.h"

#include <functional>
#include <optional>

namespace velmora {
namespace {

// One call row as the tests insert it; the fields after price have defaults, so a brace list can
// stop after the price and still give an unpaid, non-cabin call on line "01", extension "201",
// with "3" pulses.
struct Call
{
    const char *date;
    const char *room;
    double price;
    std::optional<bool> paid = false; // nothing: a NULL the oldest files hold
    bool cabin = false;
    const char *line = "01";
    const char *extension = "201";
    const char *pulses = "3";
};

class CallLogTest : public test::DatabaseFolderTest
{
protected:
    // Inserts one Log row and returns its key from lastInsertId. The dialled number '0111234', the
    // duration '00:01:05', an empty Transfer and ZapisPoslat 0 are the same for every call, so the
    // tests only vary what Call carries.
    qint64 add(const Call &c)
    {
        auto q = m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Soba, Cena, naplaceno, Govornica, CO, Lokal, "
                                             "Impuls, Broj, Trajanje, Transfer, ZapisPoslat) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '0111234', '00:01:05', '', 0)"));
        q.bind(1, QString::fromLatin1(c.date))
            .bind(2, QString::fromLatin1(c.room))
            .bind(3, Money::fromDouble(c.price));
        // An empty optional writes SQL NULL rather than false, so a test can tell a call that was
        // never marked apart from an unpaid one.
        if (c.paid)
            q.bindBool(4, *c.paid);
        else
            q.bindNull(4);
        q.bindBool(5, c.cabin)
            .bind(6, QString::fromLatin1(c.line))
            .bind(7, QString::fromLatin1(c.extension))
            .bind(8, QString::fromLatin1(c.pulses));
        q.run();
        return m_db.lastInsertId();
    }
    // Registers a line code with its number in Direktne; the pricing columns are zero because only
    // the code-to-number lookup is tested.
    void line(const char *code, const char *number)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start, Tarifiranje, Seconds_Ignore) "
                                    "VALUES (?, ?, 0, 0, 0, 0)"))
            .bind(1, QString::fromLatin1(code))
            .bind(2, QString::fromLatin1(number))
            .run();
    }
    // "room paid naplata" of every call, in key order.
    QStringList state()
    {
        QStringList out;
        auto q = m_db.prepare(QStringLiteral("SELECT Soba, naplaceno, naplata FROM Log ORDER BY ID"));
        // NULL cells print as "-" so that a missing payment time differs from an empty one;
        // naplaceno prints as the database text, which the tests expect as 1 or 0.
        while (q.next())
            out << QStringLiteral("%1 %2 %3").arg(q.text(0), q.isNull(1) ? QStringLiteral("-") : q.text(1),
                                                  q.isNull(2) ? QStringLiteral("-") : q.text(2));
        return out;
    }
};

TEST_F(CallLogTest, ReadsCallsBackWithTheirLine)
{
    line("01", "011555");
    line("02", "011666");
    line("02", "011444"); // a line registered twice is listed once, by its lowest number
    // This call is added first, so it gets the lower key but the later date; the checks below find
    // it second, so the listing is ordered by date, not by key.
    const qint64 late = add({"2026-03-02 10:00:00", "12", 2.5, false, false, "02"});
    const qint64 early = add({"2026-03-01 09:30:00", "12", 1.25, false, false, "07"}); // line not registered
    add({"2026-03-01 08:00:00", "12", 9, true});                                        // paid: not listed
    add({"2026-03-01 08:00:00", "14", 4});                                              // another room
    CallLog log(m_db);
    const QList<BookedCall> calls = log.unpaidCalls(QStringLiteral("12"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].id, early);
    EXPECT_EQ(calls[0].date, QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
    // Line "07" has no row in Direktne, so its number comes back empty while the line code itself
    // is kept.
    EXPECT_EQ(calls[0].lineNumber, QString());
    EXPECT_EQ(calls[0].line, QStringLiteral("07"));
    EXPECT_EQ(calls[1].id, late);
    EXPECT_EQ(calls[1].lineNumber, QStringLiteral("011444"));
    EXPECT_EQ(calls[1].extension, QStringLiteral("201"));
    EXPECT_EQ(calls[1].room, QStringLiteral("12"));
    EXPECT_EQ(calls[1].dialled, QStringLiteral("0111234"));
    EXPECT_EQ(calls[1].pulses, QStringLiteral("3"));
    EXPECT_EQ(calls[1].duration, QStringLiteral("00:01:05"));
    EXPECT_EQ(calls[1].price, Money::fromDouble(2.5));
    // A single call read by its key must equal the same call as the room's listing returns it.
    const std::optional<BookedCall> one = log.call(late);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(*one, calls[1]);
    EXPECT_FALSE(log.call(late + 100).has_value());
    // Four rows went into an empty table, so with consecutive keys the highest is late + 3; lastId
    // counts the paid call and the other room too.
    EXPECT_EQ(log.lastId(), late + 3);
}

TEST_F(CallLogTest, FilterNarrowsCountSumAndRooms)
{
    // Rows: room 12 at 1 (unpaid) and 2 (paid) on March 1, the cabin call of room 14 at 4 on March
    // 2, and room 7 at 8 (paid) on February 28; 1 + 2 + 4 + 8 = 15.
    add({"2026-03-01 00:00:00", "12", 1});
    add({"2026-03-01 23:59:59", "12", 2, true});
    add({"2026-03-02 00:00:00", "14", 4, false, true, "02", "300"});
    add({"2026-02-28 12:00:00", "7", 8, true, false, "02"});
    const QDateTime march1(QDate(2026, 3, 1), QTime(0, 0));
    using Set = std::function<void(CallFilter &)>;
    // Each case sets some filter fields, then gives the expected count, sum and room list. Rooms
    // sort as text, so "7" comes after "14".
    const struct
    {
        const char *name;
        Set set;
        qint64 count;
        std::optional<double> total;
        QStringList rooms;
    } cases[] = {
        {"all", [](CallFilter &) {}, 4, 15, {"12", "14", "7"}},
        {"one day",
         [&](CallFilter &f) {
             f.from = march1;
             // until is exclusive: the call at 2026-03-02 00:00:00 falls outside, which leaves 1 +
             // 2 = 3.
             f.until = march1.addDays(1);
         },
         2, 3, {"12"}},
        {"from the day on", [&](CallFilter &f) { f.from = march1; }, 3, 7, {"12", "14"}},
        {"line", [](CallFilter &f) { f.line = QStringLiteral("02"); }, 2, 12, {"14", "7"}},
        {"extension", [](CallFilter &f) { f.extension = QStringLiteral("300"); }, 1, 4, {"14"}},
        {"room", [](CallFilter &f) { f.room = QStringLiteral("12"); }, 2, 3, {"12"}},
        {"unpaid", [](CallFilter &f) { f.paid = false; }, 2, 5, {"12", "14"}},
        {"cabin", [](CallFilter &f) { f.cabin = true; }, 1, 4, {"14"}},
        {"nothing", [](CallFilter &f) { f.room = QStringLiteral("99"); }, 0, std::nullopt, {}},
    };
    CallLog log(m_db);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CallFilter filter;
        c.set(filter);
        EXPECT_EQ(log.count(filter), c.count);
        const std::optional<Money> total = log.total(filter);
        // When no call matches, the sum is an empty optional rather than zero, as the "nothing"
        // case shows.
        ASSERT_EQ(total.has_value(), c.total.has_value());
        if (total) {
            EXPECT_EQ(*total, Money::fromDouble(*c.total));
        }
        EXPECT_EQ(log.rooms(filter), c.rooms);
    }
    // The unpaid calls are room 12 at 1 and room 14 at 4.
    CallFilter unpaid;
    unpaid.paid = false;
    const QList<RoomAmount> byRoom = {{QStringLiteral("12"), Money::fromDouble(1)},
                                      {QStringLiteral("14"), Money::fromDouble(4)}};
    EXPECT_EQ(log.roomTotals(unpaid, CallLog::RoomOrder::Room), byRoom);
    const QList<RoomAmount> bySum = {byRoom[1], byRoom[0]};
    // Ordered by sum, room 14 (4) comes before room 12 (1).
    EXPECT_EQ(log.roomTotals(unpaid, CallLog::RoomOrder::TotalDescending), bySum);
}

TEST_F(CallLogTest, MarksPaidOnlyUnpaidCalls)
{
    const QDateTime at(QDate(2026, 3, 5), QTime(11, 0, 7));
    const QString paidAt = QStringLiteral("2026-03-05 11:00:07");
    const QString earlier = QStringLiteral("2026-03-01 10:00:00");
    // Each case pays a different way and lists the affected count, the state() lines and how many
    // room-12 calls then carry the payment time.
    const struct
    {
        const char *name;
        std::function<int(CallLog &, const QList<qint64> &)> pay;
        int paid;
        QStringList after;
        qint64 paidAtOfRoom;
    } cases[] = {
        {"the room", [&](CallLog &l, const QList<qint64> &) { return l.markPaid(QStringLiteral("12"), at); }, 2,
         {"12 1 " + paidAt, "12 1 " + paidAt, "12 1 " + earlier, "14 0 -"}, 2},
        {"chosen calls", [&](CallLog &l, const QList<qint64> &ids) { return l.markPaid({ids[0], ids[2], ids[3]}, at); },
         2, {"12 1 " + paidAt, "12 0 -", "12 1 " + earlier, "14 1 " + paidAt}, 1},
        {"chosen calls of the room",
         [&](CallLog &l, const QList<qint64> &ids) {
             // The room limits the chosen ids to room 12, so call 3 of room 14 stays unpaid and
             // only call 0 is counted.
             return l.markPaid({ids[0], ids[2], ids[3]}, at, QStringLiteral("12"));
         },
         1, {"12 1 " + paidAt, "12 0 -", "12 1 " + earlier, "14 0 -"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, so the keys and state lines are rebuilt the same
        // way every time.
        m_db.exec(QStringLiteral("DELETE FROM Log"));
        QList<qint64> ids;
        ids << add({"2026-03-01 08:00:00", "12", 1}) << add({"2026-03-01 09:00:00", "12", 2});
        ids << add({"2026-03-01 09:30:00", "12", 4, true});
        // The already paid call gets its own earlier payment time, so any overwrite would show in
        // state().
        m_db.prepare(QStringLiteral("UPDATE Log SET naplata = ? WHERE ID = ?")).bind(1, earlier).bind(2, ids[2]).run();
        ids << add({"2026-03-01 10:00:00", "14", 8});
        CallLog log(m_db);
        EXPECT_EQ(c.pay(log, ids), c.paid);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(log.countPaidAt(QStringLiteral("12"), at), c.paidAtOfRoom);
    }
}

TEST_F(CallLogTest, PaymentsAndMovesInSlices)
{
    // More calls than one statement takes: every slice is moved.
    QList<qint64> ids;
    {
        // All 1203 inserts are committed together, in one transaction.
        db::Transaction tx(m_db);
        for (int i = 0; i < 1203; ++i)
            ids << add({"2026-03-01 08:00:00", "12", 0.5});
        tx.commit();
    }
    CallLog log(m_db);
    // Moving 1201 calls exercises the slicing; the count must cover every slice.
    EXPECT_EQ(log.moveToRoom(ids.mid(0, 1201), QStringLiteral("15")), 1201);
    EXPECT_EQ(log.unpaidCalls(QStringLiteral("15")).size(), 1201);
    Money total;
    // The two calls left in room 12 come back in key order with their sum: 2 × 0.5 = 1.
    EXPECT_EQ(log.unpaidIds(QStringLiteral("12"), &total), ids.mid(1201));
    EXPECT_EQ(total, Money::fromDouble(1));
    const QDateTime at(QDate(2026, 3, 6), QTime(9, 0));
    // Paying all 1203 keys spans both rooms and again several slices.
    EXPECT_EQ(log.markPaid(ids, at), 1203);
    // Charged at a cabin at the same moment: no bill of the room.
    const qint64 atCabin = add({"2026-03-01 08:00:00", "15", 3, true, true});
    m_db.prepare(QStringLiteral("UPDATE Log SET naplata = ? WHERE ID = ?")).bind(1, at).bind(2, atCabin).run();
    const QList<PaymentGroup> payments = log.payments(QStringLiteral("15"));
    // The cabin call shares the payment time but is not counted: the single group holds the 1201
    // moved calls, 1201 × 0.5 = 600.5.
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].paidAt, QStringLiteral("2026-03-06 09:00:00"));
    EXPECT_EQ(payments[0].time, at);
    EXPECT_EQ(payments[0].calls, 1201);
    EXPECT_EQ(payments[0].total, Money::fromDouble(600.5));
    // The condition comes back as SQL text plus values to bind; run on its own, it must select the
    // same 1201 calls as the group.
    const CallCondition c = CallLog::paymentCondition(QStringLiteral("15"), payments[0].paidAt);
    auto q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ") + c.sql);
    q.bindAll(c.values);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 1201);
}

TEST_F(CallLogTest, BillingLinkClaimsEachCallOnce)
{
    CallLog log(m_db);
    // On an empty log nothing has been sent yet (an empty optional), while the highest key is 0.
    EXPECT_EQ(log.lastSentId(), std::nullopt);
    EXPECT_EQ(log.lastId(), 0);
    const qint64 a = add({"2026-03-01 08:00:00", "12", 1.5, false, false, "01", "201", "4"});
    const qint64 cabin = add({"2026-03-01 08:05:00", "12", 2, false, true});
    const qint64 b = add({"2026-03-01 08:10:00", "14", 3});
    // The cabin call is not offered to the billing link.
    EXPECT_EQ(log.unsentIds(), (QList<qint64>{a, b}));
    // Given a key, only later keys are listed.
    EXPECT_EQ(log.unsentIds(a), QList<qint64>{b});
    EXPECT_TRUE(log.claimForBilling(a));
    // A second claim of the same call fails, so each call is handed over once.
    EXPECT_FALSE(log.claimForBilling(a));
    EXPECT_EQ(log.lastSentId(), a);
    EXPECT_EQ(log.unsentIds(), QList<qint64>{b});
    // Call a is already claimed and is skipped; the cabin call is copied here even though
    // unsentIds leaves it out. Date and time are split from Datum, and the pulses "3" become the
    // number 3.
    const QList<BillingCopy> copies = log.unsentCopies({a, cabin, b});
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].logId, cabin);
    EXPECT_EQ(copies[0].date, QDate(2026, 3, 1));
    EXPECT_EQ(copies[0].time, QStringLiteral("08:05:00"));
    EXPECT_EQ(copies[0].impulses, 3);
    EXPECT_EQ(copies[0].cena, Money::fromDouble(2));
    EXPECT_EQ(copies[0].soba, QStringLiteral("12"));
    EXPECT_EQ(copies[0].trajanje, QStringLiteral("00:01:05"));
    EXPECT_EQ(copies[1].logId, b);
    // The unpaid room-12 sum counts the claimed call and the cabin call alike: 1.5 + 2 = 3.5.
    const CallLog::PricedCalls room = log.unpaidPriced(QStringLiteral("12"));
    EXPECT_EQ(room.count, 2);
    EXPECT_EQ(room.total, Money::fromDouble(3.5));
    EXPECT_EQ(log.unpaidPriced(QStringLiteral("99")).total, std::nullopt);
}

TEST_F(CallLogTest, CabinsShiftsAndTotals)
{
    // Cabin 300 has two paid calls (2 with pulses "2", 3 with pulses "5 imp") and one open call at
    // 7; room 12 has 11 paid and 13 unpaid.
    add({"2026-03-01 08:00:00", "300", 2, true, true, "01", "300", "2"});
    add({"2026-03-01 08:10:00", "300", 3, true, true, "01", "300", "5 imp"});
    add({"2026-03-01 08:20:00", "300", 7, false, true, "01", "300"}); // open at the cabin
    add({"2026-03-01 08:30:00", "12", 11, true});
    add({"2026-03-01 08:40:00", "12", 13});
    CallLog log(m_db);
    // Only the two paid cabin calls sum up: 2 + 3 = 5. A cabin with no calls gives an empty
    // optional.
    EXPECT_EQ(log.cabinTotal(QStringLiteral("300"), false), Money::fromDouble(5));
    EXPECT_EQ(log.cabinTotal(QStringLiteral("300"), true), Money::fromDouble(5));
    EXPECT_EQ(log.cabinTotal(QStringLiteral("301"), false), std::nullopt);
    const CallLog::Totals totals = log.totals();
    // charged sums the paid calls (2 + 3 + 11 = 16); spent sums all of them (16 + 7 + 13 = 36).
    EXPECT_EQ(totals.charged, Money::fromDouble(16));
    EXPECT_EQ(totals.spent, Money::fromDouble(36));
    // The three paid calls take shift 4; a second call finds none left, so it returns 0.
    EXPECT_EQ(log.assignShift(4), 3);
    EXPECT_EQ(log.assignShift(5), 0);
    // Once the paid cabin calls carry a shift, the cabin total with true no longer finds any.
    EXPECT_EQ(log.cabinTotal(QStringLiteral("300"), true), std::nullopt);
    const QList<CallLog::ShiftGroup> detail = log.shiftDetail(4);
    ASSERT_EQ(detail.size(), 2);
    EXPECT_EQ(detail[0].room, QStringLiteral("12"));
    EXPECT_EQ(detail[0].total, Money::fromDouble(11));
    // Room 12's single paid call has pulses "3".
    EXPECT_EQ(detail[0].pulses, 3);
    EXPECT_EQ(detail[1].room, QStringLiteral("300"));
    EXPECT_EQ(detail[1].extension, QStringLiteral("300"));
    // The cabin's pulses are 2 + 5, read from "2" and from the leading number of "5 imp".
    EXPECT_EQ(detail[1].pulses, 7);
    EXPECT_EQ(log.extensions().size(), 2);
    EXPECT_EQ(log.namedExtensions(), (QStringList{QStringLiteral("201"), QStringLiteral("300")}));
    EXPECT_TRUE(log.extensionHasCall(QStringLiteral("300")));
    // The extension must match whole: "30" does not find "300".
    EXPECT_FALSE(log.extensionHasCall(QStringLiteral("30")));
}

TEST_F(CallLogTest, DeletesAPeriodUpToItsLastDay)
{
    const QDateTime cut(QDate(2026, 3, 1), QTime(0, 0));
    const struct
    {
        const char *name;
        std::optional<bool> paid;
        qint64 unpaidBefore;
    } cases[] = {{"paid", true, 0}, {"unpaid", false, 1}, {"never marked", std::nullopt, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_db.exec(QStringLiteral("DELETE FROM Log"));
        add({"2026-02-28 23:59:59", "12", 5, c.paid});
        add({"2026-03-01 00:00:00", "12", 7}); // the cut itself stays
        CallLog log(m_db);
        EXPECT_EQ(log.countBefore(cut, false), 1);
        EXPECT_EQ(log.countBefore(cut, true), c.unpaidBefore);
        EXPECT_EQ(log.unpaidTotalBefore(cut),
                  c.unpaidBefore ? std::optional<Money>(Money::fromDouble(5)) : std::optional<Money>());
        EXPECT_EQ(log.deleteBefore(cut), 1);
        EXPECT_EQ(log.count(), 1);
        EXPECT_EQ(log.total(), Money::fromDouble(7));
    }
}

TEST_F(CallLogTest, ListsSpansAndDayTotals)
{
    CallLog log(m_db);
    // An empty log gives an empty pair and no extensions.
    EXPECT_EQ(log.dateSpan(), (QPair<QString, QString>()));
    EXPECT_EQ(log.extensionsInOrder(), QStringList());
    add({"2026-03-01 08:00:00", "12", 1, false, false, "01", "300"});
    // The cabin call's extension keeps its blanks in the table; later checks show how each query
    // treats them.
    const qint64 second = add({"2026-03-01 09:00:00", "14", 2, false, true, "01", " 201 "});
    add({"2026-03-01 10:00:00", "12", 4, false, false, "01", "201"});
    add({"2027-01-05 10:00:00", "12", 8, false, false, "01", "201"});
    m_db.exec(QStringLiteral("UPDATE Log SET AccCode = ''"));
    // Empty text is not NULL.
    EXPECT_FALSE(log.hasNull(CallLog::Column::AccountCode));
    m_db.exec(QStringLiteral("UPDATE Log SET AccCode = NULL WHERE Soba = '14'"));
    EXPECT_EQ(log.extensionsInOrder(),
              (QStringList{QStringLiteral(" 201 "), QStringLiteral("201"), QStringLiteral("300")}));
    EXPECT_EQ(log.distinctValues(CallLog::Column::Room), (QStringList{QStringLiteral("12"), QStringLiteral("14")}));
    EXPECT_TRUE(log.hasNull(CallLog::Column::AccountCode));
    EXPECT_FALSE(log.hasNull(CallLog::Column::Room));
    // The span is the first and last Datum as stored text.
    EXPECT_EQ(log.dateSpan(),
              (QPair<QString, QString>(QStringLiteral("2026-03-01 08:00:00"), QStringLiteral("2027-01-05 10:00:00"))));
    // The first date at or after the given text; past the last call there is none.
    EXPECT_EQ(log.firstDateFrom(QStringLiteral("2026-03-02 00:00:00")), QStringLiteral("2027-01-05 10:00:00"));
    EXPECT_EQ(log.firstDateFrom(QStringLiteral("2028-01-01 00:00:00")), std::nullopt);
    const QDate day(2026, 3, 1);
    const struct
    {
        const char *name;
        CallLog::Owner owner;
        const char *who;
        qint64 upTo;
        double total;
    } cases[] = {
        {"extension without its blanks", CallLog::Owner::Extension, "201", second + 1, 6},
        {"up to a key", CallLog::Owner::Extension, "201", second, 2},
        {"room", CallLog::Owner::Room, "12", second + 10, 5},
        {"cabin", CallLog::Owner::Cabin, "201", second + 10, 2},
        {"nobody", CallLog::Owner::Room, "99", second + 10, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(log.dayTotal(c.owner, QString::fromLatin1(c.who), day, c.upTo), Money::fromDouble(c.total));
    }
    CallFilter room12;
    room12.room = QStringLiteral("12");
    const CallCondition c = callCondition(room12);
    // Without a date limit, room 12 sums 1 + 4 + 8 = 13.
    EXPECT_EQ(log.total(c), Money::fromDouble(13));
    EXPECT_EQ(log.total(CallCondition{QStringLiteral("Log.Soba = ?"), {QStringLiteral("99")}}), std::nullopt);
}

} // namespace
} // namespace velmora
