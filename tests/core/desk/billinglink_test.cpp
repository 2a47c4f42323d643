// The billing link against a second real encrypted database file: every
// booked non-cabin call arrives once in the chosen layout, a booking that
// rolls back sends nothing, calls booked while the outside database is
// down stay unsent and arrive once it is back (in the same run or the
// next), and the request folder's files get their three-line answers.
#include "dbtestsupport.h"

#include "core/desk/billinglink.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace velmora {
namespace {

// The same key creates the outside file in SetUp and reopens it in outsideRows and outsideExec, so
// all three must agree on it.
const QString OutsideKey = QStringLiteral("outside-key");

// The Log fields of one booked call; book() writes every call to Log but hands only those with
// cabin false to the link.
struct Call
{
    QString broj;
    QString room;
    QString datum;
    QString impuls;
    // Passed through Money::fromUnits into Log's Cena; in the layout test 123400 units arrive
    // unchanged as "123400" in the outside row.
    qint64 cenaUnits = 0;
    QString trajanje;
    bool cabin = false;
};

class BillingLinkTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        // Both outside tables are created up front, so either layout has a place to write and the
        // Hotel case can show that no table of its own name is made.
        m_outsidePath = path(QStringLiteral("racuni.db"));
        db::Connection outside;
        ASSERT_EQ(outside.open(m_outsidePath, OutsideKey, true), db::OpenError::None);
        outside.exec(QStringLiteral("CREATE TABLE Bracuni (B_LOCAL TEXT, B_DATVREME TEXT, B_POZBROJ TEXT, "
                                    "b_brojimp INTEGER, B_CENARAZ INTEGER, B_TRAJANJERAZ TEXT, b_dvcentrale TEXT)"));
        outside.exec(QStringLiteral("CREATE TABLE centrala (lokal TEXT, Datum TEXT, Vreme TEXT, pozbroj TEXT, "
                                    "brojimp INTEGER, cenaraz INTEGER, Trajanje TEXT, dcentra TEXT)"));
    }

    // Bracuni is the default layout; the separators are ':' and '\'', and the duration "00:01'23"
    // arriving as "00:01:23" shows the second one turned into ':'.
    std::unique_ptr<BillingLink> makeLink(const QString &table = QStringLiteral("Bracuni"))
    {
        BillingLinkOptions o;
        o.connection = m_outsidePath;
        o.key = OutsideKey;
        o.tableName = table;
        o.separators = [] { return std::pair<QChar, QChar>(u':', u'\''); };
        return std::make_unique<BillingLink>(m_db, o);
    }

    // What the booking does: the Log row, then the link's copy.
    qint64 book(BillingLink &link, const Call &c)
    {
        // Lokal is always '21' here while the room goes to Soba, so the layout test can tell that
        // the outside row carries the room, not the extension.
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, Broj, Impuls, Cena, Trajanje, Govornica) "
                                    "VALUES (?, '21', ?, ?, ?, ?, ?, ?)"))
            .bindAll({c.datum, c.room, c.broj, c.impuls, QVariant::fromValue(Money::fromUnits(c.cenaUnits)), c.trajanje,
                      c.cabin})
            .run();
        // The new Log ID is the only link between the Log row and its copy; the copy's date,
        // pulses and price are left empty, so those fields must come from the Log row itself.
        const qint64 id = m_db.lastInsertId();
        if (!c.cabin)
            link.UpisiLogExtra(BillingCopy{QDate(), QString(), 0, Money(), c.room, c.broj, c.trajanje, id});
        return id;
    }
    qint64 book(BillingLink &link, const QString &broj)
    {
        // With these defaults the bulk resend expects "0111|1|10000|00:00:10", the duration's
        // apostrophe again becoming ':'.
        return book(link, Call{broj, QStringLiteral("101"), QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("1"),
                               10000, QStringLiteral("00:00'10")});
    }

    // Three rounds of processEvents let queued events run before the next check, without any wait
    // on time.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Every outside row, "|"-joined, in insertion order.
    QStringList outsideRows(const QString &table)
    {
        db::Connection outside;
        EXPECT_EQ(outside.open(m_outsidePath, OutsideKey), db::OpenError::None);
        QStringList rows;
        // A missing table yields an empty list rather than a failed query, which the Hotel case
        // relies on.
        if (!outside.PostojiTabela(table))
            return rows;
        auto q = outside.prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
        while (q.next()) {
            QStringList fields;
            for (int c = 0; c < q.columnCount(); ++c)
                fields << q.text(c);
            // Fields are joined by '|', so in the Bracuni layout section 2 is B_POZBROJ, the
            // dialled number.
            rows << fields.join(u'|');
        }
        return rows;
    }
    QStringList sentNumbers() // B_POZBROJ of every Bracuni row
    {
        QStringList numbers;
        for (const QString &row : outsideRows(QStringLiteral("Bracuni")))
            numbers << row.section(u'|', 2, 2);
        // Sorted, so the comparison does not depend on the order in which calls were sent.
        numbers.sort();
        return numbers;
    }
    bool sent(qint64 id)
    {
        // ZapisPoslat is the Log flag the link sets once a call has arrived outside; the row must
        // exist.
        auto q = m_db.prepare(QStringLiteral("SELECT ZapisPoslat FROM Log WHERE ID = ?"));
        q.bind(1, id);
        EXPECT_TRUE(q.next());
        return q.truth(0);
    }
    void outsideExec(const QString &sql)
    {
        // A fresh connection per call, closed at the end of its scope, so the change is visible to
        // the link's own connection.
        db::Connection outside;
        ASSERT_EQ(outside.open(m_outsidePath, OutsideKey), db::OpenError::None);
        outside.exec(sql);
    }

    QString m_outsidePath;
};

struct LayoutCase
{
    const char *tableName;
    const char *table;    // where the rows must arrive
    const char *expected; // the first call's row
};

class BillingLayoutTest : public BillingLinkTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(BillingLayoutTest, EveryBookedNonCabinCallArrivesOnceInTheChosenLayout)
{
    const LayoutCase &lc = GetParam();
    std::unique_ptr<BillingLink> link = makeLink(QString::fromLatin1(lc.tableName));
    // The link must be open before booking, or the copies would only wait.
    ASSERT_TRUE(link->OtvoriVezu());
    int pictureOn = 0;
    int pictureOff = 0;
    // Counts the link's sending signal by its argument; two sends below must give two on and two
    // off.
    QObject::connect(link.get(), &BillingLink::sending, [&](bool on) { ++(on ? pictureOn : pictureOff); });

    // The room, not the extension; pulses whole (halves to even); the
    // duration with both separators as ":".
    const qint64 first =
        book(*link, Call{QStringLiteral("0113334444"), QStringLiteral("101"), QStringLiteral("2024-03-01 10:15:30"),
                         QStringLiteral("2.5"), 123400, QStringLiteral("00:01'23")});
    // Room "1'2" keeps its apostrophe, and 99999 pulses are expected to arrive as 32767.
    const qint64 second =
        book(*link, Call{QStringLiteral("064111222"), QStringLiteral("1'2"), QStringLiteral("2024-03-01 11:00:00"),
                         QStringLiteral("99999"), 5000, QStringLiteral("01:00'00")});
    // Booked as a cabin call, so book() gives the link no copy and it stays unsent.
    const qint64 cabin =
        book(*link, Call{QStringLiteral("0215556666"), QStringLiteral("101"), QStringLiteral("2024-03-01 12:00:00"),
                         QStringLiteral("3"), 30000, QStringLiteral("00:02'00"), true});
    // A booking that rolls back sends nothing.
    {
        // The transaction is destroyed without commit, so the Log row rolls back; settle runs
        // while it is still open, and still nothing may arrive.
        db::Transaction pass(m_db);
        book(*link, QStringLiteral("0999"));
        settle();
    }
    ASSERT_TRUE(test::waitFor([&] { return link->pendingCount() == 0; }));

    const QStringList rows = outsideRows(QString::fromLatin1(lc.table));
    // Exactly two rows: the first and second calls; neither the cabin call nor the rolled-back
    // one.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), QString::fromLatin1(lc.expected));
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("1'2|"))) << rows.at(1).toStdString();
    EXPECT_TRUE(rows.at(1).contains(QStringLiteral("|32767|"))) << rows.at(1).toStdString();
    EXPECT_TRUE(sent(first));
    EXPECT_TRUE(sent(second));
    EXPECT_FALSE(sent(cabin)) << "a cabin call waits until it is moved to a room";
    EXPECT_EQ(pictureOn, 2);
    EXPECT_EQ(pictureOff, 2);
    // For Hotel the rows land in centrala, and outsideRows returns nothing because no Hotel table
    // exists.
    if (QString::fromLatin1(lc.table) != QString::fromLatin1(lc.tableName)) {
        EXPECT_TRUE(outsideRows(QString::fromLatin1(lc.tableName)).isEmpty());
    }

    // Nothing goes twice: not by a second copy, a send, or the bulk resend.
    link->UpisiLogExtra(BillingCopy{QDate(), QString(), 0, Money(), QString(), QString(), QString(), first});
    // A second copy of an already sent id, then sendPending and the bulk resend: none may add a
    // row, which the count of two below proves.
    settle();
    link->sendPending();
    EXPECT_EQ(link->PosaljiNeposlate(), 0);
    EXPECT_EQ(outsideRows(QString::fromLatin1(lc.table)).size(), 2);

    // The cabin call moved to a room goes by its id.
    m_db.prepare(QStringLiteral("UPDATE Log SET Soba = '205' WHERE ID = ?")).bind(1, cabin).run();
    // After the cabin call is moved to room 205, a copy carrying only the room and its id is
    // enough for it to be sent.
    link->UpisiLogExtra(
        BillingCopy{QDate(), QString(), 0, Money(), QStringLiteral("205"), QString(), QString(), cabin});
    ASSERT_TRUE(test::waitFor([&] { return link->pendingCount() == 0; }));
    EXPECT_TRUE(sent(cabin));
    const QStringList after = outsideRows(QString::fromLatin1(lc.table));
    ASSERT_EQ(after.size(), 3);
    EXPECT_TRUE(after.at(2).startsWith(QStringLiteral("205|")));
}

// The centrala layout has one more column than Bracuni, the time alone ("10:15:30") after the full
// date and time.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BillingLayoutTest,
    ::testing::Values(LayoutCase{"Bracuni", "Bracuni",
                                 "101|2024-03-01 10:15:30|0113334444|2|123400|00:01:23|2024-03-01 10:15:30"},
                      LayoutCase{"centrala", "centrala",
                                 "101|2024-03-01 10:15:30|10:15:30|0113334444|2|123400|00:01:23|2024-03-01 10:15:30"},
                      // Any other name means the centrala layout, not a table of that name.
                      LayoutCase{"Hotel", "centrala",
                                 "101|2024-03-01 10:15:30|10:15:30|0113334444|2|123400|00:01:23|2024-03-01 10:15:30"}),
    [](const auto &info) { return std::string(info.param.tableName); });

// The outside database goes down and comes back, in the same run or after
// a restart: the calls booked meanwhile keep ZapisPoslat 0 and arrive once.
struct OutageCase
{
    const char *name;
    // True renames the outside file away; false keeps the file but renames the Bracuni table.
    bool fileMissing; // else the table cannot be written
    bool restart;
};

class BillingOutageTest : public BillingLinkTest, public ::testing::WithParamInterface<OutageCase>
{
protected:
    void goDown()
    {
        if (GetParam().fileMissing)
            ASSERT_TRUE(QFile::rename(m_outsidePath, m_outsidePath + QStringLiteral(".away")));
        else
            outsideExec(QStringLiteral("ALTER TABLE Bracuni RENAME TO Bracuni_away"));
    }
    void comeBack()
    {
        if (GetParam().fileMissing)
            ASSERT_TRUE(QFile::rename(m_outsidePath + QStringLiteral(".away"), m_outsidePath));
        else
            outsideExec(QStringLiteral("ALTER TABLE Bracuni_away RENAME TO Bracuni"));
    }
};

TEST_P(BillingOutageTest, CallsBookedWhileDownArriveOnceAfterItReturns)
{
    const OutageCase &oc = GetParam();
    std::unique_ptr<BillingLink> link = makeLink();
    ASSERT_TRUE(link->OtvoriVezu());
    // One call is sent while all is up, proving the link works before the outage.
    const qint64 before = book(*link, QStringLiteral("01"));
    ASSERT_TRUE(test::waitFor([&] { return sent(before); }));

    // The link is destroyed before going down; the new one opens only when the file is still
    // there, an unwritable table does not stop it opening.
    if (oc.restart) {
        link.reset();
        goDown();
        link = makeLink();
        EXPECT_EQ(link->OtvoriVezu(), !oc.fileMissing);
    } else {
        goDown();
    }
    const qint64 a = book(*link, QStringLiteral("02"));
    const qint64 b = book(*link, QStringLiteral("03"));
    settle();
    // While down nothing goes out: sendPending reports 0 and both calls stay counted as pending.
    EXPECT_EQ(link->sendPending(), 0);
    EXPECT_FALSE(sent(a));
    EXPECT_FALSE(sent(b));
    EXPECT_EQ(link->pendingCount(), 2);

    comeBack();
    // After a restart, opening the new link alone must send both waiting calls, since they are
    // checked without a sendPending; in the same run one sendPending sends both.
    if (oc.restart) {
        link.reset();
        link = makeLink();
        EXPECT_TRUE(link->OtvoriVezu());
    } else {
        EXPECT_EQ(link->sendPending(), 2);
    }
    EXPECT_TRUE(sent(a));
    EXPECT_TRUE(sent(b));
    EXPECT_EQ(link->sendPending(), 0);
    // Each number arrives exactly once, the one sent before the outage included.
    EXPECT_EQ(sentNumbers(), QStringList({"01", "02", "03"}));
}

// Three cases: an unwritable table in the same run or across a restart, and a missing file across
// a restart.
INSTANTIATE_TEST_SUITE_P(Outages, BillingOutageTest,
                         ::testing::Values(OutageCase{"TableUnwritableSameRun", false, false},
                                           OutageCase{"TableUnwritableAcrossRestart", false, true},
                                           OutageCase{"FileMissingAcrossRestart", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BillingLinkTest, BulkResendTakesEveryUnsentNonCabinCallInTheConfiguredLayout)
{
    // Calls booked before the link existed go only when all are asked for.
    std::unique_ptr<BillingLink> off = makeLink(QStringLiteral("centrala"));
    // This link is never opened, so the call it is given stays unsent until a bulk resend.
    const qint64 old = book(*off, QStringLiteral("0111"));
    book(*off, Call{QStringLiteral("0222"), QStringLiteral("7"), QStringLiteral("2024-03-01 09:00:00"),
                    QStringLiteral("1"), 10000, QStringLiteral("00:00'05"), true});
    off.reset();

    std::unique_ptr<BillingLink> link = makeLink(QStringLiteral("centrala"));
    ASSERT_TRUE(link->OtvoriVezu());
    EXPECT_FALSE(sent(old));
    // Only one of the two unsent calls goes; the other is a cabin call.
    EXPECT_EQ(link->PosaljiNeposlate(), 1);
    const QStringList rows = outsideRows(QStringLiteral("centrala"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0), QStringLiteral("101|2024-03-01 10:00:00|10:00:00|0111|1|10000|00:00:10|2024-03-01 10:00:00"));
    // A second bulk resend finds nothing, since the first one marked its call sent.
    EXPECT_EQ(link->PosaljiNeposlate(), 0);
}

// The request folder: prefix "upit", answers "odg", extension "txt".
class RequestFolderTest : public BillingLinkTest
{
protected:
    void SetUp() override
    {
        BillingLinkTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir(site().folder()).mkpath(QStringLiteral("razmena")));
        // Requests are upit<name>.txt and their answers odg<name>.txt in the razmena folder.
        m_exchange = {path(QStringLiteral("razmena")), QStringLiteral("upit"), QStringLiteral("odg"),
                      QStringLiteral("txt")};
        const auto call = [this](const QString &room, qint64 units, bool paid) {
            m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, Cena, naplaceno) VALUES "
                                        "('2024-03-01 10:00:00', '21', ?, ?, ?)"))
                .bindAll({room, QVariant::fromValue(Money::fromUnits(units)), paid})
                .run();
        };
        // Room 101 has 15000 + 22500 = 37500 unpaid units, which answers as "Cena=3.75"; the paid
        // 99900 are left out.
        call(QStringLiteral("101"), 15000, false);
        call(QStringLiteral("101"), 22500, false);
        call(QStringLiteral("101"), 99900, true);
        // A room with an apostrophe: 10000 unpaid units answer as "Cena=1" with one call.
        call(QStringLiteral("1'0"), 10000, false);
    }
    QString file(const QString &name) const { return QDir(m_exchange.folder).filePath(name); }
    void write(const QString &name, const QByteArray &text)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList lines(const QString &name)
    {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        // Splitting on CR LF, a three-line answer gives four parts, the last one empty.
        return QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"));
    }

    ExchangeOptions m_exchange;
};

TEST_F(RequestFolderTest, EachRequestGetsItsThreeLineAnswerAndIsArchived)
{
    // Only the first line names the room; the rest is ignored.
    write(QStringLiteral("upit7.txt"), "101\r\nignored\r\n");
    // A room with no calls answers with an empty price and zero calls.
    write(QStringLiteral("upit8.txt"), "999");
    write(QStringLiteral("upitQ.txt"), "1'0\r\n");
    write(QStringLiteral("odg7.txt"), "an old answer that is replaced");
    // Neither other.txt (wrong prefix) nor upit9.dat (wrong extension) is a request; both stay
    // untouched.
    write(QStringLiteral("other.txt"), "101");
    write(QStringLiteral("upit9.dat"), "101");

    // The return value counts the answered requests: 7, 8 and Q.
    EXPECT_EQ(ObradiUpite(m_db, m_exchange), 3);

    const QStringList a7 = lines(QStringLiteral("odg7.txt"));
    ASSERT_EQ(a7.size(), 4); // three lines, each ended by CR LF
    EXPECT_EQ(a7.at(0), QStringLiteral("Cena=3.75"));
    EXPECT_EQ(a7.at(1), QStringLiteral("Broj Razgovora=2"));
    EXPECT_FALSE(a7.at(2).isEmpty());
    EXPECT_EQ(lines(QStringLiteral("odg8.txt")).mid(0, 2), QStringList({"Cena=", "Broj Razgovora=0"}));
    EXPECT_EQ(lines(QStringLiteral("odgQ.txt")).mid(0, 2), QStringList({"Cena=1", "Broj Razgovora=1"}));

    // Each answered request is renamed to .arh beside its answer; the old odg7.txt is overwritten
    // and no other file remains.
    EXPECT_EQ(QDir(m_exchange.folder).entryList(QDir::Files, QDir::Name),
              QStringList({"odg7.txt", "odg8.txt", "odgQ.txt", "other.txt", "upit7.arh", "upit8.arh", "upit9.dat",
                           "upitQ.arh"}))
        << "requests archived, no temporary file left behind";
    EXPECT_EQ(lines(QStringLiteral("upit7.arh")).first(), QStringLiteral("101"));
}

TEST_F(RequestFolderTest, ARequestThatCannotBeAnsweredStaysForTheNextTick)
{
    write(QStringLiteral("upit1.txt"), "101");
    write(QStringLiteral("upit2.txt"), "101");
    // The answer's place is taken by a folder: it cannot be written.
    ASSERT_TRUE(QDir(m_exchange.folder).mkdir(QStringLiteral("odg1.txt")));

    // Only request 2 is answered; request 1 keeps its .txt name.
    EXPECT_EQ(ObradiUpite(m_db, m_exchange), 1);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("upit1.txt"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("upit1.arh"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("upit2.arh"))));

    ASSERT_TRUE(QDir(m_exchange.folder).rmdir(QStringLiteral("odg1.txt")));
    // With the folder gone the next pass answers request 1 and archives it.
    EXPECT_EQ(ObradiUpite(m_db, m_exchange), 1);
    EXPECT_EQ(lines(QStringLiteral("odg1.txt")).first(), QStringLiteral("Cena=3.75"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("upit1.txt"))));
}

} // namespace
} // namespace velmora
