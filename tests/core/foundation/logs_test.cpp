#include "tempfolder.h"

#include "foundation/dates.h"
#include "foundation/errors.h"
#include "foundation/logs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace velmora::test {
namespace {

class LogsTest : public TempAppFolder
{
protected:
    // Replaces every "dd.MM.yyyy HH:mm:ss" stamp by "<T>" so entries compare
    // byte for byte.
    static QByteArray stamped(const QByteArray &bytes)
    {
        QString text = QString::fromUtf8(bytes);
        text.replace(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d")),
                     QStringLiteral("<T>"));
        return text.toUtf8();
    }
};

TEST_F(LogsTest, ErrorEntriesWithTitleOnNewFile)
{
    const QString log = path("ErrorLog.txt");
    UpisiGresku("FrmMain Subroutine Form_Load", "");
    UpisiGresku("FrmMain Subroutine Timer1_Timer", "5Invalid procedure call", "Detalj");
    ReportError("FrmIzvestaj", "Osvezi", 13, "Type mismatch");
    EXPECT_EQ(stamped(readBytes(log)),
              QByteArray("Gre\xC5\xA1ke u prijemu poadataka sa Telefonske centrale\r\n\r\n"
                         "<T> FrmMain Subroutine Form_Load\r\n\r\n"
                         "<T> FrmMain Subroutine Timer1_Timer\r\n5Invalid procedure call\r\nDetalj\r\n\r\n"
                         "<T> FrmIzvestaj Subroutine Osvezi\r\n13Type mismatch\r\n\r\n"));

    // Removing the log brings the title back, from language.ini when the
    // interface texts are on.
    ASSERT_TRUE(QFile::remove(log));
    writeBytes(path("language.ini"), "[Poruke]\r\nMassage31=Error log\r\n");
    run().TextsAvailable = true;
    UpisiGresku("X", "", "second");
    EXPECT_EQ(stamped(readBytes(log)), QByteArray("Error log\r\n\r\n<T> X\r\nsecond\r\n\r\n"));
}

// The log keeps the window, the routine and the error number; a person's
// message box says what failed, under the program's name, and nothing of
// the routine or the number.
TEST_F(LogsTest, ErrorBoxesLeaveRoutineAndNumberToTheLog)
{
    struct Sink final : ErrorSink
    {
        QStringList captions;
        QStringList texts;
        void showMessage(const QString &caption, const QString &text) override
        {
            captions << caption;
            texts << text;
        }
    } sink;
    setErrorSink(&sink);
    run().ShowErrorBoxes = true;
    ReportError("FrmExport", "CmdSave_Click", 75, "Datoteka se ne može upisati");
    ReportErrorLabel(" Function PripremiStampu ", 3021, "Nema zapisa");
    setErrorSink(nullptr);

    ASSERT_EQ(sink.texts.size(), 2);
    EXPECT_EQ(sink.texts[0], QStringLiteral("Datoteka se ne može upisati"));
    EXPECT_EQ(sink.texts[1], QStringLiteral("Nema zapisa"));
    for (const QString &caption : sink.captions) {
        EXPECT_FALSE(caption.contains(QStringLiteral("Subroutine")) || caption.contains(QStringLiteral("Function")))
            << caption.toStdString();
    }
    const QString log = QString::fromUtf8(readBytes(path("ErrorLog.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("FrmExport Subroutine CmdSave_Click\r\n75Datoteka se ne može upisati")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" Function PripremiStampu \r\n3021Nema zapisa"))) << log.toStdString();
}

TEST_F(LogsTest, UnwritableErrorLogDoesNotRecurse)
{
    // A folder in place of the file: the entry cannot be written, and with
    // no message sink the failure must not loop back into the same log.
    ASSERT_TRUE(QDir().mkpath(path("ErrorLog.txt")));
    ShowMessage("Baza nije dostupna");
    EXPECT_TRUE(QFileInfo(path("ErrorLog.txt")).isDir());
}

TEST_F(LogsTest, CommLogMasksSecretLines)
{
    WriteCommLog("TCP_Autorizacija_Asterisk Slanje>", "Action: Login\r\n", "");
    WriteCommLog("TCP_Autorizacija_Asterisk Slanje>", "Secret: WQNHZTV\r\n", "", true);
    const QByteArray bytes = readBytes(path("TCP_Kommunikacija.txt"));
    EXPECT_FALSE(bytes.contains("WQNHZTV"));
    EXPECT_EQ(stamped(bytes), QByteArray("<T> Procedura:TCP_Autorizacija_Asterisk Slanje>\r\nAction: Login\r\n\r\n\r\n"
                                         "<T> Procedura:TCP_Autorizacija_Asterisk Slanje>\r\n********\r\n\r\n\r\n"));
}

TEST_F(LogsTest, RotationAboveFiveMillionBytes)
{
    struct Case
    {
        const char *base;
        qint64 size;
        bool rotates;
    };
    const Case cases[] = {
        {"LogCentrala", LogRotationLimit, false},
        {"LogCentrala1", LogRotationLimit + 1, true},
        {"ErrorLog", LogRotationLimit + 1, true},
    };
    for (const Case &c : cases)
        writeBytes(path(QString::fromLatin1(c.base) + ".txt"), QByteArray(c.size, 'a'));

    const QDateTime when(QDate(2024, 7, 5), QTime(13, 45, 59));
    RotateLogs(when);
    for (const Case &c : cases) {
        const QString base = QString::fromLatin1(c.base);
        const QString backup = path("BackupLog/" + base + "240705134559.txt");
        EXPECT_EQ(QFileInfo::exists(path(base + ".txt")), !c.rotates) << c.base;
        EXPECT_EQ(QFileInfo::exists(backup), c.rotates) << c.base;
        if (c.rotates) {
            EXPECT_EQ(QFileInfo(backup).size(), c.size) << c.base;
        }
    }

    // A second rotation within the same second overwrites the same copy.
    writeBytes(path("LogCentrala1.txt"), QByteArray(LogRotationLimit + 2, 'b'));
    EXPECT_TRUE(RotateLog("LogCentrala1", when));
    EXPECT_EQ(QFileInfo(path("BackupLog/LogCentrala1240705134559.txt")).size(), LogRotationLimit + 2);
}

TEST_F(LogsTest, MessageTextFromLanguageFile)
{
    EXPECT_EQ(MessageText(31), QString());
    writeBytes(path("language.ini"), "[Poruke]\r\nMassage7=Sedam\r\nmassage12=Dvanaest\r\nMassage13=\r\n");
    EXPECT_EQ(MessageText(7), "Sedam");
    EXPECT_EQ(MessageText(12), "Dvanaest");
    EXPECT_EQ(MessageText(13), QString());

    EXPECT_EQ(MessageOr(7, "ugrađeno"), "ugrađeno") << "texts not available";
    run().TextsAvailable = true;
    EXPECT_EQ(MessageOr(7, "ugrađeno"), "Sedam");
    EXPECT_EQ(MessageOr(13, "ugrađeno"), "ugrađeno");
}

} // namespace
} // namespace velmora::test
