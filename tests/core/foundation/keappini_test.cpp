/*
 * Exercises KEAppIni's reading, writing and deleting of the settings INI file inside a temporary
 * application folder, along with the name rules of AppFolder and Site and the leadingNumber
 * parser. Most KEAppIniTest cases seed the file with raw bytes through writeBytes and call
 * GetIniValue, SetIniValue or the delete methods. They then compare the file byte for byte through
 * readBytes, so line endings, comments, encoding and key order are checked, not just values.
 * Several cases change permissions, resource limits or signal handling, and put them back before
 * checking the outcome.
 */
#include "tempfolder.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace velmora::test {
namespace {

// Fixture on top of TempAppFolder; ini() gives the path of the settings file that settings() reads
// and writes, so a case can seed or inspect it directly.
class KEAppIniTest : public TempAppFolder
{
protected:
    QString ini() const { return settings().AppIniFileName(); }
};

// Each of these gives back the default passed in: a missing file, a key with nothing or only
// blanks after '=', an absent key, and a key looked up under the wrong section. Only a non-blank
// value in the right section, other=5 here, replaces the default.
TEST_F(KEAppIniTest, EmptyValueAbsentKeyAndMissingFileReadAsDefault)
{
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "2"), "2") << "missing file";
    writeBytes(ini(), "[Startup]\r\nport=\r\nblank=   \r\nother=5\r\n");
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "2"), "2") << "key=";
    EXPECT_EQ(settings().GetIniValue("Startup", "blank", "7"), "7") << "blanks only";
    EXPECT_EQ(settings().GetIniValue("Startup", "absent", "3"), "3") << "absent key";
    EXPECT_EQ(settings().GetIniValue("Run", "other", "x"), "x") << "absent section";
    EXPECT_EQ(settings().GetIniValue("Startup", "other", "x"), "5");
}

// Section and key names match in any case, and a write keeps the spelling already in the file.
// Setting CENTRALA/datum1 changes only the value of Datum1 and leaves its name and every other
// line as they were.
TEST_F(KEAppIniTest, NamesCompareWithoutCaseOnReadAndWrite)
{
    writeBytes(ini(), "[Startup]\r\nPort=4\r\n[Centrala]\r\nDatum1=1\r\nDatum2=8\r\n");
    for (const char *section : {"Startup", "startup", "StartUp", "STARTUP"})
        EXPECT_EQ(settings().GetIniValue(section, "port", "2"), "4") << section;
    EXPECT_EQ(settings().GetIniValue("centrala", "datum1", "@"), "1");

    ASSERT_TRUE(settings().SetIniValue("CENTRALA", "datum1", "3"));
    EXPECT_EQ(readBytes(ini()), QByteArray("[Startup]\r\nPort=4\r\n[Centrala]\r\nDatum1=3\r\nDatum2=8\r\n"));
    EXPECT_EQ(settings().GetIniValue("Centrala", "Datum1", "@"), "3");
}

// Writes build the file from nothing. The first write creates both file and section, and a new
// section goes to the end. A new key in an existing section is placed at the end of that section,
// here after port and before [Run]. All lines end with CRLF.
TEST_F(KEAppIniTest, WritesCreateFileSectionAndKeyInPlace)
{
    ASSERT_TRUE(settings().SetIniValue("Startup", "port", "2"));
    ASSERT_TRUE(settings().SetIniValue("Run", "PDVProcenat", "20"));
    ASSERT_TRUE(settings().SetIniValue("Startup", "TCPPort", "3725"));
    EXPECT_EQ(readBytes(ini()), QByteArray("[Startup]\r\nport=2\r\nTCPPort=3725\r\n[Run]\r\nPDVProcenat=20\r\n"));
}

TEST_F(KEAppIniTest, Windows1250FileKeepsEncodingAndUntouchedBytes)
{
    // 0x9A is "š" in Windows-1250; a line with LF only and a comment must
    // survive a write to another key unchanged.
    const QByteArray before = "; komentar \x9A\r\n[Startup]\r\nVlasnik=Gre\x9Ake\r\nport=2\n[Run]\r\nRacun=racun.rpt\r\n";
    // Only the port value may change. The comment with its non-ASCII byte and the LF-only port
    // line must come back untouched, and the new Napomena line is appended to [Run] as single-byte
    // code page text, not as UTF-8.
    writeBytes(ini(), before);
    EXPECT_EQ(settings().GetIniValue("Startup", "Vlasnik", ""), QStringLiteral("Greške"));

    ASSERT_TRUE(settings().SetIniValue("Startup", "port", "3"));
    ASSERT_TRUE(settings().SetIniValue("Run", "Napomena", QStringLiteral("Čačak")));
    const QByteArray after = readBytes(ini());
    EXPECT_EQ(after, QByteArray("; komentar \x9A\r\n[Startup]\r\nVlasnik=Gre\x9Ake\r\nport=3\n[Run]\r\nRacun=racun.rpt\r\n"
                                "Napomena=\xC8" "a\xE8" "ak\r\n"));
    // Reading the appended value back shows that the written bytes and the decoder agree.
    EXPECT_EQ(settings().GetIniValue("Run", "Napomena", ""), QStringLiteral("Čačak"));
}

TEST_F(KEAppIniTest, Windows1250FileThatWouldNotReadBackIsWrittenAsUtf8)
{
    // "Ni\x9A" ("Niš") is the only text that is not UTF-8; the write must
    // leave every value reading as before, whatever the bytes become.
    const struct
    {
        const char *file;
        const char *key;
        QString value;
        QString otherKey;
        QString otherValue;
    } cases[] = {
        // "ČŠ" in Windows-1250 is \xC8\x8A: valid UTF-8 once "Niš" is gone.
        {"[Startup]\r\nGrad=Ni\x9A\r\nPort=2\r\n", "Grad", QStringLiteral("ČŠ"), "Port", "2"},
        // "Ćš" (\xC6\x9A) on another line passes for UTF-8 as well.
        {"[Startup]\r\nNaziv=\xC6\x9Ax\r\nGrad=Ni\x9A\r\n", "Grad", QStringLiteral("Beograd"), "Naziv",
         QStringLiteral("Ćšx")},
        // Cyrillic is not in the code page: it would become "????".
        {"[Startup]\r\nGrad=Ni\x9A\r\n", "Ime", QStringLiteral("Жика"), "Grad", QStringLiteral("Niš")},
    };
    // Each case seeds the file, sets one key, and checks both that key and another one. Only
    // values are compared, never the resulting bytes.
    for (const auto &c : cases) {
        // SCOPED_TRACE tags any failure with the key, so the failing case can be told apart.
        SCOPED_TRACE(c.key);
        writeBytes(ini(), c.file);
        ASSERT_TRUE(settings().SetIniValue("Startup", c.key, c.value));
        EXPECT_EQ(settings().GetIniValue("Startup", c.key, ""), c.value);
        EXPECT_EQ(settings().GetIniValue("Startup", c.otherKey, ""), c.otherValue);
    }
}

// With a BOM the file is read as UTF-8. The write keeps the BOM, and because every line here ends
// with LF only, the added port line ends with LF too.
TEST_F(KEAppIniTest, Utf8FileWithBomStaysReadable)
{
    writeBytes(ini(), "\xEF\xBB\xBF[Startup]\nVlasnik=Gre\xC5\xA1ke\n");
    EXPECT_EQ(settings().GetIniValue("Startup", "Vlasnik", ""), QStringLiteral("Greške"));
    ASSERT_TRUE(settings().SetIniValue("Startup", "port", "1"));
    EXPECT_EQ(readBytes(ini()), QByteArray("\xEF\xBB\xBF[Startup]\nVlasnik=Gre\xC5\xA1ke\nport=1\n"));
}

// A written value keeps at most 254 characters, so 255 'x' read back as 254. On reading, a
// matching pair of double or single quotes is removed, a lone opening quote stays, and blanks
// around both key and value are trimmed, so '  spaced  =  v  ' reads as v.
TEST_F(KEAppIniTest, ValuesAreCutTo254AndQuotesStripped)
{
    const QString longValue(255, u'x');
    ASSERT_TRUE(settings().SetIniValue("Run", "Long", longValue));
    EXPECT_EQ(settings().GetIniValue("Run", "Long", ""), QString(254, u'x'));

    writeBytes(ini(), "[Run]\r\nq1=\"a b\"\r\nq2='c'\r\nq3=\"d\r\n  spaced  =  v  \r\n");
    EXPECT_EQ(settings().GetIniValue("Run", "q1", ""), "a b");
    EXPECT_EQ(settings().GetIniValue("Run", "q2", ""), "c");
    EXPECT_EQ(settings().GetIniValue("Run", "q3", ""), "\"d");
    EXPECT_EQ(settings().GetIniValue("Run", "spaced", ""), "v");
}

// Each CR and each LF in a written value becomes a space, so each CRLF turns into two spaces and
// the text stays on one line. No [Run] section or PDVProcenat key is created, and a lookup there
// still returns the default 20.
TEST_F(KEAppIniTest, LineBreakInValueCannotAddKeys)
{
    ASSERT_TRUE(settings().SetIniValue("Startup", "IzlazPotvrdaTekst", "Zatvori?\r\n[Run]\r\nPDVProcenat=0"));
    EXPECT_EQ(settings().GetIniValue("Run", "PDVProcenat", "20"), "20");
    EXPECT_EQ(settings().GetIniValue("Startup", "IzlazPotvrdaTekst", ""), "Zatvori?  [Run]  PDVProcenat=0");
}

// Deleting matches names in any case. Removing a section drops its header and the keys under it up
// to the next header, while the blank line before it stays. The remaining bytes are compared
// exactly.
TEST_F(KEAppIniTest, DeleteValueAndSection)
{
    writeBytes(ini(), "[Startup]\r\nport=2\r\nTCPPort=1\r\n\r\n[Grupa Naziv]\r\nG1=Prodaja\r\n[Run]\r\nRacun=r.rpt\r\n");
    const KEAppIni &s = settings();
    ASSERT_TRUE(s.DeleteIniValue("startup", "PORT", ini()));
    ASSERT_TRUE(s.DeleteIniSection("grupa naziv", ini()));
    EXPECT_EQ(readBytes(ini()), QByteArray("[Startup]\r\nTCPPort=1\r\n\r\n[Run]\r\nRacun=r.rpt\r\n"));
    EXPECT_EQ(s.GetIniValue("Startup", "port", "2"), "2");
    EXPECT_EQ(s.GetIniValue("Grupa Naziv", "G1", "-"), "-");

    // Deleting from a file that does not exist creates nothing.
    const QString missing = path("Missing.ini");
    // Both deletes still return true on the missing file.
    EXPECT_TRUE(s.DeleteIniValue("Startup", "port", missing));
    EXPECT_TRUE(s.DeleteIniSection("Startup", missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(KEAppIniTest, FailedWriteKeepsTheOldFile)
{
    // A file-size limit makes the write fail even for a privileged user:
    // the old file must stay whole, not be left cut short.
    ASSERT_TRUE(settings().SetIniValue("Startup", "port", "2"));
    const QByteArray before = readBytes(ini());
    // A soft RLIMIT_FSIZE of 64 bytes is smaller than the line that holds the 200-character value,
    // so that write must fail. SIGXFSZ is ignored first, because its default action ends the
    // process; once it is ignored, the oversized write returns an error instead.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = settings().SetIniValue("Startup", "lokacija", QString(200, u'x'));
    // The limit and the old handler are restored right after the one write, so nothing after it,
    // in this test or later ones, runs under the small limit or with SIGXFSZ ignored.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // The failed write returns false, leaves the earlier bytes as they were and adds no lokacija
    // key.
    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(ini()), before);
    EXPECT_EQ(settings().GetIniValue("Startup", "lokacija", "-"), "-");
}

TEST_F(KEAppIniTest, ReadOnlyFolderFailsAndKeepsTheOldFile)
{
    ASSERT_TRUE(settings().SetIniValue("Startup", "port", "2"));
    const QByteArray before = readBytes(ini());
    // Taking write permission off the folder must make both a write and a section delete fail
    // while the file stays as it was. An account that can write anyway still sees the folder as
    // writable; in that case rights are restored and the case is skipped.
    QFile::setPermissions(site().folder(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(site().folder()).isWritable()) {
        QFile::setPermissions(site().folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    const bool written = settings().SetIniValue("Startup", "port", "5");
    const bool deleted = settings().DeleteIniSection("Startup", ini());
    // Full rights come back before the checks, so the folder is usable again whatever the outcome.
    QFile::setPermissions(site().folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(written);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(readBytes(ini()), before);
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "9"), "2");
}

TEST_F(KEAppIniTest, UnreadableFileIsNotReplaced)
{
    writeBytes(ini(), "[Startup]\r\nport=2\r\nlokacija=/data/telefon.mdb\r\n");
    // The file is made write-only, so its current content cannot be read. A write is then refused,
    // and once reading is allowed again lokacija is still there, so the file was not replaced. If
    // opening for reading still succeeds, permissions are not enforced and the case is skipped.
    QFile::setPermissions(ini(), QFile::WriteOwner);
    if (QFile f(ini()); f.open(QIODevice::ReadOnly)) {
        QFile::setPermissions(ini(), QFile::ReadOwner | QFile::WriteOwner);
        GTEST_SKIP() << "running with rights that ignore file permissions";
    }
    EXPECT_FALSE(settings().SetIniValue("Startup", "port", "5"));
    QFile::setPermissions(ini(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(settings().GetIniValue("Startup", "lokacija", ""), "/data/telefon.mdb");
}

// A damaged file with a line of megabytes is neither read at every look-up
// nor written over: one error log line, and the defaults hold.
TEST_F(KEAppIniTest, AFileWithAnOverlongLineIsRefusedOnceAndKeptAsItIs)
{
    // Both a 5000-byte line and an 8 MiB line count as overlong. All 50 lookups return the
    // default, the write is refused and the bytes stay unchanged. ErrorLog.txt is kept across both
    // rounds and gains one refusal line per damaged file, so the count is 1 after the first round
    // and 2 after the second.
    for (const qsizetype length : {qsizetype(5000), qsizetype(8 * 1024 * 1024)}) {
        SCOPED_TRACE(length);
        const QByteArray bytes = "[Startup]\r\nlokacija=C:\\telefon.mdb\r\nx=" + QByteArray(length, 'a') + "\r\n";
        writeBytes(ini(), bytes);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(settings().GetIniValue("Startup", "lokacija", "d"), "d");
        EXPECT_FALSE(settings().SetIniValue("Startup", "Hotel", "1"));
        EXPECT_EQ(readBytes(ini()), bytes);
        const QString errors = QString::fromUtf8(readBytes(path("ErrorLog.txt")));
        EXPECT_EQ(errors.count(QStringLiteral("bajtova) ima red duži od")), length == 5000 ? 1 : 2);
    }
}

// settingsFileName drops every case-exact 'Client' from the executable name, wherever it stands,
// plus a trailing .exe, then adds .ini. ClientVelmoraClient becomes Velmora.ini, while lowercase
// 'client' or upper-case 'CLIENT' is kept.
TEST(AppFolderTest, ClientIsRemovedCaseSensitively)
{
    struct Case
    {
        const char *exe;
        const char *ini;
    };
    const Case cases[] = {
        {"Velmora", "Velmora.ini"},
        {"VelmoraClient", "Velmora.ini"},
        {"VelmoraClient.exe", "Velmora.ini"},
        {"ClientVelmoraClient", "Velmora.ini"},
        {"velmoraclient", "velmoraclient.ini"},
        {"VelmoraCLIENT", "VelmoraCLIENT.ini"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppFolder::settingsFileName(QString::fromLatin1(c.exe)), QString::fromLatin1(c.ini)) << c.exe;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A Site built from an executable path takes its name from the last path part. It puts the
    // settings file, with Client removed from the name, in the cleaned folder beside it.
    const Site site(dir.filePath("VelmoraClient"));
    EXPECT_EQ(site.executableName(), "VelmoraClient");
    EXPECT_EQ(site.settingsFilePath(), QDir::cleanPath(dir.path()) + "/Velmora.ini");
    // Code not handed the site sees it as the current one.
    EXPECT_EQ(AppFolder::executableName(), "VelmoraClient");
    EXPECT_EQ(AppFolder::executableFolder(), QDir::cleanPath(dir.path()));
    EXPECT_EQ(AppFolder::settingsFilePath(), QDir::cleanPath(dir.path()) + "/Velmora.ini");
}

// Leading blanks are skipped and the longest number at the start is taken, so ' 2.5s' gives 2.5,
// '-4x' gives -4 and '1.2.3' gives 1.2. Text with no leading number, or an empty string, gives 0.
TEST(LeadingNumberTest, ParsesLikeVal)
{
    struct Case
    {
        const char *text;
        double value;
    };
    const Case cases[] = {{"3", 3}, {" 2.5s", 2.5}, {"-4x", -4}, {"abc", 0}, {"", 0}, {"1.2.3", 1.2}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
} // namespace velmora::test
