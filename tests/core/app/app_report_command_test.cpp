// The scheduled report: the program run with --report writes the outgoing
// call report of a period as a PDF, the same as the window prints it, from
// the folder's configured database; a wrong request ends with its message.
#include "../alarms/smtpsink.h"
#include "core/app/commandline.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "pdftext.h"
#include "processsupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Each test gets a folder whose settings point lokacija at a fresh database opened with Key. The
// database holds one Direktne line and three outgoing calls on CO 01.
class ReportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString db = m_dir.filePath(QStringLiteral("telefon.mdb"));
        const KEAppIni ini(m_dir.filePath(QStringLiteral("Velmora.ini")));
        ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), db));
        ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), Key));
        ASSERT_TRUE(db::createDatabase(db, Key));
        db::Connection conn;
        ASSERT_EQ(conn.open(db, Key), db::OpenError::None);
        conn.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj) VALUES ('01', '0115550001')"));
        // The two calls inside the period hold 12500 and 20000 units. The detailed report test
        // looks for 3.25 in the PDF.
        const struct
        {
            const char *datum, *lokal, *broj;
            qint64 units;
        } calls[] = {
            {"2024-03-04 10:00:00", "101", "0631234567", 12500},
            {"2024-03-31 23:59:30", "102", "0114445556", 20000},
            {"2024-04-01 00:00:00", "101", "0637777777", 90000}, // after the period
        };
        for (const auto &c : calls) {
            conn.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, CO, Broj, Trajanje, Cena) "
                                        "VALUES (?, ?, '01', ?, '00:01:00', ?)"))
                .bind(1, QString::fromLatin1(c.datum))
                .bind(2, QString::fromLatin1(c.lokal))
                .bind(3, QString::fromLatin1(c.broj))
                .bind(4, Money::fromUnits(c.units))
                .run();
        }
    }

    // The result is -1 on a 60 s timeout, otherwise the exit code. errors receives standard error
    // only.
    int run(const QStringList &args, QString *errors = nullptr)
    {
        QProcess p;
        p.start(velmoraExecutable(), QStringList{QStringLiteral("--home"), m_dir.path()} + args);
        if (!p.waitForFinished(60000))
            return -1;
        if (errors)
            *errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    // The same key is written to the settings and used to create and open the database.
    static inline const QString Key = QStringLiteral("report-key");
    QTemporaryDir m_dir;
};

TEST_F(ReportCommand, WritesTheDetailedReportOfThePeriodAsPdf)
{
    // The test needs pdftotext on the PATH to read the PDF back as text.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
    const QString pdf = m_dir.filePath(QStringLiteral("mart.pdf"));
    QString errors;
    ASSERT_EQ(
        run({"--report", "outgoing", "--from", "01.03.2024", "--to", "31.03.2024", "--detail", "--pdf", pdf}, &errors),
        0)
        << errors.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Od 01.03.2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("0631234567")));
    EXPECT_TRUE(text.contains(QStringLiteral("0114445556"))) << "the last minute of the last day counts";
    EXPECT_FALSE(text.contains(QStringLiteral("0637777777")));
    EXPECT_TRUE(text.contains(QStringLiteral("3.25"))) << text.toStdString();

    // An extension narrows it as the window's list does.
    ASSERT_EQ(run({"--report", "outgoing", "--from", "01.03.2024", "--to", "31.03.2024", "--detail", "--extension",
                   "101", "--pdf", pdf},
                  &errors),
              0)
        << errors.toStdString();
    // The second run overwrites the same PDF. Only extension 101's call may appear.
    const QString one = pdfText(pdf);
    EXPECT_TRUE(one.contains(QStringLiteral("0631234567")));
    EXPECT_FALSE(one.contains(QStringLiteral("0114445556")));
}

TEST_F(ReportCommand, MailsTheWrittenPdfWhenAsked)
{
    // The sink is ready but not yet started, so the first run finds no server to mail to.
    SmtpSink sink;
    ASSERT_TRUE(sink.ready());
    const KEAppIni ini(m_dir.filePath(QStringLiteral("Velmora.ini")));
    const QList<std::pair<const char *, QString>> mail = {
        {"MailServer", QStringLiteral("127.0.0.1")}, {"MailPort", QString::number(sink.port())},
        {"MailUser", QStringLiteral("alarm")},       {"MailPassword", QStringLiteral("Tajna-lozinka-7")},
        {"MailSender", QStringLiteral("velmora@example.com")}, {"MailCaFile", sink.certFile()}};
    for (const auto &[key, value] : mail)
        ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Alarmi"), QString::fromLatin1(key), value));
    const QString pdf = m_dir.filePath(QStringLiteral("mart.pdf"));
    const QStringList args{"--report", "outgoing", "--from", "01.03.2024", "--to",      "31.03.2024",
                           "--pdf",    pdf,        "--mail-to", "uprava@example.com"};
    // The server is down: the report is written, the failure said and counted.
    QString errors;
    // Exit 1 with the PDF still written. Standard error says "not mailed" and never shows the mail
    // password.
    EXPECT_EQ(run(args, &errors), 1);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(errors.contains(QStringLiteral("not mailed"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Tajna-lozinka-7")));

    // Once started, the sink must receive exactly one message, addressed to the --mail-to
    // recipient with the PDF as attachment.
    ASSERT_TRUE(sink.start());
    ASSERT_EQ(run(args, &errors), 0) << errors.toStdString();
    const QList<QByteArray> messages = sink.messages();
    ASSERT_EQ(messages.size(), 1);
    const QByteArray &m = messages.first();
    EXPECT_TRUE(m.contains("To: <uprava@example.com>"));
    EXPECT_TRUE(m.contains("filename=\"mart.pdf\""));
    // The attachment is the file, byte for byte.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = "filename=\"mart.pdf\"\r\n\r\n";
    // The attachment body starts after the blank line that ends its headers. Base64 has no '-', so
    // the first "--" marks the MIME boundary. Line breaks are dropped before decoding.
    const QByteArray start = m.mid(m.indexOf(head) + head.size());
    const QByteArray encoded = start.left(start.indexOf("--")).replace("\r\n", "");
    EXPECT_EQ(QByteArray::fromBase64(encoded), file.readAll());
}

TEST_F(ReportCommand, WrongRequestsEndWithTheirMessage)
{
    const QString pdf = m_dir.filePath(QStringLiteral("x.pdf"));
    QString errors;
    // A 31st of February, an unknown report kind, and a request without --to and --pdf each end
    // with 2 and a message naming what to use. No PDF is ever written.
    EXPECT_EQ(run({"--report", "outgoing", "--from", "31.02.2024", "--to", "31.03.2024", "--pdf", pdf}, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("DD.MM.YYYY")));
    EXPECT_EQ(run({"--report", "nothing", "--from", "01.03.2024", "--to", "31.03.2024", "--pdf", pdf}, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("outgoing")));
    EXPECT_EQ(run({"--report", "outgoing", "--from", "01.03.2024"}, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("--pdf")));
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
} // namespace velmora::test
