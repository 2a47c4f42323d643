// The room bills over a real encrypted call database: which rooms are
// offered (not a zero or negative sum, not a cabin), in order of their
// sum, the aligned list entries, and a bill that marks paid exactly the
// room's unpaid calls.
#include "dbtestsupport.h"

#include "desk/roombills.h"

namespace velmora {
namespace {

class RoomBillsTest : public test::DatabaseFolderTest
{
protected:
    void call(const char *room, double price, bool paid = false, bool marked = false)
    {
        m_db.prepare(
                QStringLiteral("INSERT INTO Log (Lokal, Soba, Cena, naplaceno, stampa) VALUES ('201', ?, ?, ?, ?)"))
            .bind(1, QString::fromLatin1(room))
            .bind(2, Money::fromDouble(price))
            .bindBool(3, paid)
            .bindBool(4, marked)
            .run();
    }
    QStringList calls()
    {
        QStringList out;
        auto q = m_db.prepare(QStringLiteral("SELECT Soba, Cena, naplaceno, stampa, naplata FROM Log ORDER BY ID"));
        while (q.next())
            out << QStringLiteral("%1 %2 paid=%3 marked=%4 %5")
                       .arg(q.text(0), q.money(1).toString(), q.text(2), q.text(3),
                            q.isNull(4) ? QStringLiteral("-") : q.text(4));
        return out;
    }
};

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
    EXPECT_EQ(bills.offered({QStringLiteral("1300"), QStringLiteral("1301")}), expected);
}

TEST_F(RoomBillsTest, EntriesAlignTheirAmounts)
{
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
        const QString text = billEntryText(c.entry, 10, amountWidth);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(text.size(), 10 + amountWidth + 2);
        EXPECT_EQ(roomOfBillEntry(text, 10), c.entry.room);
    }
    EXPECT_EQ(roomOfBillEntry(QString(), 10), QString());
}

TEST_F(RoomBillsTest, BillMarksPaidExactlyTheRoomsUnpaidCalls)
{
    call("12", 10.5);
    call("12", 4, true, true); // paid earlier, marked by an earlier report
    call("120", 3);            // another room that starts alike
    call("12", 2.25);
    call("1", 1);
    RoomBills bills(m_db);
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
    EXPECT_EQ(bills.offered({}), (QList<BillEntry>{{QStringLiteral("120"), Money::fromDouble(3)},
                                                   {QStringLiteral("1"), Money::fromDouble(1)}}));
}

} // namespace
} // namespace velmora
