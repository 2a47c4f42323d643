// The journal of received text under the record pipeline: a restart books
// what was received and not booked, once; an exchange's resent records and
// half records at a reconnect; a full database reported once.

#include "core/db/journalposition.h"
#include "pipeline_support.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace velmora;
using velmora::testing::panasonicLine;
using velmora::testing::PipelineTest;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A record with its own dialled number, so that rows can be told apart.
QString call(int n)
{
    return panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:07AM"), QStringLiteral("1200"),
                         QStringLiteral("01"), QStringLiteral("01112%1").arg(n, 5, 10, QChar(u'0')), QString(),
                         QStringLiteral("00:01'05")) +
           kCrLf;
}

QString calls(int from, int to)
{
    QString text;
    for (int n = from; n < to; ++n)
        text += call(n);
    return text;
}

class JournalTest : public PipelineTest
{
protected:
    QString journal() { return path(QStringLiteral("Primljeno.jnl")); }

    // What start-up does: the journal, its position from the database and
    // the store for handling that books nothing.
    qsizetype attach() { return attach(journal()); }
    qsizetype attach(const QString &journalFile, const QString &place = QStringLiteral("test"))
    {
        return db::attachReceiveJournal(m_db, received(), journalFile, place);
    }

    // The process dies: memory is gone, the files stay.
    void crash() { received() = RecordBuffer(); }

    void pass()
    {
        qsizetype before = 0;
        do {
            before = received().size();
            driver().pipeline().ObradaRazgovora();
        } while (!received().isEmpty() && received().size() < before);
    }

    qint64 distinctNumbers()
    {
        auto q = m_db.prepare(QStringLiteral("SELECT count(DISTINCT Broj) FROM Log"));
        return q.next() ? q.integer(0) : -1;
    }

    QString fileText(const QString &name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(JournalTest, ACrashLosesNothingReceivedAndARestartBooksItOnce)
{
    driver();
    EXPECT_EQ(attach(), 0);
    received().append(calls(0, 10));
    pass();
    ASSERT_EQ(count(QStringLiteral("Log")), 10);

    // Received, not yet booked, and the last record cut in the middle.
    const QString last = call(14);
    received().append(calls(10, 14) + last.left(30));
    crash();

    EXPECT_EQ(attach(), 4 * call(0).size() + 30);
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), 14);
    // The exchange goes on where it stopped: the two halves join.
    received().append(last.mid(30));
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), 15);
    EXPECT_EQ(distinctNumbers(), 15);

    // A clean stop and start: nothing is pending, nothing is booked again.
    crash();
    EXPECT_EQ(attach(), 0);
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), 15);
}

// Two application folders reading in turn for one database (the reading
// desk of a server site changes, or two folders on one file): each journal
// keeps its own position, whoever booked last.
TEST_F(JournalTest, FoldersReadingInTurnEachBookTheirOwnJournalOnce)
{
    driver();
    const QString a = journal();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("b"))));
    const QString b = path(QStringLiteral("b/Primljeno.jnl"));

    attach(a);
    received().append(calls(0, 10));
    pass();
    // Reader A is killed with four records received and not booked.
    received().append(calls(10, 14));
    crash();

    // Reader B takes over with a journal of its own, books more than A ever
    // did and stops cleanly with one record still pending.
    EXPECT_EQ(attach(b), 0);
    received().append(calls(100, 130));
    pass();
    received().append(calls(130, 131));
    crash();
    ASSERT_EQ(count(QStringLiteral("Log")), 40);

    // A comes back: its own four records, once; then B: its one record.
    EXPECT_EQ(attach(a), 4 * call(0).size());
    pass();
    crash();
    EXPECT_EQ(attach(b), call(0).size());
    pass();
    crash();
    EXPECT_EQ(attach(a), 0);
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), 45);
    EXPECT_EQ(distinctNumbers(), 45);

    auto rows = m_db.prepare(QStringLiteral("SELECT count(*) FROM DnevniciPrijema WHERE Mesto = 'test'"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.integer(0), 2);
}

// A journal written before journals had an identity is booked up to the
// single position of those days, and carries an identity from then on.
TEST_F(JournalTest, AJournalOfTheFirstVersionIsTakenUpOnce)
{
    driver();
    const QByteArray booked = calls(0, 3).toUtf8();
    const QByteArray pending = calls(3, 5).toUtf8();
    {
        QFile file(journal());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("VELMORA-JOURNAL 1 " + QByteArray::number(1000).rightJustified(20, '0') + ' ' +
                   QByteArray::number(booked.size()).rightJustified(20, '0') + '\n' + booked + pending);
    }
    m_db.prepare(QStringLiteral("INSERT INTO PrijemniDnevnik (ID, Pozicija) VALUES (1, 1000)")).run();

    EXPECT_EQ(attach(), pending.size());
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
    const QString identity = RecordBuffer::readJournalIdentity(journal());
    EXPECT_EQ(identity.size(), 32);
    EXPECT_EQ(db::readJournalPosition(m_db, identity), 1000 + pending.size());

    crash();
    EXPECT_EQ(attach(), 0);
    EXPECT_EQ(RecordBuffer::readJournalIdentity(journal()), identity);
}

// A damaged header costs nothing that the database can vouch for: the text
// after the booked position is booked, once, and the file is kept aside.
TEST_F(JournalTest, ADamagedHeaderLosesNoTextAndBooksNothingTwice)
{
    const struct
    {
        const char *name;
        qsizetype damaged; // bytes overwritten at the start
        const char *place; // the folder that attaches it again
        int booked;        // calls in the database afterwards
    } cases[] = {
        {"magic", 18, "test", 14},
        {"whole header, known folder", 93, "test", 14},
        {"whole header, unknown folder", 93, "elsewhere", 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Log"));
        exec(QStringLiteral("DELETE FROM DnevniciPrijema"));
        QFile::remove(journal());
        for (const QString &aside : QDir(path(QStringLiteral("."))).entryList({QStringLiteral("Primljeno-ostecen-*")}))
            QFile::remove(path(aside));
        driver();
        attach();
        received().append(calls(0, 10));
        pass();
        received().append(calls(10, 14));
        crash();
        {
            QFile file(journal());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(c.damaged, 'X'));
        }
        const QByteArray before = [&] {
            QFile file(journal());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        attach(journal(), QString::fromLatin1(c.place));
        pass();
        EXPECT_EQ(count(QStringLiteral("Log")), c.booked);
        EXPECT_EQ(distinctNumbers(), c.booked);
        const QStringList aside =
            QDir(path(QStringLiteral("."))).entryList({QStringLiteral("Primljeno-ostecen-*.jnl")});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(path(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);
        EXPECT_TRUE(fileText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("oštećeno zaglavlje")));

        // The journal is whole again and goes on as usual.
        crash();
        EXPECT_EQ(attach(journal(), QString::fromLatin1(c.place)), 0);
        crash();
    }
}

TEST_F(JournalTest, TheJournalIsRewrittenWhenLargeAndStillBooksExactlyOnce)
{
    driver();
    attach();
    // Enough text for several rewrites; every pass books all it holds.
    const int batch = 2000;
    const int batches = int(RecordBuffer::RewriteAbove / (batch * call(0).size())) + 2;
    for (int b = 0; b < batches; ++b) {
        received().append(calls(b * batch, (b + 1) * batch));
        pass();
    }
    const int total = batches * batch;
    ASSERT_EQ(count(QStringLiteral("Log")), total);
    EXPECT_LT(QFile(journal()).size(), RecordBuffer::RewriteAbove + batch * call(0).size());

    received().append(calls(total, total + 3));
    crash();
    EXPECT_EQ(attach(), 3 * call(0).size());
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), total + 3);
    EXPECT_EQ(distinctNumbers(), total + 3);
}

TEST_F(JournalTest, RecordsResentAfterAReconnectAreIgnoredOnceGenuineRepeatsAreBooked)
{
    driver();
    attach();
    // Two genuine, identical calls within one connection are both booked.
    received().markConnectionStart(kCrLf);
    received().append(calls(0, 5) + call(5) + call(5));
    pass();
    ASSERT_EQ(count(QStringLiteral("Log")), 7);

    // The exchange reconnects and sends its last three records again.
    received().markConnectionStart(kCrLf);
    received().append(call(4) + call(5) + call(5) + calls(6, 8));
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), 9);
    EXPECT_EQ(fileText(QStringLiteral("Ignorisani.txt")).count(QStringLiteral("ponovo poslat")), 3);

    // After a restart the previous connection's records come from the
    // journal: a resend is still recognised.
    crash();
    attach();
    received().markConnectionStart(kCrLf);
    received().append(call(7) + call(8));
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), 10);
    EXPECT_EQ(distinctNumbers(), 9);
    EXPECT_EQ(fileText(QStringLiteral("Ignorisani.txt")).count(QStringLiteral("ponovo poslat")), 4);
}

// A half record left when the connection broke: the exchange either goes on
// where it stopped, or sends the whole record again (maybe after a login
// prompt).  Either way the call is booked once.
TEST_F(JournalTest, AHalfRecordAtADisconnectIsJoinedOrReplacedButNeverLost)
{
    // Each case has calls of its own: the journal's history holds the
    // earlier ones.
    struct Case
    {
        const char *name;
        std::function<QString(const QString &record, int next)> fresh;
    };
    const QList<Case> cases = {
        {"continues", [](const QString &r, int next) { return r.mid(25) + call(next); }},
        {"resends whole", [](const QString &r, int next) { return r + call(next); }},
        {"resends after a prompt",
         [](const QString &r, int next) { return QStringLiteral("Password:") + kCrLf + r + call(next); }},
    };
    driver();
    attach();
    int booked = 0;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Log"));
        const QString record = call(n + 1);
        received().append(call(n) + record.left(25));
        pass();
        ASSERT_EQ(count(QStringLiteral("Log")), 1);
        received().markConnectionStart(kCrLf);
        // The new text may arrive in pieces.
        const QString fresh = c.fresh(record, n + 2);
        received().append(fresh.left(5));
        received().append(fresh.mid(5));
        pass();
        EXPECT_EQ(count(QStringLiteral("Log")), 3);
        EXPECT_EQ(distinctNumbers(), 3);
        booked += int(count(QStringLiteral("Log")));
        n += 10;
    }
    EXPECT_EQ(booked, 9);
    // After all that the journal still matches the buffer.
    crash();
    EXPECT_EQ(attach(), 0);
}

TEST_F(JournalTest, AFullDatabaseIsReportedOnceKeepsEveryRecordAndSaysWhenItClears)
{
    VELMORA_FILE_ENGINE_ONLY(); // the file's page limit stands in for a full disk
    driver();
    attach();
    received().append(calls(0, 5));
    pass();
    ASSERT_EQ(count(QStringLiteral("Log")), 5);

    auto pages = m_db.prepare(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.next());
    const qint64 full = pages.integer(0);
    pages.reset();
    exec(QStringLiteral("PRAGMA max_page_count = %1").arg(full));
    // First a number without price data: it goes to the unknown numbers'
    // file only with a pass that is stored.
    const QString text =
        panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:07AM"), QStringLiteral("1200"),
                      QStringLiteral("01"), QStringLiteral("0991234567"), QString(), QStringLiteral("00:01'05")) +
        kCrLf + calls(5, 2005);
    const auto unknownLines = [this] { return fileText(QStringLiteral("Nepoznati.txt")).count(QStringLiteral("099")); };
    for (int i = 0; i < 5; ++i) {
        received().append(i == 0 ? text : QString());
        driver().pipeline().ObradaRazgovora();
    }
    EXPECT_EQ(count(QStringLiteral("Log")), 5);
    EXPECT_EQ(received(), text);
    const QString errors = fileText(QStringLiteral("ErrorLog.txt"));
    EXPECT_EQ(errors.count(QStringLiteral("FunctionObrada Razgovora")), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("full"))) << errors.toStdString();
    EXPECT_EQ(unknownLines(), 0);

    exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    pass();
    EXPECT_EQ(count(QStringLiteral("Log")), 2006);
    EXPECT_EQ(fileText(QStringLiteral("ErrorLog.txt")).count(QStringLiteral("Upis u bazu ponovo radi")), 1);
    EXPECT_EQ(unknownLines(), 1);
}

// On a database server: the server ends the session in the middle of the
// work (a restart, a dropped network).  The pass fails as a storage fault,
// its records wait, and the next pass connects again and books each once.
TEST_F(JournalTest, ALostServerConnectionKeepsEveryRecordAndBooksEachOnce)
{
    if (!test::onServer())
        GTEST_SKIP() << "a connection to a database server";
    driver();
    attach();
    received().append(calls(0, 5));
    pass();
    ASSERT_EQ(count(QStringLiteral("Log")), 5);

    db::Connection admin;
    ASSERT_EQ(admin.open(dbLocation(), QStringLiteral("k")), db::OpenError::None);
    ASSERT_TRUE(test::endServerSession(admin, test::serverSession(m_db)));

    const QString text = calls(5, 105);
    received().append(text);
    driver().pipeline().ObradaRazgovora();
    EXPECT_EQ(received(), text);
    const QString errors = fileText(QStringLiteral("ErrorLog.txt"));
    EXPECT_EQ(errors.count(QStringLiteral("FunctionObrada Razgovora")), 1) << errors.toStdString();

    pass();
    EXPECT_TRUE(received().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Log")), 105);
    EXPECT_EQ(distinctNumbers(), 105);
    EXPECT_EQ(fileText(QStringLiteral("ErrorLog.txt")).count(QStringLiteral("Upis u bazu ponovo radi")), 1);
}
