// A pass of records as the record pipeline books it: one transaction, a
// savepoint per record, and on a server the rows sent without waiting for
// each answer.  Whatever the engine, a refused row loses its own record
// and nothing else, and no commit hides a failure.

#include "dbtest.h"

#include <algorithm>

using namespace velmora;
using namespace velmora::db;
using velmora::db::test::DbTest;

namespace {

const QString Key = QStringLiteral("k71-m");

class WriteBehindTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(m_conn.open(dbLocation(), Key, true), OpenError::None) << m_conn.lastErrorText().toStdString();
        m_conn.exec(QStringLiteral("CREATE TABLE Log (ID INTEGER PRIMARY KEY AUTOINCREMENT, Broj TEXT(30), "
                                   "Lokal TEXT(10))"));
        m_conn.exec(QStringLiteral("CREATE TABLE Note (Broj TEXT(30))")); // no key of its own
        velmora::test::refuseWhen(m_conn, QStringLiteral("refuse"), QStringLiteral("INSERT"), QStringLiteral("Log"),
                                  QStringLiteral("NEW.Lokal = 'bad'"), QStringLiteral("refused"));
    }

    int insert(const QString &broj, const QString &lokal = QStringLiteral("x"))
    {
        return m_conn.cached(QStringLiteral("INSERT INTO Log (Broj, Lokal) VALUES (?, ?)"))
            .bind(1, broj)
            .bind(2, lokal)
            .run();
    }

    QStringList column(const QString &sql)
    {
        Statement q = m_conn.prepare(sql);
        QStringList values;
        while (q.next())
            values << q.text(0);
        return values;
    }

    Connection m_conn;
};

// Records of one or more rows; a record with a refused row is lost whole.
TEST_F(WriteBehindTest, ARefusedRowLosesOnlyItsRecordWhereverItsFailureShows)
{
    struct Case
    {
        const char *name;
        QList<QStringList> records; // the Lokal of each row
    };
    QList<QStringList> many;
    for (int i = 0; i < 2600; ++i)
        many << QStringList{i % 700 == 350 ? QStringLiteral("bad") : QStringLiteral("x")};
    const Case cases[] = {
        {"one bad record between good ones", {{"x"}, {"bad"}, {"x"}}},
        {"the second row of a record", {{"x", "x"}, {"x", "bad", "x"}, {"x"}}},
        {"the last record", {{"x"}, {"bad"}}},
        {"the first and one in the middle", {{"bad"}, {"x", "x"}, {"bad"}, {"x"}}},
        {"more rows than wait at once", many},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_conn.exec(QStringLiteral("DELETE FROM Log"));
        QStringList expectedRows;
        QStringList expectedLost;
        QStringList failedAtOnce;
        {
            Transaction pass(m_conn);
            const WriteBehind behind(m_conn);
            for (int r = 0; r < c.records.size(); ++r) {
                const QString label = QStringLiteral("record %1").arg(r);
                if (c.records.at(r).contains(QStringLiteral("bad")))
                    expectedLost << label;
                try {
                    Transaction one(m_conn, label);
                    for (int row = 0; row < c.records.at(r).size(); ++row) {
                        const QString broj = QStringLiteral("%1.%2").arg(r).arg(row);
                        EXPECT_EQ(insert(broj, c.records.at(r).at(row)), 1);
                        if (!c.records.at(r).contains(QStringLiteral("bad")))
                            expectedRows << broj;
                    }
                    // Another row without a key, after the refused one.
                    m_conn.cached(QStringLiteral("INSERT INTO Note (Broj) VALUES (?)")).bind(1, label).run();
                    one.commit();
                } catch (const DbError &e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("refused"))) << e.what();
                    failedAtOnce << label;
                }
            }
            pass.commit();
        }
        QStringList lost;
        for (const Connection::LostWrite &w : m_conn.takeLostWrites()) {
            EXPECT_TRUE(w.message.contains(QStringLiteral("refused"))) << w.message.toStdString();
            lost << w.label;
        }
        if (!velmora::test::onServer()) {
            EXPECT_TRUE(lost.isEmpty()); // the file answers every row at once
        }
        if (velmora::test::onServer() && c.records.size() < 10) {
            EXPECT_TRUE(failedAtOnce.isEmpty()); // the refusals came after the records had ended
        }
        QStringList failed = failedAtOnce + lost;
        std::sort(failed.begin(), failed.end());
        std::sort(expectedLost.begin(), expectedLost.end());
        EXPECT_EQ(failed, expectedLost);
        EXPECT_EQ(column(QStringLiteral("SELECT Broj FROM Log ORDER BY ID")), expectedRows);
        QStringList notes = column(QStringLiteral("SELECT Broj FROM Note ORDER BY rowid"));
        for (const QString &label : expectedLost)
            EXPECT_FALSE(notes.contains(label)) << label.toStdString();
        EXPECT_EQ(notes.size(), c.records.size() - expectedLost.size());
        m_conn.exec(QStringLiteral("DELETE FROM Note"));
    }
}

// A record still open when its refused row shows gets the failure from its
// next statement that needs an answer, and cannot keep its work; a key asked
// for is the row's own.
TEST_F(WriteBehindTest, AnOpenRecordGetsTheFailureOfItsRowFromItsNextAnsweredStatement)
{
    Transaction pass(m_conn);
    const WriteBehind behind(m_conn);
    {
        Transaction one(m_conn, QStringLiteral("first"));
        insert(QStringLiteral("1"));
        one.commit();
    }
    bool failed = false;
    bool kept = true;
    {
        Transaction one(m_conn, QStringLiteral("second"));
        try {
            insert(QStringLiteral("2"), QStringLiteral("bad"));
            Statement &q = m_conn.cached(QStringLiteral("SELECT count(*) FROM Log"));
            q.next();
            q.reset();
        } catch (const DbError &e) {
            failed = e.message().contains(QStringLiteral("refused"));
        }
        try {
            insert(QStringLiteral("2b"));
            one.commit();
        } catch (const DbError &) {
            kept = false; // a server's savepoint keeps nothing after a failure
        }
    }
    qint64 key = 0;
    {
        Transaction one(m_conn, QStringLiteral("third"));
        insert(QStringLiteral("3"));
        key = m_conn.lastInsertId();
        one.commit();
    }
    pass.commit();
    EXPECT_TRUE(failed);
    EXPECT_EQ(kept, !velmora::test::onServer());
    EXPECT_TRUE(m_conn.takeLostWrites().isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT Broj FROM Log ORDER BY ID")),
              kept ? QStringList({"1", "2b", "3"}) : QStringList({"1", "3"}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM Log WHERE Broj = '3'")), QStringList{QString::number(key)});
}

// Writing behind is asked for one transaction: in the next one (work done
// after a pass, such as the alarms) every row is answered at once.
TEST_F(WriteBehindTest, WritingBehindEndsWithItsTransaction)
{
    Transaction first(m_conn);
    const WriteBehind behind(m_conn);
    insert(QStringLiteral("1"));
    first.commit();
    Transaction second(m_conn);
    Transaction one(m_conn, QStringLiteral("after the pass"));
    EXPECT_THROW(insert(QStringLiteral("2"), QStringLiteral("bad")), DbError);
}

// A failure inside a transaction that the caller caught: the file undid the
// statement alone; a server undid the whole transaction, and its commit
// must say so rather than report a success with nothing stored.
TEST_F(WriteBehindTest, ACommitNeverHidesAFailureOfItsTransaction)
{
    bool committed = true;
    {
        Transaction t(m_conn);
        insert(QStringLiteral("1"));
        EXPECT_THROW(insert(QStringLiteral("2"), QStringLiteral("bad")), DbError);
        try {
            t.commit();
        } catch (const DbError &) {
            committed = false;
        }
    }
    EXPECT_EQ(committed, !velmora::test::onServer());
    EXPECT_EQ(column(QStringLiteral("SELECT Broj FROM Log")), committed ? QStringList{"1"} : QStringList());
    // The connection goes on as before.
    {
        Transaction t(m_conn);
        insert(QStringLiteral("3"));
        t.commit();
    }
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Log")), QStringList{committed ? "2" : "1"});
}

// On a server: a storage fault of a row that waited (here the server says
// the disk is full) is never taken for one bad record: the commit fails
// and the whole transaction is kept for a later try.
TEST_F(WriteBehindTest, AStorageFaultOfAWaitingRowFailsTheWholeTransaction)
{
    if (!velmora::test::onServer())
        GTEST_SKIP() << "the file answers every row at once";
    m_conn.exec(QStringLiteral("CREATE FUNCTION full_refuse() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                               "IF NEW.Lokal = 'full' THEN RAISE EXCEPTION 'no space' USING ERRCODE = 'disk_full'; "
                               "END IF; RETURN NEW; END $f$"));
    m_conn.exec(
        QStringLiteral("CREATE TRIGGER full_refuse BEFORE INSERT ON Log FOR EACH ROW EXECUTE FUNCTION full_refuse()"));
    int code = 0;
    {
        Transaction pass(m_conn);
        const WriteBehind behind(m_conn);
        for (const char *lokal : {"x", "full", "x"}) {
            Transaction one(m_conn, QString::fromLatin1(lokal));
            insert(QStringLiteral("1"), QString::fromLatin1(lokal));
            one.commit();
        }
        try {
            pass.commit();
        } catch (const DbError &e) {
            code = e.code();
        }
    }
    EXPECT_EQ(code, 13); // full: the records wait
    EXPECT_TRUE(m_conn.takeLostWrites().isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Log")), QStringList{"0"});
}

} // namespace
