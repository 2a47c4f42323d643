// Cabin rows over a real encrypted call database: the cabin charge step fed
// by the record pipeline, Temp, charge and clear, transfer to a room, the
// client's refresh, the id batches, and the cabin table's editor rules.
#include "../records/pipeline_support.h"

#include "core/acquisition/timer1.h"
#include "core/app/application.h"
#include "core/desk/cabins.h"
#include "core/desk/cabinsettings.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using velmora::testing::panasonicLine;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QDate kToday(2024, 3, 20);

// Builds one record line for the given extension, dated 03/15/24 and lasting five minutes unless
// told otherwise, and ends it with CR LF so that several calls can be joined into one feed.
QString cabinCall(const QString &ext, const QString &duration = QStringLiteral("00:05'00"))
{
    return panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:07AM"), ext, QStringLiteral("01"),
                         QStringLiteral("0111234567"), QString(), duration) +
           kCrLf;
}

// Each test starts with two cabin rows in Govornice and a Cabins object loaded as a start-up would
// load it. That object is set as the pipeline's cabin charge step, so every fed call priced for a
// cabin reaches m_cabins.
class CabinsTest : public velmora::testing::PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        // If the base setup failed fatally there is no usable database, so the cabin inserts are
        // skipped.
        if (HasFatalFailure())
            return;
        // Cabin 1: 20 % and 1.00 on every call; cabin 2: no surcharge.
        exec(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('1300', 200000, 10000)"));
        exec(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('1301', 0, 0)"));
        // Loaded after both inserts, so count() is 2. Row 0 is extension 1300 and row 1 is 1301.
        m_cabins = open();
        // The lambda reads m_cabins when it is called, not when it is set. Tests that replace
        // m_cabins with open() therefore still send charges to the current object.
        driver().pipeline().setCabinCharge([this](const CabinCharge &c) { m_cabins->charge(c); });
    }
    void TearDown() override
    {
        // Released before the base teardown runs, so the Cabins object does not outlive the
        // fixture state it was built on.
        m_cabins.reset();
        PipelineTest::TearDown();
    }
    // The cabins as a start-up (or another instance) reads them.
    std::unique_ptr<Cabins> open()
    {
        // A fresh Cabins on the same connection knows only what the database holds. This is how
        // the tests check what a restart or another instance would show.
        auto cabins = std::make_unique<Cabins>(m_db);
        // The fixed day makes the paid stamp predictable, for example '2024-03-20 00:00:00' in the
        // charge test.
        cabins->setToday([] { return kToday; });
        cabins->load(driver().pipeline().cabins());
        return cabins;
    }
    // Collects every result row as a list of column values, so whole query results can be compared
    // with literal lists.
    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        auto q = m_db.prepare(sql);
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.columnCount(); ++i)
                row.append(q.value(i));
            out.append(row);
        }
        return out;
    }
    // n open calls of cabin 1 booked directly (Log row and Temp row).
    void openCalls(int n)
    {
        // All n inserts share one transaction. Each Temp row takes the id of the Log row just
        // inserted as ZapisId, and Log's Cena 10000 shows up as 1.00, so n calls leave n whole
        // units open.
        db::Transaction t(m_db);
        for (int i = 0; i < n; ++i) {
            m_db.prepare(QStringLiteral("INSERT INTO Log (Cena, Lokal, Govornica) VALUES (10000, '1300', 1)")).run();
            m_db.prepare(QStringLiteral("INSERT INTO Temp (Lokal, Suma, Log, ZapisId) VALUES ('1300', 10000, ?, ?)"))
                .bind(1, QStringLiteral("call %1").arg(i))
                .bind(2, m_db.lastInsertId())
                .run();
        }
        t.commit();
    }

    std::unique_ptr<Cabins> m_cabins;
};

TEST_F(CabinsTest, ACabinCallShowsInItsRowAndTempAndAnotherInstanceFollows)
{
    ASSERT_EQ(m_cabins->count(), 2);
    const std::unique_ptr<Cabins> client = open();
    // 10 pulses at 1.00, +20 %, +1.00.
    feed(cabinCall(QStringLiteral("1300")));
    const CabinRow &row = m_cabins->row(0);
    ASSERT_EQ(row.calls.size(), 1);
    // Pulses come to 10.00, plus 20 % makes 12.00, plus 1.00 makes 13.00.
    EXPECT_EQ(row.open, Money::fromWhole(13));
    EXPECT_EQ(row.shownCall, 0);
    EXPECT_TRUE(row.calls[0].endsWith(QStringLiteral("   13.00"))) << row.calls[0].toStdString();
    EXPECT_EQ(m_cabins->row(1).calls.size(), 0);
    // Temp stores 13.00 as 130000, with the same text as the row's list line, and joins to its Log
    // row through ZapisId.
    EXPECT_EQ(rows(QStringLiteral("SELECT t.Lokal, t.Suma, t.Log FROM Temp t JOIN Log l ON l.ID = t.ZapisId")),
              QList<QVariantList>({{QStringLiteral("1300"), 130000, row.calls[0]}}));

    // A call priced 0 is booked but does not reach the cabin row.
    set(QStringLiteral("Startup"), QStringLiteral("UpisBesplatnihPoziva"), QStringLiteral("1"));
    // With free calls booked, the zero-length call on 1301 adds a second Log row but no Temp row.
    feed(cabinCall(QStringLiteral("1301"), QStringLiteral("00:00'00")));
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
    EXPECT_EQ(count(QStringLiteral("Temp")), 1);
    EXPECT_TRUE(m_cabins->row(1).calls.isEmpty());

    // The client shows the open call after its refresh; a restart too.
    EXPECT_TRUE(client->row(0).calls.isEmpty());
    // The client only held what it read at open. The refresh reads Temp again and fills its rows.
    client->OsveziGovornice();
    EXPECT_EQ(client->row(0).calls, row.calls);
    EXPECT_EQ(client->row(0).open, Money::fromWhole(13));
    feed(cabinCall(QStringLiteral("1300")));
    const std::unique_ptr<Cabins> restarted = open();
    // Two calls of 13.00 each make 26.
    EXPECT_EQ(restarted->row(0).open, Money::fromWhole(26));
    EXPECT_EQ(restarted->row(0).calls.size(), 2);
    EXPECT_EQ(restarted->row(0).shownCall, 0); // a reload shows the first entry
    EXPECT_EQ(m_cabins->row(0).shownCall, 1);  // a new call shows itself
}

TEST_F(CabinsTest, ChargeAndClearMarksTheCallsPaidAndEmptiesTheRow)
{
    EXPECT_TRUE(m_cabins->chargeAndClear(0).isEmpty()); // nothing open: nothing happens
    feed(cabinCall(QStringLiteral("1300")) + cabinCall(QStringLiteral("1300")) + cabinCall(QStringLiteral("1301")));
    // The result lists the sizes of the id batches marked paid. Cabin 0's two open calls fit one
    // batch, so the result is [2]; the call on 1301 is not touched.
    EXPECT_EQ(m_cabins->chargeAndClear(0), QList<int>({2}));

    const CabinRow &row = m_cabins->row(0);
    EXPECT_TRUE(row.calls.isEmpty());
    EXPECT_EQ(row.shownCall, -1);
    EXPECT_EQ(row.open, Money());
    // open returns to zero and shownCall to -1 (no call shown). total and shift both grow by the
    // 26 just charged.
    EXPECT_EQ(row.total, Money::fromWhole(26));
    EXPECT_EQ(row.shift, Money::fromWhole(26));
    // The 1301 call keeps naplaceno 0 and no naplata stamp. Govornica is 1 on all three rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT Lokal, naplaceno, naplata, Govornica FROM Log ORDER BY ID")),
              QList<QVariantList>({{QStringLiteral("1300"), 1, QStringLiteral("2024-03-20 00:00:00"), 1},
                                   {QStringLiteral("1300"), 1, QStringLiteral("2024-03-20 00:00:00"), 1},
                                   {QStringLiteral("1301"), 0, QVariant(), 1}}));
    // The other cabin keeps its open call.
    EXPECT_EQ(rows(QStringLiteral("SELECT Lokal FROM Temp")), QList<QVariantList>({{QStringLiteral("1301")}}));

    // A restart reads the same totals; a closed shift starts at 0.
    const std::unique_ptr<Cabins> restarted = open();
    EXPECT_EQ(restarted->row(0).total, Money::fromWhole(26));
    EXPECT_EQ(restarted->row(0).shift, Money::fromWhole(26));
    // Putting the paid calls into a closed shift makes the shift total drop to zero after the
    // reset, while total keeps 26. A fresh load reads the same values.
    exec(QStringLiteral("UPDATE Log SET smena = 1 WHERE naplaceno = 1"));
    m_cabins->resetShiftTotals();
    EXPECT_EQ(m_cabins->row(0).shift, Money());
    EXPECT_EQ(m_cabins->row(0).total, Money::fromWhole(26));
    EXPECT_EQ(open()->row(0).shift, Money());

    // Two desks show the same open calls; the second charge finds them paid
    // and counts nothing twice.
    feed(cabinCall(QStringLiteral("1300")));
    const std::unique_ptr<Cabins> other = open();
    // other loads the new open call and charges it as one batch of 1.
    EXPECT_EQ(other->chargeAndClear(0), QList<int>({1}));
    // m_cabins still shows that call, but finds it already paid. It returns no batches and clears
    // the row anyway.
    EXPECT_EQ(m_cabins->chargeAndClear(0), QList<int>());
    EXPECT_TRUE(m_cabins->row(0).calls.isEmpty());
    // total is 26 + 13 = 39 and shift only 13, even though other did the charge; the earlier 26
    // sits in the closed shift.
    EXPECT_EQ(m_cabins->row(0).total, Money::fromWhole(39));
    EXPECT_EQ(m_cabins->row(0).shift, Money::fromWhole(13));
}

// The reading instance books cabin calls while a desk (another process
// with its own connection) charges the cabin again and again: every call
// is charged once, and none stays open once paid or is lost on the way.
TEST_F(CabinsTest, ADeskChargingWhileTheReaderBooksKeepsEveryCallOnce)
{
    // Forty calls at 13.00 each must end up as forty paid rows and 520 in total.
    constexpr int Calls = 40;
    const QString where = dbLocation();
    // Read before the fork, so the child loads the same cabin list without a pipeline of its own.
    const QList<Cabin> table = driver().pipeline().cabins();
    // The done pipe tells the desk that all calls have been fed. The result pipe carries the
    // desk's count of charged calls back to the parent.
    int done[2];
    int result[2];
    ASSERT_EQ(::pipe(done), 0);
    ASSERT_EQ(::pipe(result), 0);
    // The child is the desk with its own connection. The parent stays the reading instance and
    // feeds calls.
    const pid_t desk = ::fork();
    ASSERT_GE(desk, 0);
    if (desk == 0) {
        // A count of -1 reaches the parent when the child's database does not open, and the count
        // check then fails.
        int charged = -1;
        db::Connection conn;
        // Waiting up to 20 s on a lock lets the desk outlast the reader's write transactions
        // instead of failing on them.
        conn.setBusyTimeout(20000);
        if (conn.open(where, QStringLiteral("k")) == db::OpenError::None) {
            charged = 0;
            Cabins cabins(conn);
            cabins.setToday([] { return kToday; });
            cabins.load(table);
            ::fcntl(done[0], F_SETFL, O_NONBLOCK);
            char finished = 0;
            bool last = false;
            while (!last) {
                // The byte is read before the refresh and charge. After it arrives, one more full
                // pass still runs, which picks up calls booked just before the parent wrote it.
                last = ::read(done[0], &finished, 1) == 1;
                cabins.OsveziGovornice();
                // Adds up the batch sizes, which is the number of calls charged in this pass.
                for (int ids : cabins.chargeAndClear(0))
                    charged += ids;
                ::usleep(15000);
            }
        }
        conn.close();
        // _exit skips the atexit handlers and static destructors copied from the parent. Status 1
        // marks a count that could not be written.
        const bool written = ::write(result[1], &charged, sizeof charged) == sizeof charged;
        ::_exit(written ? 0 : 1);
    }
    for (int i = 0; i < Calls; ++i) {
        feed(cabinCall(QStringLiteral("1300")));
        ::usleep(5000);
    }
    const char finished = 1;
    // Written only after all forty feeds have returned.
    ASSERT_EQ(::write(done[1], &finished, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(desk, &status, 0), desk);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int charged = 0;
    ASSERT_EQ(::read(result[0], &charged, sizeof charged), ssize_t(sizeof charged));
    for (int fd : {done[0], done[1], result[0], result[1]})
        ::close(fd);

    // Every call was charged exactly once: 40 counted by the desk, all 40 Log rows paid, and Temp
    // empty.
    EXPECT_EQ(charged, Calls);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(naplaceno) FROM Log WHERE Lokal = '1300'")),
              QList<QVariantList>({{Calls, Calls}}));
    EXPECT_EQ(count(QStringLiteral("Temp")), 0);
    m_cabins->OsveziGovornice();
    EXPECT_EQ(m_cabins->row(0).open, Money());
    // 13 × 40 = 520 read back from the database.
    EXPECT_EQ(open()->row(0).total, Money::fromWhole(13 * Calls));
}

TEST_F(CabinsTest, TransferMovesTheCallsToTheRoomUnpaid)
{
    QList<BillingCopy> sent;
    // Collects every BillingCopy the transfer sends.
    m_cabins->setBillingLink([&](const BillingCopy &c) { sent.append(c); });
    feed(cabinCall(QStringLiteral("1300")) + cabinCall(QStringLiteral("1300")));
    // The question shows the count and the sum of the open calls: 2 × 13 = 26.00.
    EXPECT_EQ(m_cabins->transferQuestion(0), QStringLiteral("Telefonskih poziva: 2\r\nCena: 26.00\r\n\r\n\r\n"
                                                            "Unesite broj sobe na koju prebacujete racun"));

    // An empty answer changes nothing.
    EXPECT_FALSE(m_cabins->transferToRoom(0, QStringLiteral("  ")).done);
    EXPECT_EQ(count(QStringLiteral("Temp")), 2);

    // The answer is trimmed, so " 105 " is stored as Soba '105'.
    const Cabins::Transfer done = m_cabins->transferToRoom(0, QStringLiteral(" 105 "));
    EXPECT_TRUE(done.done);
    EXPECT_EQ(done.calls, 2);
    EXPECT_EQ(Cabins::transferMessage(QStringLiteral("105"), done.calls),
              QStringLiteral("Na racun sobe 105 je prebaceno 2 poziva"));
    // The moved calls carry the room and stay unpaid (naplaceno 0), still marked as cabin calls.
    EXPECT_EQ(rows(QStringLiteral("SELECT Soba, naplaceno, Govornica FROM Log")),
              QList<QVariantList>({{QStringLiteral("105"), 0, 1}, {QStringLiteral("105"), 0, 1}}));
    EXPECT_EQ(count(QStringLiteral("Temp")), 0);
    EXPECT_TRUE(m_cabins->row(0).calls.isEmpty());
    EXPECT_EQ(m_cabins->row(0).open, Money());
    EXPECT_EQ(m_cabins->row(0).total, Money()); // moved, not paid
    // One copy is sent per call, and each carries that call's 13.00.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].soba, QStringLiteral("105"));
    EXPECT_EQ(sent[0].cena, Money::fromWhole(13));
}

TEST_F(CabinsTest, OneHundredTwentyOpenCallsClearInBatchesOf51)
{
    // The charge path and the transfer path run over the same set of 120 open calls.
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "charge");
        // Each pass starts from a clean Log, and Temp is empty after the previous pass (checked
        // below).
        exec(QStringLiteral("DELETE FROM Log"));
        openCalls(120);
        // Reloading makes the directly inserted Temp rows appear in the row.
        m_cabins = open();
        ASSERT_EQ(m_cabins->row(0).open, Money::fromWhole(120));
        const QList<int> batches =
            transfer ? m_cabins->transferToRoom(0, QStringLiteral("7")).batches : m_cabins->chargeAndClear(0);
        // 120 ids in batches of at most 51 make 51 + 51 + 18.
        EXPECT_EQ(batches, QList<int>({51, 51, 18}));
        const QString marked = transfer ? QStringLiteral("Soba = '7'") : QStringLiteral("naplaceno = 1");
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ") + marked), QList<QVariantList>({{120}}));
        EXPECT_EQ(count(QStringLiteral("Temp")), 0);
    }
    // No ids give no batches. The second argument sets the batch size, so three ids by 2 give
    // [1,2] and [3].
    EXPECT_EQ(Cabins::idBatches({}), QList<QList<qint64>>());
    EXPECT_EQ(Cabins::idBatches({1, 2, 3}, 2), QList<QList<qint64>>({{1, 2}, {3}}));
}

TEST_F(CabinsTest, AFailedChargeLeavesTheCallsOpenAndUnpaid)
{
    // 60 calls need two batches (51 and 9), so the refused Temp delete comes after both updates.
    openCalls(60);
    m_cabins = open();
    // The Temp delete fails after both id batches were marked paid.
    test::refuseWhen(m_db, QStringLiteral("NoDelete"), QStringLiteral("DELETE"), QStringLiteral("Temp"), QString(),
                     QStringLiteral("disk"));
    // An empty result means nothing was charged.
    EXPECT_TRUE(m_cabins->chargeAndClear(0).isEmpty());
    EXPECT_FALSE(m_cabins->transferToRoom(0, QStringLiteral("7")).done);
    // Both marks were rolled back: no row is paid or moved to room 7.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Log WHERE naplaceno = 1 OR Soba = '7'")),
              QList<QVariantList>({{0}}));
    EXPECT_EQ(count(QStringLiteral("Temp")), 60);
    EXPECT_EQ(m_cabins->row(0).open, Money::fromWhole(60));
    // The row keeps every call and the full 60 open.
    EXPECT_EQ(m_cabins->row(0).calls.size(), 60);
}

TEST_F(CabinsTest, ACallWhoseBookingWasRolledBackLeavesTheRow)
{
    feed(cabinCall(QStringLiteral("1300")));
    {
        // The transaction is never committed, so the charge made inside it does not last.
        db::Transaction pass(m_db);
        m_cabins->charge(CabinCharge{0, QStringLiteral("1300"), QStringLiteral("lost"), Money::fromWhole(5), 0});
        EXPECT_EQ(m_cabins->row(0).calls.size(), 2); // shown at once
    }
    // The row drops the call only after the event loop has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_cabins->row(0).calls.size(), 1);
    // Back to the first call alone: 13.00 open and that call shown.
    EXPECT_EQ(m_cabins->row(0).open, Money::fromWhole(13));
    EXPECT_EQ(m_cabins->row(0).shownCall, 0);
}

TEST_F(CabinsTest, TheCabinListLineIsCutToTheTempColumn)
{
    // A list line of 300 characters.
    m_cabins->charge(CabinCharge{1, QStringLiteral("1301"), QString(300, u'x'), Money::fromWhole(2), 0});
    EXPECT_EQ(m_cabins->row(1).calls[0].size(), 300);
    // The row keeps all 300 characters, while Temp stores the first 255 and a ZapisId of 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT length(Log), ZapisId FROM Temp")), QList<QVariantList>({{255, 0}}));
}

TEST_F(CabinsTest, AClientInstanceFollowsTempOnEveryTick)
{
    // The client shares the folder and its settings file.
    Site client(path(QStringLiteral("VelmoraClient")), site().folder());
    client.editContext().ShowErrorBoxes = false;
    set(QStringLiteral("Startup"), QStringLiteral("lokacija"), dbLocation());
    set(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), QStringLiteral("k"));
    Application app(client);
    app.setHeadless(true);
    // Starts headless against the test database with its key.
    ASSERT_EQ(app.startUp(), Application::StartResult::Running);
    ASSERT_TRUE(runContext().ClientInstance);
    // The record timer runs for the cabin rows alone.
    EXPECT_TRUE(app.timer1()->isActive());
    const Cabins &cabins = app.cabins();
    ASSERT_EQ(cabins.count(), 2);
    feed(cabinCall(QStringLiteral("1301")));
    // Before a tick, the client has not seen the new call.
    EXPECT_TRUE(cabins.row(1).calls.isEmpty());
    // One tick reads Temp into the client's rows.
    app.timer1()->tick();
    EXPECT_EQ(cabins.row(1).calls, m_cabins->row(1).calls);
    // Cabin 1301 has no surcharge, so ten pulses at 1.00 give 10.
    EXPECT_EQ(cabins.row(1).open, Money::fromWhole(10));
    app.shutDown(0);
}

class CabinSettingsTest : public test::DatabaseFolderTest
{
protected:
    // An empty editing value saves a new row. Each call uses a new CabinSettings on the same
    // database, with defaults of correction 5 and start 0.5.
    CabinSettings::SaveResult save(const QString &editing, const QString &ext, const QString &correction = "5",
                                   const QString &start = "0.5")
    {
        return CabinSettings(m_db).save({editing, ext, correction, start});
    }
};

TEST_F(CabinSettingsTest, EditorRules)
{
    using R = CabinSettings::SaveResult;
    CabinSettings s(m_db);
    // Extensions 200 to 204 fill the table up to the limit the next case hits.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(save(QString(), QStringLiteral("20%1").arg(i)), R::Saved);
    const struct
    {
        const char *name;
        QString editing, extension, correction;
        R result;
    } cases[] = {
        {"a sixth cabin", {}, "300", "1", R::TooMany},
        {"an extension changed while it has open calls", "200", "209", "1", R::OpenCallsKeepExtension},
        {"the correction of a cabin with open calls", "200", "200", "7.5", R::Saved},
        {"a row that is gone", "299", "299", "1", R::NotFound},
        // Nothing is stored as 0 because it could not be read.
        {"a non-numeric correction", "201", "210", "abc12,5x", R::NotANumber},
        {"a correction of letters", "201", "210", "zz", R::NotANumber},
        {"an empty correction is none", "202", "202", "", R::Saved},
    };
    // An open call on 200 blocks changing its extension and removing it, but not changing its
    // correction.
    m_db.exec(QStringLiteral("INSERT INTO Temp (Lokal, Suma, Log, ZapisId) VALUES ('200', 10000, 'x', 0)"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(save(c.editing, c.extension, c.correction), c.result);
    }
    // After 204 is deleted, 203 is still refused as existing, while " 205 " is trimmed and saved
    // as the fifth row.
    m_db.exec(QStringLiteral("DELETE FROM Govornice WHERE Lokal = '204'"));
    EXPECT_EQ(save(QString(), QStringLiteral("203")), R::Exists);
    EXPECT_EQ(save(QString(), QStringLiteral(" 205 ")), R::Saved);

    const QList<CabinSetting> rows = s.list();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].extension, QStringLiteral("200"));
    EXPECT_EQ(rows[0].correction, *Money::parse(QStringLiteral("7.5")));
    EXPECT_EQ(rows[1].extension, QStringLiteral("201"));
    // 201 keeps its 5 because both non-numeric saves were refused.
    EXPECT_EQ(rows[1].correction, Money::fromWhole(5));
    // 202's empty correction was saved as zero.
    EXPECT_EQ(rows[2].correction, Money());
    // A start value that is not a number is refused like a bad correction.
    EXPECT_EQ(save(QStringLiteral("201"), QStringLiteral("201"), QStringLiteral("5"), QStringLiteral("x")),
              R::NotANumber);
    EXPECT_EQ(rows[4].extension, QStringLiteral("205"));
    EXPECT_EQ(rows[4].start, *Money::parse(QStringLiteral("0.5")));

    // 200 still has its Temp call, so removing it is refused. 201 has no open call and goes.
    EXPECT_EQ(s.remove(QStringLiteral("200")), CabinSettings::RemoveResult::OpenCalls);
    EXPECT_EQ(s.remove(QStringLiteral("201")), CabinSettings::RemoveResult::Removed);
    EXPECT_EQ(s.list().size(), 4);
}

} // namespace
