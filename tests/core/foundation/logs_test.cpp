/*
 * Checks the logging helpers against files in a temporary application folder. The cases cover
 * error entries and their title, message boxes through an ErrorSink, and the fallback when a log
 * cannot be written. They also cover entries held back while a disk is full, masking in the
 * communication log, size-based rotation into BackupLog, and message texts from language.ini.
 * Entries are compared byte for byte after stamped() blanks out their timestamps. Both cases that
 * install an error sink clear it again before any assertion, so no later code reaches a destroyed
 * local object.
 */
#include "tempfolder.h"

#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"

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

// A new ErrorLog.txt starts with a title line and a blank line. Each entry is the timestamp and
// routine, then each detail line, then a blank line. ReportError builds the routine as form, '
// Subroutine ', routine, and puts the error number directly before its text, so 13 and 'Type
// mismatch' become '13Type mismatch'.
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
    // The local sink records what would be shown. It is unregistered before any ASSERT, so an
    // early return cannot leave the global sink pointing at this stack object.
    setErrorSink(&sink);
    run().ShowErrorBoxes = true;
    ReportError("FrmExport", "CmdSave_Click", 75, "Datoteka se ne može upisati");
    ReportErrorLabel(" Function PripremiStampu ", 3021, "Nema zapisa");
    setErrorSink(nullptr);

    // Two reports give two boxes, and each text is the message alone, without the number or the
    // routine.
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
    // The call only needs to return; the folder still being there shows that nothing replaced it.
    EXPECT_TRUE(QFileInfo(path("ErrorLog.txt")).isDir());
}

// A full disk (here /dev/full in place of the file): one line for the fault
// and one when it clears, and nothing written meanwhile is lost or torn.
TEST_F(LogsTest, AFullDiskIsReportedOnceAndTheWaitingEntriesAreWrittenWhenSpaceReturns)
{
    const QString unknown = path("Nepoznati.txt");
    // A symlink to /dev/full keeps the path existing while every write to it fails for lack of
    // space.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), unknown));
    for (int i = 0; i < 500; ++i)
        EXPECT_FALSE(AppendLogEntry("Nepoznati.txt", "Birani Broj\r\n", QByteArray::number(i) + "\r\n"));
    QByteArray errors = readBytes(path("ErrorLog.txt"));
    // 500 failing appends each return false, yet ErrorLog.txt gets only one failure line for all
    // of them.
    EXPECT_EQ(errors.count("Upis u Nepoznati.txt nije uspeo: "), 1);

    ASSERT_TRUE(QFile::remove(unknown));
    // Removing the link lets the next append create a real file. The header is written once, then
    // the 500 waiting entries in order, then entry 500. A single recovery line counts 500 written
    // late and none lost.
    EXPECT_TRUE(AppendLogEntry("Nepoznati.txt", "Birani Broj\r\n", "500\r\n"));
    QByteArray expected = "Birani Broj\r\n";
    for (int i = 0; i <= 500; ++i)
        expected += QByteArray::number(i) + "\r\n";
    EXPECT_EQ(readBytes(unknown), expected);
    errors = readBytes(path("ErrorLog.txt"));
    EXPECT_EQ(errors.count("Upis u Nepoznati.txt ponovo radi: 500 zapisa upisano naknadno, 0 izgubljeno"), 1);
    // Cleared: the next entry is written at once, without another line.
    EXPECT_TRUE(AppendLogEntry("Nepoznati.txt", "Birani Broj\r\n", "501\r\n"));
    EXPECT_EQ(readBytes(path("ErrorLog.txt")), errors);
}

TEST_F(LogsTest, TheErrorLogOnAFullDiskWarnsOnceAndKeepsItsEntriesUpToTheBound)
{
    struct Sink : ErrorSink
    {
        void showMessage(const QString &, const QString &text) override { shown << text; }
        QStringList shown;
    } sink;
    setErrorSink(&sink);
    const QString log = path("ErrorLog.txt");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), log));
    const QString detail(1000, u'x');
    // entries is 50 more than the number of 1000-character details that fit in PendingLogBytes,
    // and each entry also carries a heading, so the held-back entries must pass the bound and some
    // must be dropped.
    const int entries = int(PendingLogBytes / 1000) + 50;
    for (int i = 0; i < entries; ++i)
        UpisiGresku(QStringLiteral("WriteUnknownNumber %1").arg(i), detail);
    setErrorSink(nullptr);
    // The sink gets one warning for the whole outage, not one per entry.
    ASSERT_EQ(sink.shown.size(), 1);
    EXPECT_TRUE(sink.shown.first().startsWith(QStringLiteral("Upis u ErrorLog.txt nije uspeo: ")));

    ASSERT_TRUE(QFile::remove(log));
    UpisiGresku(QStringLiteral("last"));
    const QByteArray text = readBytes(log);
    EXPECT_TRUE(text.contains("WriteUnknownNumber 0\r\n"));
    EXPECT_TRUE(text.contains("last\r\n"));
    const QRegularExpression said(QStringLiteral("ponovo radi: (\\d+) zapisa upisano naknadno, (\\d+) izgubljeno"));
    const QRegularExpressionMatch m = said.match(QString::fromUtf8(text));
    ASSERT_TRUE(m.hasMatch());
    // Entries written late plus entries lost account for every entry made during the outage. The
    // file holds exactly as many WriteUnknownNumber entries as were reported written.
    EXPECT_EQ(m.captured(1).toInt() + m.captured(2).toInt(), entries);
    EXPECT_GT(m.captured(2).toInt(), 0);
    EXPECT_EQ(text.count("WriteUnknownNumber "), m.captured(1).toInt());
}

// A true fourth argument replaces the text with eight asterisks. Each entry is the timestamp,
// 'Procedura:' and the procedure name on one line, then the text, then two more CRLF.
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
    // A file exactly LogRotationLimit bytes long stays. One byte more moves it to BackupLog at its
    // full size, named by its base name followed by the rotation time as two-digit year, month,
    // day, hour, minute and second. ErrorLog.txt follows the same rule.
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
    // RotateLog reports success, and the copy now has the newer, larger size.
    EXPECT_TRUE(RotateLog("LogCentrala1", when));
    EXPECT_EQ(QFileInfo(path("BackupLog/LogCentrala1240705134559.txt")).size(), LogRotationLimit + 2);
}

// The raw logs of the exchange grow with its traffic, not with the
// housekeeping clock: the write that passes the limit rotates the file.
TEST_F(LogsTest, ARawLogIsRotatedByTheWriteThatPassesTheLimit)
{
    // The file starts 10 bytes under the limit. Each WriteRawLog adds the data plus CRLF, so 5
    // bytes bring it to limit - 3 and nothing moves.
    writeBytes(path("LogCentrala1.txt"), QByteArray(LogRotationLimit - 10, 'a'));
    WriteRawLog("LogCentrala1.txt", QByteArray(5, 'b'));
    EXPECT_TRUE(QFileInfo::exists(path("LogCentrala1.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("BackupLog")));
    // Another 5 bytes plus CRLF reach limit + 4, past the limit, so this write ends in a rotation.
    // The backup holds limit + 4 bytes, and the next write starts a new file with just 'd' and
    // CRLF.
    WriteRawLog("LogCentrala1.txt", QByteArray(5, 'c'));
    EXPECT_FALSE(QFileInfo::exists(path("LogCentrala1.txt")));
    const QStringList backups = QDir(path("BackupLog")).entryList({"LogCentrala1*.txt"});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(QFileInfo(path("BackupLog/" + backups.first())).size(), LogRotationLimit + 4);
    WriteRawLog("LogCentrala1.txt", QByteArray("d"));
    EXPECT_EQ(readBytes(path("LogCentrala1.txt")), QByteArray("d\r\n"));
}

// MessageText reads MassageN from [Poruke], with the key matched in any case, and returns an empty
// string for a missing file, key or value. MessageOr returns the fallback unless TextsAvailable is
// set and the message is non-empty.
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
