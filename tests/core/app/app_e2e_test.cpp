// The real executable, started headless on a temporary application folder.
#include "core/acquisition/testfeedgenerator.h"
#include "core/db/calldatabase.h"
#include "core/foundation/keappini.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "processsupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace velmora;

namespace {

// Looked up once for the whole test binary. SetUp fails each test when the file does not exist.
const QString Executable = test::velmoraExecutable();
using test::fileText;
using test::pollUntil;

// The number of records of each kind in the feed. The tests compare them with the Log, Incoming
// and PorukeSaCentrale tables.
struct Expected
{
    int outgoing = 0;
    int incoming = 0;
    int messages = 0;
};

class AppEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(Executable)) << "build the Velmora target first";
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("home"));
    }

    // A feed of known records and a demo folder around it.
    Expected prepare(int lines)
    {
        Expected e;
        // The fixed seed gives the same feed on every run. Lines of any other kind are written but
        // not counted, and every line ends in CRLF.
        TestFeedGenerator gen(4711);
        QByteArray feed;
        for (int i = 0; i < lines; ++i) {
            feed += gen.nextLine().toLatin1() + "\r\n";
            switch (gen.lastKind()) {
            case TestFeedGenerator::Kind::Outgoing: ++e.outgoing; break;
            case TestFeedGenerator::Kind::Incoming: ++e.incoming; break;
            case TestFeedGenerator::Kind::Message: ++e.messages; break;
            default: break;
            }
        }
        const QString feedPath = m_dir.filePath(QStringLiteral("feed.txt"));
        QFile f(feedPath);
        // EXPECT rather than ASSERT here and below, because GoogleTest's ASSERT macros can only be
        // used in functions returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(feed);
        f.close();
        QProcess init;
        init.start(Executable, {QStringLiteral("--home"), m_home, QStringLiteral("--init-demo"),
                                QStringLiteral("--demo-feed"), feedPath});
        EXPECT_TRUE(init.waitForFinished(60000));
        EXPECT_EQ(init.exitCode(), 0) << init.readAll().toStdString();
        return e;
    }

    void startHeadless(QProcess &p, const QStringList &extra = {})
    {
        // Extra arguments such as /s /t go after --headless.
        p.start(Executable, QStringList{QStringLiteral("--home"), m_home, QStringLiteral("--headless")} + extra);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    static QString databaseKey(const QString &home) { return test::databaseKey(home); }
    qint64 count(const QString &table) { return test::countRows(m_home, table); }

    QString log() const { return fileText(m_home + QStringLiteral("/LogCentrala.txt")); }

    QTemporaryDir m_dir;
    QString m_home;
};

TEST_F(AppEndToEnd, BooksTheFeedAndStopsOnSigterm)
{
    const Expected e = prepare(400);
    ASSERT_GT(e.outgoing, 0);
    QProcess p;
    startHeadless(p);
    // The replay file is deleted once it has been read completely.
    ASSERT_TRUE(pollUntil([&] { return !QFileInfo::exists(m_home + QStringLiteral("/LogCentralaTest.txt")); }, 60000));
    // Only outgoing records end up in Log.
    ASSERT_TRUE(pollUntil([&] { return count(QStringLiteral("Log")) == e.outgoing; }, 30000))
        << count(QStringLiteral("Log")) << " of " << e.outgoing;

    // A second start on the same folder ends at once, silently.
    QProcess second;
    // A second headless start on the same folder must end with code 0 while the first keeps
    // running.
    startHeadless(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(p.state(), QProcess::Running);

    // An interactive second start shows the notice on the splash, logs it
    // and ends when the splash closes (its timer).
    QProcess interactive;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the interactive start show its splash without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    interactive.setProcessEnvironment(env);
    interactive.start(Executable, {QStringLiteral("--home"), m_home});
    ASSERT_TRUE(interactive.waitForFinished(30000));
    EXPECT_EQ(interactive.exitCode(), 0);
    EXPECT_TRUE(fileText(m_home + QStringLiteral("/ErrorLog.txt"))
                    .contains(QStringLiteral("Jedna instanca programa je već u memoriji")));
    EXPECT_EQ(p.state(), QProcess::Running);

    p.terminate();  // SIGTERM
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    EXPECT_EQ(count(QStringLiteral("Log")), e.outgoing);
    EXPECT_EQ(count(QStringLiteral("Incoming")), e.incoming);
    EXPECT_EQ(count(QStringLiteral("PorukeSaCentrale")), e.messages);
    const QString text = log();
    // Exactly one start line and one stop line, so neither the second nor the interactive start
    // wrote its own. The log must end with an empty CRLF line.
    EXPECT_EQ(text.count(QStringLiteral("\tVelmora započeo sa radom ")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\tVelmora Prekinuo sa radom ")), 1);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n")));

    QProcess summary;
    summary.start(Executable, {QStringLiteral("--home"), m_home, QStringLiteral("--report-summary")});
    ASSERT_TRUE(summary.waitForFinished(30000));
    EXPECT_EQ(summary.exitCode(), 0);
    const QString out = QString::fromUtf8(summary.readAllStandardOutput());
    // The summary goes to standard output, with the outgoing count after padding spaces.
    EXPECT_TRUE(out.contains(QStringLiteral("outgoing          %1").arg(e.outgoing))) << out.toStdString();
}

TEST_F(AppEndToEnd, ServiceRunEndsByItselfAndLogsItsDuration)
{
    prepare(20);
    QProcess p;
    // /s /t 2 asks for a two-second service run, which must end on its own within 60 s and log the
    // planned and actual duration.
    startHeadless(p, {QStringLiteral("/s"), QStringLiteral("/t"), QStringLiteral("2")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("\tVelmora u service modu započeo sa radom "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\tVelmora u service modu Prekinuo sa radom ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t Predvidjeno Trajanje: 2  Trajanje:  ")));
}

TEST_F(AppEndToEnd, UnsetLayoutKeepsProcessingStoppedAndSaysSoInTheErrorLog)
{
    prepare(50);
    const KEAppIni ini(m_home + QStringLiteral("/Velmora.ini"));
    // Without Centrala/Datum1 the record layout is unset. The program keeps running, books nothing
    // and logs its notice exactly once however long it runs.
    ASSERT_TRUE(ini.DeleteIniValue(QStringLiteral("Centrala"), QStringLiteral("Datum1"), ini.AppIniFileName()));
    QProcess p;
    startHeadless(p);
    const QString errorLog = m_home + QStringLiteral("/ErrorLog.txt");
    ASSERT_TRUE(pollUntil([&] { return fileText(errorLog).contains(QStringLiteral("Format zapisa nije podešen")); }, 30000))
        << fileText(errorLog).toStdString();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(count(QStringLiteral("Log")), 0);
    EXPECT_EQ(fileText(errorLog).count(QStringLiteral("Format zapisa nije podešen")), 1);
}

TEST_F(AppEndToEnd, DatabaseThatCannotBeOpenedEndsWithAnError)
{
    struct Case
    {
        const char *name;
        QByteArray fileContent;  // empty: no file at all
    } cases[] = {{"missing", {}}, {"not a database", QByteArray(4096, 'x')}};
    for (const Case &c : cases) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QFile ini(home.filePath(QStringLiteral("Velmora.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // A minimal settings file with only TestBufer=1 in [Run].
        ini.write("[Run]\r\nTestBufer=1\r\n");
        ini.close();
        if (!c.fileContent.isEmpty()) {
            QFile db(home.filePath(QStringLiteral("telefon.mdb")));
            ASSERT_TRUE(db.open(QIODevice::WriteOnly));
            db.write(c.fileContent);
        }
        QProcess p;
        p.start(Executable, {QStringLiteral("--home"), home.path(), QStringLiteral("--headless")});
        ASSERT_TRUE(p.waitForFinished(30000)) << c.name;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.name;
        // Each case must end normally but with a non-zero code, leaving a FormLoad entry in
        // ErrorLog.txt.
        EXPECT_NE(p.exitCode(), 0) << c.name;
        EXPECT_TRUE(fileText(home.filePath(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("FormLoad ")))
            << c.name;
    }
}

TEST_F(AppEndToEnd, SettingsThatCannotBeWrittenEndWithAnError)
{
    // A folder in place of the settings file: no write can succeed, even
    // for a privileged user.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("home/Velmora.ini")));
    QProcess p;
    startHeadless(p);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(fileText(m_home + QStringLiteral("/ErrorLog.txt")).contains(QStringLiteral("Velmora.ini")));
    // No start line in the log, so the program ended before starting work.
    EXPECT_FALSE(log().contains(QStringLiteral("započeo")));
}

// Mode bits of a path, -1 when it cannot be read.
int modeOf(const QString &path)
{
    struct stat st;
    // 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file-type
    // bits. For example, a plain 0600 file gives 0600.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every file below the folder 0600, every folder (itself included) 0700.
void expectOwnerOnly(const QString &folder, const char *when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(modeOf(folder), 0700) << qPrintable(folder);
    // Hidden and System include dot files and special files, Subdirectories recurses, and
    // NoDotAndDotDot skips the "." and ".." entries.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_EQ(modeOf(path), it.fileInfo().isDir() ? 0700 : 0600) << qPrintable(path);
    }
}

// The umask of the test process for the children it starts.
class UmaskScope
{
public:
    // umask returns the previous mask, which the destructor puts back. Copying is deleted so the
    // mask is restored only once. The mask applies to the whole test process and to every child
    // started while the scope lives.
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t m_old;
};

TEST_F(AppEndToEnd, FolderAndFilesAreTheOwnersOnlyAndTheDatabaseHasARandomKey)
{
    // A permissive umask: what the program creates must not inherit it.
    const UmaskScope permissive(0);
    const Expected e = prepare(200);
    ASSERT_GT(e.outgoing, 0);
    const QString dbPath = m_home + QStringLiteral("/telefon.mdb");
    expectOwnerOnly(m_home, "after --init-demo");

    QProcess p;
    startHeadless(p);
    // Looked at while the program holds the database: the journals exist.
    ASSERT_TRUE(pollUntil(
        [&] {
            return QFileInfo::exists(dbPath + QStringLiteral("-wal")) &&
                   QFileInfo::exists(dbPath + QStringLiteral("-shm")) &&
                   log().contains(QStringLiteral("\tVelmora započeo sa radom "));
        },
        30000));
    expectOwnerOnly(m_home, "while running");
    ASSERT_TRUE(pollUntil([&] { return count(QStringLiteral("Log")) > 0; }, 30000));
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    expectOwnerOnly(m_home, "after the run");

    // The key read from the folder's settings must differ from the default key and have at least
    // 32 characters. Opening with the default key must fail with WrongKey, while the folder's key
    // opens it.
    const QString key = databaseKey(m_home);
    EXPECT_NE(key, db::CallDatabase::DefaultPassword);
    EXPECT_GE(key.size(), 32);
    db::Connection withDefault;
    EXPECT_EQ(withDefault.open(dbPath, db::CallDatabase::DefaultPassword), db::OpenError::WrongKey);
    db::Connection withKey;
    ASSERT_EQ(withKey.open(dbPath, key), db::OpenError::None);
    withKey.close();

    // Another demo folder gets another key.
    const QString otherHome = m_dir.filePath(QStringLiteral("other"));
    QProcess init;
    // A second --init-demo without a feed, on a fresh folder, must produce a different key with
    // the same owner-only modes.
    init.start(Executable, {QStringLiteral("--home"), otherHome, QStringLiteral("--init-demo")});
    ASSERT_TRUE(init.waitForFinished(60000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAll().toStdString();
    const QString otherKey = databaseKey(otherHome);
    EXPECT_GE(otherKey.size(), 32);
    EXPECT_NE(otherKey, key);
    expectOwnerOnly(otherHome, "another --init-demo");
}

} // namespace
