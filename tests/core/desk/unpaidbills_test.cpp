// The unpaid bills by room over a real encrypted call database: every room
// with unpaid calls (a zero or negative sum too), paid calls left out, the
// total, and the marking of exactly the unpaid calls for the report.
#include "dbtestsupport.h"

#include "core/desk/printmarks.h"
#include "core/desk/unpaidbills.h"

namespace velmora {
namespace {

class UnpaidBillsTest : public test::DatabaseFolderTest
{
protected:
    void call(const char *room, double price, bool paid, bool marked = false)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Lokal, Soba, Cena, naplaceno, stampa) VALUES (?, ?, ?, ?, ?)"))
            .bind(1, QStringLiteral("201"))
            .bind(2, QString::fromLatin1(room))
            .bind(3, Money::fromDouble(price))
            .bindBool(4, paid)
            .bindBool(5, marked)
            .run();
        if (marked)
            printmarks::markIds(m_db, {m_db.lastInsertId()});
    }
    QStringList markedRows()
    {
        QStringList out;
        auto q = m_db.prepare(
            QStringLiteral("SELECT Soba, Cena FROM Log WHERE %1 ORDER BY ID").arg(printmarks::markedCondition()));
        while (q.next())
            out << q.text(0) + u'=' + q.money(1).toString();
        return out;
    }
};

TEST_F(UnpaidBillsTest, RoomsTotalsAndMarking)
{
    call("12", 10.5, false);
    call("12", 2.25, false);
    call("12", 100, true, true); // paid, and marked by an earlier report
    call("7", 1234.5, false);
    call("3", 0, false); // a zero sum is still listed
    call("9", 5, false);
    call("9", -7, false); // a negative sum too
    call("40", 3, true);  // only paid calls: no row

    UnpaidBills bills(m_db);
    const QList<UnpaidRoom> expected = {
        {QStringLiteral("12"), Money::fromDouble(12.75)},
        {QStringLiteral("3"), Money()},
        {QStringLiteral("7"), Money::fromDouble(1234.5)},
        {QStringLiteral("9"), Money::fromDouble(-2)},
    };
    EXPECT_EQ(bills.rooms(), expected);
    EXPECT_EQ(bills.total().toString(), QStringLiteral("1,245.25"));

    EXPECT_EQ(bills.markForPrint(), 6);
    EXPECT_EQ(markedRows(), (QStringList{"12=10.50", "12=2.25", "7=1,234.50", "3=0.00", "9=5.00", "9=-7.00"}));
}

TEST_F(UnpaidBillsTest, NothingUnpaid)
{
    call("12", 4, true);
    UnpaidBills bills(m_db);
    EXPECT_TRUE(bills.rooms().isEmpty());
    EXPECT_EQ(bills.total(), Money());
    EXPECT_EQ(bills.markForPrint(), 0);
    EXPECT_TRUE(markedRows().isEmpty());
}

} // namespace
} // namespace velmora
