/*
 * Covers TestFeed, whose SledeciTestTekst hands out records in place of port bytes, and
 * TestFeedGenerator, which makes fixed-width synthetic call lines. Replay reads a file in portions
 * of at most 1500 lines, leaves only the unread rest on disk, and deletes the file at its end.
 * Every line gets the configured RecordTerminator. Run settings choose replay or generation, and
 * whether generation continues after the replay, which ServiceMode turns off. The generator tests
 * check seeding, the column layout of each line kind, agreement with a recorded fixture, and
 * batches of calls stamped with a chosen end time.
 */
#include "acquisitiontestsupport.h"

#include "core/acquisition/testfeed.h"
#include "core/acquisition/testfeedgenerator.h"

#include <QRegularExpression>

namespace velmora {
namespace {

using test::readFile;

class TestFeedTest : public test::AppFolderTest
{
protected:
    QString writeLines(int count)
    {
        const QString name = path(QStringLiteral("LogCentralaTest.txt"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 1; i <= count; ++i)
            file.write(QByteArray("line ") + QByteArray::number(i) + "\r\n");
        return name;
    }
};

TEST_F(TestFeedTest, ReplayComesInPortionsAndTheFileShrinks)
{
    // 3200 lines come out as portions of 1500, 1500 and 200.
    const QString name = writeLines(3200);
    TestFeed feed(site());
    feed.configure(true, true, name);

    const QByteArray first = feed.SledeciTestTekst();
    EXPECT_EQ(first.count("\r\n"), 1500);
    EXPECT_TRUE(first.startsWith("line 1\r\nline 2\r\n"));
    EXPECT_TRUE(first.endsWith("line 1500\r\n"));
    // What is left on disk is exactly the unread part.
    const QByteArray left = readFile(name);
    EXPECT_TRUE(left.startsWith("line 1501\r\n"));
    EXPECT_EQ(left.count("\r\n"), 1700);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("TempBufer.txt"))));

    const QByteArray second = feed.SledeciTestTekst();
    EXPECT_EQ(second.count("\r\n"), 1500);
    EXPECT_TRUE(second.startsWith("line 1501\r\n"));
    const QByteArray third = feed.SledeciTestTekst();
    EXPECT_EQ(third.count("\r\n"), 200);
    EXPECT_TRUE(third.endsWith("line 3200\r\n"));
    // The last portion removes the file, and later reads return empty.
    EXPECT_FALSE(QFile::exists(name));

    EXPECT_TRUE(feed.SledeciTestTekst().isEmpty());
}

TEST_F(TestFeedTest, LinesGetTheConfiguredTerminator)
{
    run().RecordTerminator = QStringLiteral("\n\r");
    const QString name = path(QStringLiteral("feed.txt"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("A\r\nB\nC");
    file.close();
    TestFeed feed(site());
    feed.configure(true, true, name);
    // A "\r\n" ending, a bare "\n" ending and a last line with no ending all come out ending in
    // "\n\r".
    EXPECT_EQ(feed.SledeciTestTekst(), QByteArray("A\n\rB\n\rC\n\r"));
}

TEST_F(TestFeedTest, MissingFileYieldsEmptyReads)
{
    TestFeed feed(site());
    feed.configure(true, true, path(QStringLiteral("none.txt")));
    // A missing file gives an empty read each time.
    EXPECT_TRUE(feed.SledeciTestTekst().isEmpty());
    EXPECT_TRUE(feed.SledeciTestTekst().isEmpty());
}

TEST_F(TestFeedTest, SettingsChooseReplayOrGenerator)
{
    TestFeed feed(site());
    feed.loadSettings();
    // By default the feed is off and names LogCentralaTest.txt in the app folder.
    EXPECT_FALSE(feed.enabled());
    EXPECT_EQ(feed.fileName(), path(QStringLiteral("LogCentralaTest.txt")));

    set(QStringLiteral("Run"), QStringLiteral("TestBufer"), QStringLiteral("1"));
    feed.loadSettings();
    EXPECT_TRUE(feed.enabled());
    // TestBufer=1 alone makes the feed generate. One read gives one line of LineWidth characters
    // plus "\r\n".
    EXPECT_FALSE(feed.replayFile());
    const QByteArray generated = feed.SledeciTestTekst();
    EXPECT_EQ(generated.size(), TestFeedGenerator::LineWidth + 2);
    EXPECT_TRUE(generated.endsWith("\r\n"));
}

// The same recorded file, with and without `TestBuferGenerator`: the
// backlog comes in the same portions; after its end only the generating
// feed goes on, with calls that end at the feed's clock.
TEST_F(TestFeedTest, AfterTheReplayOnlyAGeneratingFeedGoesOn)
{
    // A fixed "\r\n" means split('\n') below leaves each line with its '\r', hence LineWidth + 1.
    run().RecordTerminator = QStringLiteral("\r\n");
    for (const bool keepGenerating : {false, true}) {
        SCOPED_TRACE(keepGenerating ? "keeps generating" : "plain replay");
        const QString name = writeLines(3200);
        QDateTime now(QDate(2026, 3, 14), QTime(15, 26, 40));
        TestFeed feed(site());
        // The fourth argument selects keepGenerating, and the injected clock lets each generated
        // call be checked against the time the feed was given.
        feed.configure(true, true, name, keepGenerating);
        feed.setClock([&now] { return now; });

        for (const int lines : {1500, 1500, 200}) {
            const QByteArray portion = feed.SledeciTestTekst();
            EXPECT_EQ(portion.count("\r\n"), lines);
            EXPECT_TRUE(portion.startsWith("line "));
        }
        EXPECT_FALSE(QFile::exists(name));

        for (int read = 0; read < 20; ++read) {
            // Each read moves the clock on one second. The plain replay returns nothing, while the
            // generating feed returns 1 to MaxLiveCalls lines stamped with that minute.
            now = now.addSecs(1);
            const QByteArray text = feed.SledeciTestTekst();
            if (!keepGenerating) {
                EXPECT_TRUE(text.isEmpty()) << text.constData();
                continue;
            }
            const QList<QByteArray> lines = text.split('\n');
            ASSERT_TRUE(text.endsWith("\r\n")) << text.constData();
            // The split leaves an empty piece after the final "\r\n", so the line count is one
            // less than the pieces.
            const qsizetype count = lines.size() - 1;
            EXPECT_GE(count, 1);
            EXPECT_LE(count, TestFeedGenerator::MaxLiveCalls);
            for (qsizetype i = 0; i < count; ++i) {
                const QByteArray &line = lines.at(i);
                ASSERT_EQ(line.size(), TestFeedGenerator::LineWidth + 1) << line.constData();
                // Columns 1 to 16 are the date and time in "MM/dd/yy hh:mmAP" form.
                EXPECT_EQ(line.left(16), now.toString(QStringLiteral("MM/dd/yy hh:mmAP")).toLatin1())
                    << line.constData();
            }
        }
        // The replay file is never made again: the calls live in memory.
        EXPECT_FALSE(QFile::exists(name));
    }
}

TEST_F(TestFeedTest, GeneratingAfterTheReplayIsASettingOfItsOwn)
{
    set(QStringLiteral("Run"), QStringLiteral("TestBufer"), QStringLiteral("1"));
    set(QStringLiteral("Run"), QStringLiteral("TestBuferFile"), QStringLiteral("1"));
    TestFeed feed(site());
    feed.loadSettings();
    // TestBuferFile=1 chooses replay. With no file present, the read is empty.
    EXPECT_TRUE(feed.replayFile());
    EXPECT_FALSE(feed.keepGenerating());
    EXPECT_TRUE(feed.SledeciTestTekst().isEmpty());

    set(QStringLiteral("Run"), QStringLiteral("TestBuferGenerator"), QStringLiteral("1"));
    feed.loadSettings();
    // Adding TestBuferGenerator=1 starts generation at once, since there is no file to replay
    // first.
    EXPECT_TRUE(feed.keepGenerating());
    // No replay file at all: the generated calls start at once.
    EXPECT_FALSE(feed.SledeciTestTekst().isEmpty());

    // A service run must be able to go quiet and end.
    run().ServiceMode = true;
    // loadSettings takes ServiceMode from run() and then clears keepGenerating, so reads come back
    // empty.
    feed.loadSettings();
    EXPECT_FALSE(feed.keepGenerating());
    EXPECT_TRUE(feed.SledeciTestTekst().isEmpty());
}

TEST(TestFeedGenerator, SameSeedSameLines)
{
    TestFeedGenerator a(42);
    TestFeedGenerator b(42);
    TestFeedGenerator c(43);
    const QByteArray lines = a.generate(200);
    // Output depends only on the seed: the same seed gives the same bytes, another seed other
    // bytes, each line being LineWidth plus "\r\n".
    EXPECT_EQ(lines, b.generate(200));
    EXPECT_NE(lines, c.generate(200));
    EXPECT_EQ(lines.count("\r\n"), 200);
    EXPECT_EQ(lines.size(), 200 * (TestFeedGenerator::LineWidth + 2));
}

// Columns are 1-based and inclusive, as in the record layout.
QString columns(const QString &line, int from, int to)
{
    // The columns are 1-based and inclusive: columns(line, 27, 41) is mid(26, 15).
    return line.mid(from - 1, to - from + 1);
}

TEST(TestFeedGenerator, EveryLineKeepsItsColumns)
{
    static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d$"));
    static const QRegularExpression time(QStringLiteral("^(0[1-9]|1[0-2]):[0-5]\\d(AM|PM)$"));
    static const QRegularExpression extension(QStringLiteral("^ \\d{3} $"));
    static const QRegularExpression line(QStringLiteral("^0[1-4]$"));
    static const QRegularExpression duration(QStringLiteral("^\\d\\d:[0-5]\\d'[0-5]\\d$"));
    static const QRegularExpression pulses(QStringLiteral("^ *[1-9]\\d*$"));
    static const QRegularExpression outgoing(QStringLiteral("^(06\\d{7,8}|00\\d{8,13}|[2-9]\\d{6}) *$"));
    static const QRegularExpression incoming(QStringLiteral("^<I>\\d* *$"));
    static const QRegularExpression internal(QStringLiteral("^EXT1\\d\\d *$"));

    TestFeedGenerator generator(7);
    QMap<TestFeedGenerator::Kind, int> seen;
    // For 2000 lines from seed 7, every line must be LineWidth long with the date in columns 1-8,
    // a blank at 9, the time in 10-16, the extension in 18-22 and the number field in 27-51. The
    // remaining columns depend on the kind.
    for (int i = 0; i < 2000; ++i) {
        const QString text = generator.nextLine();
        const TestFeedGenerator::Kind kind = generator.lastKind();
        ++seen[kind];
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(text.size(), TestFeedGenerator::LineWidth);
        ASSERT_TRUE(date.match(columns(text, 1, 8)).hasMatch());
        ASSERT_TRUE(QDate::fromString(columns(text, 1, 8), QStringLiteral("MM/dd/yy")).isValid());
        ASSERT_EQ(text.at(8), u' ');
        ASSERT_TRUE(time.match(columns(text, 10, 16)).hasMatch());
        ASSERT_TRUE(extension.match(columns(text, 18, 22)).hasMatch());
        const QString number = columns(text, 27, 51);
        // The default layout reads the number from columns 27-41.
        ASSERT_EQ(columns(text, 42, 51).trimmed(), QString());
        switch (kind) {
        case TestFeedGenerator::Kind::Outgoing:
            // Outgoing lines carry a line number 01 to 04, a dialled number of one of three
            // shapes, a duration in 58-65 and pulses in 67-71.
            ASSERT_TRUE(line.match(columns(text, 24, 25)).hasMatch());
            ASSERT_TRUE(outgoing.match(number).hasMatch());
            ASSERT_TRUE(duration.match(columns(text, 58, 65)).hasMatch());
            ASSERT_TRUE(pulses.match(columns(text, 67, 71)).hasMatch());
            break;
        case TestFeedGenerator::Kind::Incoming:
        case TestFeedGenerator::Kind::IncomingWithoutNumber:
            ASSERT_TRUE(line.match(columns(text, 24, 25)).hasMatch());
            ASSERT_TRUE(incoming.match(number).hasMatch());
            // A number field of just "<I>" marks exactly the IncomingWithoutNumber kind.
            ASSERT_EQ(number.trimmed() == QStringLiteral("<I>"),
                      kind == TestFeedGenerator::Kind::IncomingWithoutNumber);
            ASSERT_TRUE(duration.match(columns(text, 58, 65)).hasMatch());
            ASSERT_EQ(columns(text, 67, 71).trimmed(), QString());
            break;
        case TestFeedGenerator::Kind::Internal:
            ASSERT_EQ(columns(text, 24, 25).trimmed(), QString());
            ASSERT_TRUE(internal.match(number).hasMatch());
            ASSERT_TRUE(duration.match(columns(text, 58, 65)).hasMatch());
            break;
        case TestFeedGenerator::Kind::Message:
            ASSERT_EQ(columns(text, 24, 25).trimmed(), QString());
            // No duration: the exchange's messages lack its separators.
            ASSERT_EQ(columns(text, 58, 65).trimmed(), QString());
            ASSERT_FALSE(number.trimmed().isEmpty());
            break;
        }
    }
    // Over 2000 lines every kind occurs, and outgoing lines make up more than half.
    EXPECT_GT(seen[TestFeedGenerator::Kind::Outgoing], 1000);
    EXPECT_GT(seen[TestFeedGenerator::Kind::Incoming], 0);
    EXPECT_GT(seen[TestFeedGenerator::Kind::IncomingWithoutNumber], 0);
    EXPECT_GT(seen[TestFeedGenerator::Kind::Internal], 0);
    EXPECT_GT(seen[TestFeedGenerator::Kind::Message], 0);
}

TEST(TestFeedGenerator, LooksLikeThePanasonicSample)
{
    // The recorded sample and the generator agree on where each field sits.
    const QList<QByteArray> sample =
        test::readFile(QStringLiteral(VELMORA_FIXTURES_DIR "/panasonic-pattern-a.txt")).split('\n');
    ASSERT_GT(sample.size(), 3);
    // The record at index 4 of the fixture is compared with the first Outgoing line that seed 1
    // produces.
    const QString recorded = QString::fromLatin1(sample.at(4)).trimmed();
    TestFeedGenerator generator(1);
    QString generated;
    do
        generated = generator.nextLine();
    while (generator.lastKind() != TestFeedGenerator::Kind::Outgoing);
    for (int column : {9, 17, 23, 26}) // separators between the fields
        EXPECT_EQ(generated.at(column - 1), recorded.at(column - 1)) << column;
    // Offsets 2 and 5 of the duration field are its ':' and '\'' separators.
    EXPECT_EQ(columns(generated, 58, 65).at(2), columns(recorded, 58, 65).at(2));
    EXPECT_EQ(columns(generated, 58, 65).at(5), columns(recorded, 58, 65).at(5));
}

TEST(TestFeedGenerator, CallsEndingAtAGivenTimeCarryItAndTheClockGoesOnFromThere)
{
    TestFeedGenerator generator(11);
    const QDateTime end(QDate(2026, 12, 31), QTime(23, 59, 30));
    QMap<qsizetype, int> sizes;
    for (int i = 0; i < 300; ++i) {
        // Each of 300 batches ends at one fixed time late in a year. Every line carries that
        // minute, and batch sizes span 1 to MaxLiveCalls.
        const QStringList lines = generator.callsEndingAt(end);
        ++sizes[lines.size()];
        for (const QString &line : lines) {
            ASSERT_EQ(line.size(), TestFeedGenerator::LineWidth);
            EXPECT_EQ(columns(line, 1, 16), QStringLiteral("12/31/26 11:59PM")) << line.toStdString();
        }
    }
    EXPECT_EQ(sizes.firstKey(), 1);
    EXPECT_EQ(sizes.lastKey(), TestFeedGenerator::MaxLiveCalls);
    EXPECT_EQ(generator.lastCallEnd(), end);
    // The next call ends after them, in the new year.
    const QString next = generator.nextLine();
    // The next line starts after lastCallEnd, so its date falls in the following year.
    EXPECT_TRUE(columns(next, 1, 8) == QStringLiteral("01/01/27")) << next.toStdString();
    EXPECT_GT(generator.lastCallEnd(), end);
}

TEST(TestFeedGenerator, WritesAFeedFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("LogCentralaTest.txt"));
    ASSERT_TRUE(TestFeedGenerator(5).writeFile(name, 10));
    // writeFile with seed 5 and 10 lines matches generate(10) from a fresh seed-5 generator.
    EXPECT_EQ(readFile(name), TestFeedGenerator(5).generate(10));
}

} // namespace
} // namespace velmora
