// The billing link as start-up opens it and the record timer runs the file
// exchange: "ExtraConnectionRefreshData" = "1" sends every unsent call once
// and is reset, and a request file is answered on a tick.
#include "core/app/application.h"

#include "core/acquisition/timer1.h"
#include "core/db/calldatabase.h"
#include "core/db/schema.h"
#include "core/desk/billinglink.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Keeps only the text of each message and drops the title, so a test can count how often one text
// was shown.
class RecordingSink : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

class AppBilling : public test::AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        // The sink takes what the error boxes would show.
        run().ShowErrorBoxes = true;
        setErrorSink(&m_sink);
        set("Startup", "ServerSerialPort", "0");

        // Three Log rows bound as room, number and Govornica: 0111 and 0222 for room 101 with
        // Govornica 0, and 0333 for room 102 with Govornica 1. The expected outside rows are
        // exactly the two with 0.
        const QString calls = path(QStringLiteral("telefon.mdb"));
        ASSERT_TRUE(db::createDatabase(calls, db::CallDatabase::DefaultPassword));
        db::Connection c;
        ASSERT_EQ(c.open(calls, db::CallDatabase::DefaultPassword), db::OpenError::None);
        const char *rows[][3] = {{"0111", "101", "0"}, {"0222", "101", "0"}, {"0333", "102", "1"}};
        for (const auto &r : rows)
            c.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, Broj, Impuls, Cena, Trajanje, Govornica) "
                                     "VALUES ('2024-03-01 10:00:00', '21', ?, ?, '1', 10000, '00:00''10', ?)"))
                .bindAll({QString::fromLatin1(r[1]), QString::fromLatin1(r[0]), QString::fromLatin1(r[2]).toInt()})
                .run();

        m_outside = path(QStringLiteral("racuni.db"));
        db::Connection outside;
        // The outside database gets an empty Bracuni table for the link to write into, using the
        // same key as the call database.
        ASSERT_EQ(outside.open(m_outside, db::CallDatabase::DefaultPassword, true), db::OpenError::None);
        outside.exec(QStringLiteral("CREATE TABLE Bracuni (B_LOCAL TEXT, B_DATVREME TEXT, B_POZBROJ TEXT, "
                                    "b_brojimp INTEGER, B_CENARAZ INTEGER, B_TRAJANJERAZ TEXT, b_dvcentrale TEXT)"));
    }
    void TearDown() override
    {
        // The sink lives in the fixture, so it is unhooked before the fixture goes away.
        setErrorSink(nullptr);
        AppFolderTest::TearDown();
    }
    // Sorted by number, so the order in which calls were sent does not matter. A call sent twice
    // would show up as a repeated number.
    QStringList outsideNumbers()
    {
        db::Connection outside;
        EXPECT_EQ(outside.open(m_outside, db::CallDatabase::DefaultPassword), db::OpenError::None);
        QStringList numbers;
        auto q = outside.prepare(QStringLiteral("SELECT B_POZBROJ FROM Bracuni ORDER BY B_POZBROJ"));
        while (q.next())
            numbers << q.text(0);
        return numbers;
    }

    RecordingSink m_sink;
    QString m_outside;
};

TEST_F(AppBilling, StartUpSendsTheUnsentCallsOnceWhenAskedAndTheTimerAnswersRequests)
{
    set("Run", "ExtraConnection", m_outside);
    set("Run", "ExtraConnectionRefreshData", QStringLiteral("1"));
    // The exchange reads upit<n>.txt from this folder. The test expects the answer in odg<n>.txt
    // and the request renamed to upit<n>.arh.
    const QString folder = AppFolder::file(QStringLiteral("razmena"));
    ASSERT_TRUE(QDir().mkpath(folder));
    set("Razmena", "Folder", folder);
    set("Razmena", "FileUpitName", QStringLiteral("upit"));
    set("Razmena", "FileOdgovorName", QStringLiteral("odg"));
    set("Razmena", "EkstenzijaUpit", QStringLiteral("txt"));
    {
        QFile request(QDir(folder).filePath(QStringLiteral("upit5.txt")));
        ASSERT_TRUE(request.open(QIODevice::WriteOnly));
        // The request names one extension per CRLF-terminated line. Extension 101 matches the two
        // Log rows bound to room 101.
        request.write("101\r\n");
    }

    // Two complete starts. Because the first start resets the flag, the second must not send
    // again, so each number appears once and the count message appears exactly once across both
    // starts.
    for (int start = 0; start < 2; ++start) {
        Application app(site());
        ASSERT_EQ(app.startUp(), Application::StartResult::Running);
        BillingLink *link = app.billingLink();
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->isOpen());
        // One record-timer tick is enough to answer the waiting request before shutdown.
        app.timer1()->tick();
        app.shutDown();
    }
    // The second start no longer sends everything: the flag was reset.
    EXPECT_EQ(outsideNumbers(), QStringList({"0111", "0222"}));
    EXPECT_EQ(settings().GetIniValue(QStringLiteral("Run"), QStringLiteral("ExtraConnectionRefreshData"), QString()),
              QStringLiteral("0"));
    EXPECT_EQ(m_sink.messages.count(QStringLiteral("Upisano 2 Zapisa u Extra konekciju")), 1)
        << m_sink.messages.join(u'\n').toStdString();

    QFile answer(QDir(folder).filePath(QStringLiteral("odg5.txt")));
    ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
    EXPECT_TRUE(answer.readAll().startsWith("Cena=2\r\nBroj Razgovora=2\r\n"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("upit5.arh"))));
}

} // namespace
} // namespace velmora
