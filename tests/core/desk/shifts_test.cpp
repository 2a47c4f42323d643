// Shifts over a real encrypted call database: the first close numbers 1,
// stamps the shift and opens the next, only paid calls enter it, a call
// paid later goes to the next shift, the shift list and its detail, and a
// close that fails half way leaves everything as it was.
#include "dbtestsupport.h"

#include "core/desk/printmarks.h"
#include "core/desk/shifts.h"

namespace velmora {
namespace {

// T0 is when the open shift made in SetUp starts, and every added call is dated ten minutes after
// it. T1 closes the first shift and starts the next, and T2, the next morning, closes the second.
// In the stored form T1 reads 2024-03-01 16:30:00.
const QDateTime T0(QDate(2024, 3, 1), QTime(8, 0));
const QDateTime T1(QDate(2024, 3, 1), QTime(16, 30));
const QDateTime T2(QDate(2024, 3, 2), QTime(7, 45));

// What a test checks of one Log row: the smena text, and stampa, which call() computes from
// printmarks::markedCondition() rather than reading a column.
struct CallRow
{
    QString smena; // "" while no shift holds it
    bool stampa = false;
};

class ShiftsTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        // A failed base setup leaves no usable database, so the insert is skipped.
        if (HasFatalFailure())
            return;
        // The open shift that start-up makes on a new database.
        m_db.prepare(QStringLiteral("INSERT INTO smena (datum1, zakljucena) VALUES (?, 0)")).bind(1, T0).run();
    }

    // Inserts one call at T0 plus 600 s, inside the first shift, with the price in Money units and
    // the pulse count bound as text. With marked set, the row is also marked through printmarks,
    // as an earlier report would leave it. Returns the new ID so tests can read the row back.
    qint64 addCall(const QString &extension, const QString &room, qint64 priceUnits, int pulses, bool paid,
                   bool marked = false)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, Cena, Impuls, naplaceno) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"))
            .bind(1, T0.addSecs(600))
            .bind(2, extension)
            .bind(3, room)
            .bind(4, Money::fromUnits(priceUnits))
            .bind(5, QString::number(pulses))
            .bindBool(6, paid)
            .run();
        const qint64 id = m_db.lastInsertId();
        if (marked)
            printmarks::markIds(m_db, {id});
        return id;
    }
    // Only naplaceno changes and smena stays null, so the next close takes the call.
    void pay(qint64 id) { m_db.prepare(QStringLiteral("UPDATE Log SET naplaceno = 1 WHERE ID = ?")).bind(1, id).run(); }
    CallRow call(qint64 id)
    {
        // The mark test uses printmarks::markedCondition(), so the check follows whatever that
        // condition is. If the ID is missing, the failure is recorded and the row is still read.
        db::Statement q =
            m_db.prepare(QStringLiteral("SELECT smena, CASE WHEN %1 THEN 1 ELSE 0 END FROM Log WHERE ID = ?")
                             .arg(printmarks::markedCondition()));
        q.bind(1, id);
        EXPECT_TRUE(q.next());
        // A null smena becomes an empty QString, so an unassigned call compares equal to
        // QString().
        return {q.isNull(0) ? QString() : q.text(0), q.truth(1)};
    }
    // Every row of smena as "brsmena|datum1|datum2|user|zakljucena".
    QStringList shiftRows()
    {
        QStringList rows;
        db::Statement q = m_db.prepare(
            QStringLiteral("SELECT brsmena, datum1, datum2, \"user\", zakljucena FROM smena ORDER BY rowid"));
        while (q.next()) {
            QStringList fields;
            for (int c = 0; c < 5; ++c)
                fields << (q.isNull(c) ? QStringLiteral("-") : q.text(c));
            rows << fields.join(u'|');
        }
        return rows;
    }
    // Closes whatever shift is open now, using a fresh Shifts each time. EXPECT is used rather
    // than ASSERT because gtest's fatal assertions cannot be used in a function that returns a
    // value. On failure a default ClosedShift comes back and the test goes on.
    ClosedShift closeAt(const QDateTime &now, const QString &user)
    {
        Shifts shifts(m_db);
        const std::optional<OpenShift> open = shifts.openShift();
        EXPECT_TRUE(open.has_value());
        const std::optional<ClosedShift> closed = open ? shifts.close(*open, user, now) : std::nullopt;
        EXPECT_TRUE(closed.has_value());
        return closed.value_or(ClosedShift());
    }
};

TEST_F(ShiftsTest, FirstCloseNumbersOneTakesThePaidCallsAndOpensTheNextShift)
{
    // Before any close, the open shift is numbered 1 and starts at the SetUp time.
    const std::optional<OpenShift> open = Shifts(m_db).openShift();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->number, 1);
    EXPECT_EQ(open->start, T0);

    const qint64 paid = addCall(QStringLiteral("101"), QStringLiteral("12"), 1234500, 3, true);
    const qint64 unpaid = addCall(QStringLiteral("102"), QStringLiteral("14"), 500000, 1, false);
    // Marked for some earlier report: the shift report must not show it.
    const qint64 markedBefore = addCall(QStringLiteral("103"), QStringLiteral(""), 10000, 1, false, true);

    const ClosedShift closed = closeAt(T1, QStringLiteral("Ana"));
    EXPECT_EQ(closed.number, 1);
    EXPECT_EQ(closed.start, T0);
    EXPECT_EQ(closed.end, T1);
    EXPECT_EQ(closed.user, QStringLiteral("Ana"));
    // One call counts: the unpaid call and the one marked earlier but unpaid are left out.
    EXPECT_EQ(closed.assignedCalls, 1);

    // The closed row gets number 1, end T1, the user and zakljucena 1, and the new open row starts
    // at T1.
    EXPECT_EQ(shiftRows(),
              (QStringList{"1|2024-03-01 08:00:00|2024-03-01 16:30:00|Ana|1", "-|2024-03-01 16:30:00|-|-|0"}));
    EXPECT_EQ(call(paid).smena, QStringLiteral("1"));
    EXPECT_TRUE(call(paid).stampa);
    EXPECT_EQ(call(unpaid).smena, QString());
    EXPECT_FALSE(call(unpaid).stampa);
    // The close drops the earlier mark, so the report marks hold only this shift's paid calls.
    EXPECT_FALSE(call(markedBefore).stampa);

    const std::optional<OpenShift> next = Shifts(m_db).openShift();
    ASSERT_TRUE(next);
    // Number 2 is reported although the open row's brsmena is still null.
    EXPECT_EQ(next->number, 2);
    EXPECT_EQ(next->start, T1);
}

TEST_F(ShiftsTest, ACallPaidLaterGoesToTheNextShiftAndTheListShowsShiftsWithPaidCalls)
{
    const qint64 first = addCall(QStringLiteral("101"), QStringLiteral("12"), 1234500, 3, true);
    const qint64 late = addCall(QStringLiteral("102"), QStringLiteral("14"), 500000, 2, false);
    closeAt(T1, QStringLiteral("Ana"));

    pay(late);
    const qint64 second = addCall(QStringLiteral("102"), QStringLiteral("14"), 250000, 1, true);
    const qint64 other = addCall(QStringLiteral("105"), QStringLiteral("20"), 10000, 1, true);
    const ClosedShift two = closeAt(T2, QStringLiteral("Bojan"));
    EXPECT_EQ(two.number, 2);
    // Three calls count: late, paid after the first close, plus second and other.
    EXPECT_EQ(two.assignedCalls, 3);
    EXPECT_EQ(call(first).smena, QStringLiteral("1"));
    EXPECT_EQ(call(late).smena, QStringLiteral("2"));
    // The report of shift 2 holds its calls only.
    EXPECT_FALSE(call(first).stampa);
    for (qint64 id : {late, second, other})
        EXPECT_TRUE(call(id).stampa) << id;

    // A shift without paid calls is closed but never listed.
    const ClosedShift empty = closeAt(T2.addSecs(3600), QStringLiteral("Ceca"));
    // Closed an hour after T2 with no calls paid since, so it is numbered 3 and takes none.
    EXPECT_EQ(empty.number, 3);
    EXPECT_EQ(empty.assignedCalls, 0);

    // Shift 3 is absent and the newest shift comes first. Shift 2 totals 500000 + 250000 + 10000 =
    // 760000 units and 2 + 1 + 1 = 4 pulses, and it starts at T1, where shift 1 ended.
    const QList<ShiftTotal> list = Shifts(m_db).closedWithPaidCalls();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].number, 2);
    EXPECT_EQ(list[0].user, QStringLiteral("Bojan"));
    EXPECT_EQ(list[0].start, T1);
    EXPECT_EQ(list[0].end, T2);
    EXPECT_EQ(list[0].price, Money::fromUnits(760000));
    EXPECT_EQ(list[0].pulses, 4);
    EXPECT_EQ(list[1].number, 1);
    EXPECT_EQ(list[1].price, Money::fromUnits(1234500));
    EXPECT_EQ(list[1].pulses, 3);

    // Shift 2's two calls from extension 102 in room 14 form one row of 500000 + 250000 = 750000
    // units and 2 + 1 = 3 pulses; extension 105 gives the second row.
    const QList<ShiftDetailRow> detail = Shifts(m_db).detail(2);
    ASSERT_EQ(detail.size(), 2);
    EXPECT_EQ(detail[0].room, QStringLiteral("14"));
    EXPECT_EQ(detail[0].extension, QStringLiteral("102"));
    EXPECT_EQ(detail[0].price, Money::fromUnits(750000));
    EXPECT_EQ(detail[0].pulses, 3);
    EXPECT_EQ(detail[1].extension, QStringLiteral("105"));

    // Printing shift 1 again marks its calls and no others.
    EXPECT_EQ(Shifts(m_db).markForPrint(1), 1);
    // markForPrint returned 1, the one call of shift 1, and the marks on shift 2's calls are gone.
    EXPECT_TRUE(call(first).stampa);
    for (qint64 id : {late, second, other})
        EXPECT_FALSE(call(id).stampa) << id;
}

TEST_F(ShiftsTest, ACloseThatFailsHalfWayChangesNothing)
{
    const qint64 paid = addCall(QStringLiteral("101"), QStringLiteral("12"), 1234500, 3, true);
    // Unpaid and marked beforehand, so its mark shows whether the clearing of old marks was undone
    // along with the rest.
    const qint64 marked = addCall(QStringLiteral("102"), QStringLiteral("14"), 500000, 1, false, true);
    const QStringList before = shiftRows();
    // The failure strikes after the shift rows and the call assignment were
    // written: at the marking of the report rows.
    test::refuseWhen(m_db, QStringLiteral("fail_marking"), QStringLiteral("INSERT"), QStringLiteral("LogStampa"),
                     QString(), QStringLiteral("disk I/O error"));

    Shifts shifts(m_db);
    const std::optional<OpenShift> open = shifts.openShift();
    ASSERT_TRUE(open);
    // The DbError comes out of close rather than being turned into an empty result.
    EXPECT_THROW(shifts.close(*open, QStringLiteral("Ana"), T1), db::DbError);

    EXPECT_EQ(shiftRows(), before);
    EXPECT_EQ(call(paid).smena, QString());
    // The earlier mark survives, so the clearing of old marks was undone as well.
    EXPECT_TRUE(call(marked).stampa);

    // Mended, the same close goes through.
    test::dropRefusal(m_db, QStringLiteral("fail_marking"), QStringLiteral("LogStampa"));
    // The same OpenShift value is reused, since after the failed attempt it still matches the open
    // shift.
    const std::optional<ClosedShift> closed = shifts.close(*open, QStringLiteral("Ana"), T1);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->number, 1);
    EXPECT_EQ(call(paid).smena, QStringLiteral("1"));
}

TEST_F(ShiftsTest, AShiftClosedMeanwhileIsNotClosedTwice)
{
    Shifts shifts(m_db);
    const std::optional<OpenShift> asked = shifts.openShift();
    ASSERT_TRUE(asked);
    // Another copy of the program closes it while the question is open.
    closeAt(T1, QStringLiteral("Ana"));
    const QStringList after = shiftRows();
    // asked now names a shift that is no longer open, so close returns no value and writes
    // nothing, not even a second shift row.
    EXPECT_FALSE(shifts.close(*asked, QStringLiteral("Bojan"), T2));
    EXPECT_EQ(shiftRows(), after);
}

TEST_F(ShiftsTest, QuestionAndTitlesInTheirWords)
{
    OpenShift shift;
    shift.number = 7;
    shift.start = T0;
    // Dates print as dd.MM.yyyy and times as HH:mm, and the question ends with CR LF CR LF and a
    // tab before its last sentence.
    EXPECT_EQ(
        shiftCloseQuestion(shift),
        QStringLiteral("Zaključuje se smena broj 7 zapoceta 01.03.2024 u 08:00\r\n\r\n\tDa li zelite da nastavite"));
    EXPECT_EQ(shiftCloseReportTitle(QStringLiteral("Ana"), T0, T1),
              QStringLiteral("Recepcioner Ana   Trajanje Smene: 01.03.2024 08:00 - 01.03.2024 16:30"));
    ShiftTotal listed;
    listed.user = QStringLiteral("Ana");
    listed.start = T0;
    listed.end = T1;
    // With true, the list title has four spaces before the duration label; with false, the label
    // is left out and three spaces remain.
    EXPECT_EQ(shiftListReportTitle(listed, true),
              QStringLiteral("Recepcioner Ana    Trajanje Smene: 01.03.2024 08:00 - 01.03.2024 16:30"));
    EXPECT_EQ(shiftListReportTitle(listed, false),
              QStringLiteral("Recepcioner Ana   01.03.2024 08:00 - 01.03.2024 16:30"));
}

} // namespace
} // namespace velmora
