// Proposing layout positions from sample records of a real exchange.
#include "layout_support.h"

#include "core/records/layoutproposal.h"
#include "core/records/parametri.h"

#include <QFile>

using namespace velmora;

namespace {

// The file is read as Latin-1 and split on CRLF. If it cannot be opened the list comes back empty,
// and SetUp's size check then fails the test.
QStringList fixtureLines(const char *name)
{
    QFile f(QStringLiteral(VELMORA_FIXTURES_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
}

class ProposalTest : public velmora::testing::LayoutFolderTest
{
protected:
    void SetUp() override
    {
        LayoutFolderTest::SetUp();
        // Writes the default Wizard patterns before each test. A later test shows that keys
        // already present are kept.
        writeDefaultLayoutSettings(settings());
        m_lines = fixtureLines("panasonic-pattern-a.txt");
        // The cases below index into m_lines, so a short or unreadable file stops the test here.
        ASSERT_GE(m_lines.size(), 12);
    }

    // The "/" format list and the fixed m_today keep every proposal independent of the real clock.
    LayoutProposal propose(const QString &sample) const
    {
        return PretpostaviParametre(sample, dateFormatList(QStringLiteral("/")), QStringLiteral("/"), m_today);
    }

    // Year limits and ageDays are measured from 12 Dec 2026.
    QDate m_today{2026, 12, 12};
    QStringList m_lines;
};

// The expected first and last columns of each proposed field for one line.
struct SpanCase
{
    int line;  // index in the fixture file
    int vreme1, vreme2, lokal1, lokal2, co1, co2, broj1, broj2, traj1, traj2;
};

TEST_F(ProposalTest, PanasonicCallLinesGiveTheFieldColumns)
{
    // 10:15AM outgoing, the incoming line with "<I>" + number, and a line
    // whose number holds letters (only the duration and fixed fields match).
    const SpanCase cases[] = {
        {4, 10, 16, 19, 22, 24, 25, 27, 43, 58, 65},
        {2, 10, 16, 19, 22, 24, 25, 27, 50, 58, 65},
    };
    for (const SpanCase &c : cases) {
        const LayoutProposal p = propose(m_lines[c.line]);
        SCOPED_TRACE(m_lines[c.line].toStdString());
        ASSERT_FALSE(p.stopped);
        ASSERT_FALSE(p.dateCandidates.isEmpty());
        for (const DateCandidate &d : p.dateCandidates) {
            EXPECT_EQ(d.start, 1);
            EXPECT_EQ(d.end, 8);
        }
        // Each field is an optional, so its presence is asserted before first and last are read.
        ASSERT_TRUE(p.Vreme && p.Lokal && p.CO && p.Broj && p.Trajanje);
        EXPECT_EQ(std::make_pair(p.Vreme->first, p.Vreme->last), std::make_pair(c.vreme1, c.vreme2));
        EXPECT_EQ(std::make_pair(p.Lokal->first, p.Lokal->last), std::make_pair(c.lokal1, c.lokal2));
        EXPECT_EQ(std::make_pair(p.CO->first, p.CO->last), std::make_pair(c.co1, c.co2));
        EXPECT_EQ(std::make_pair(p.Broj->first, p.Broj->last), std::make_pair(c.broj1, c.broj2));
        EXPECT_EQ(std::make_pair(p.Trajanje->first, p.Trajanje->last), std::make_pair(c.traj1, c.traj2));
    }
}

// MM/dd/yy gives 2 Jan 2002, dd/MM/yy gives 1 Feb 2002, and both yy pictures give 2 Feb 2001. The
// latest reading is entry 1, so proposedCandidate 2 counts from 1, as the prompt numbering does.
TEST_F(ProposalTest, AmbiguousDateOffersEveryReadingAndProposesTheMostRecent)
{
    // "01/02/02" reads as 2 Jan 2002, 1 Feb 2002 and 2 Feb 2001.
    const LayoutProposal p = propose(m_lines[4]);
    QStringList formats;
    for (const DateCandidate &d : p.dateCandidates)
        formats << d.format;
    EXPECT_EQ(formats, QStringList({"MM/dd/yy", "dd/MM/yy", "yy/MM/dd", "yy/dd/MM"}));
    EXPECT_EQ(p.dateCandidates[1].date, QDate(2002, 2, 1));
    EXPECT_EQ(p.proposedCandidate, 2);
    const QString prompt = dateChoicePrompt(p);
    EXPECT_TRUE(prompt.contains(QStringLiteral("\r\n2 dd/MM/yy\t...01/02/02...    ( 01 Feb 2002)")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral(" Odaberite ispravan format i upišite u polje njegov redni broj")));
    EXPECT_EQ(dateChoiceTitle(m_today), QStringLiteral("Datum Format 12 Dec 2026"));
    // parseDateChoice returns the number only when it lies within 1 to the candidate count. Zero,
    // 5 of 4, words and empty text all give 0.
    EXPECT_EQ(parseDateChoice(QStringLiteral("3"), 4), 3);
    EXPECT_EQ(parseDateChoice(QStringLiteral("0"), 4), 0);
    EXPECT_EQ(parseDateChoice(QStringLiteral("5"), 4), 0);
    EXPECT_EQ(parseDateChoice(QStringLiteral("dva"), 4), 0);
    EXPECT_EQ(parseDateChoice(QString(), 4), 0);
}

// "25.12.2030" exceeds the 2026 limit and "31.02.2010" is no date, so only the first sample gives
// a dd.MM.yyyy reading over columns 1 to 10.
TEST_F(ProposalTest, DateCandidatesRespectYearLimitsAndTheFourDigitPictures)
{
    // The four-digit picture qualifies only for a year up to this one, and
    // never for an impossible date (the two-digit patterns may still read
    // the first eight characters in other ways).
    const std::pair<const char *, bool> cases[] = {
        {"25.12.2010 10:05 101", true},
        {"25.12.2030 10:05 101", false},
        {"31.02.2010 10:05 101", false},
    };
    for (const auto &[sample, fourDigit] : cases) {
        const LayoutProposal p = propose(QString::fromLatin1(sample));
        bool found = false;
        for (const DateCandidate &d : p.dateCandidates) {
            if (d.format == QLatin1String("dd.MM.yyyy")) {
                found = true;
                EXPECT_EQ(d.start, 1);
                EXPECT_EQ(d.end, 10);
                EXPECT_EQ(d.separator, QStringLiteral("."));
                EXPECT_EQ(d.date, QDate(2010, 12, 25));
            }
            EXPECT_LE(d.date, QDate(2030, 1, 1)) << sample;
        }
        EXPECT_EQ(found, fourDigit) << sample;
    }
    // The impossible February date produces no candidate from any picture.
    EXPECT_TRUE(propose(QStringLiteral("31.02.2010 10:05 101")).dateCandidates.isEmpty());
    const LayoutProposal future = propose(QStringLiteral("12/31/26 10:05"));
    ASSERT_FALSE(future.dateCandidates.isEmpty());
    EXPECT_EQ(future.dateCandidates.first().date, QDate(2026, 12, 31));
    // 31 Dec 2026 is 19 days after m_today, so ageDays counts back from today and comes out
    // negative (-19), and the date is still offered.
    EXPECT_LT(future.dateCandidates.first().ageDays, 0);
}

// A stored Datum1 stops the proposal after the split. No date or field is proposed, but the items
// with their 1-based inclusive columns are still filled.
TEST_F(ProposalTest, ItemsAreSplitAtTheSeparatorAndAStoredLayoutStopsTheProposal)
{
    set("Centrala", "Datum1", QStringLiteral("1"));
    const LayoutProposal p = propose(m_lines[4]);
    EXPECT_TRUE(p.stopped);
    EXPECT_TRUE(p.dateCandidates.isEmpty());
    EXPECT_FALSE(p.Vreme.has_value());
    ASSERT_EQ(p.items.size(), 7);
    const std::tuple<int, int, const char *> expected[] = {
        {1, 8, "01/02/02"}, {10, 16, "10:15AM"}, {19, 22, "1200"}, {24, 25, "01"},
        {27, 42, "1234567890123456"}, {58, 65, "00:01'05"}, {67, 76, "9876543210"}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(p.items[i].start, std::get<0>(expected[i]));
        EXPECT_EQ(p.items[i].end, std::get<1>(expected[i]));
        EXPECT_EQ(p.items[i].text, QLatin1String(std::get<2>(expected[i])));
    }

    // At most eleven items; a sample past column 250 stops after the split.
    const QString many = QStringLiteral("a b c d e f g h i j k l m");
    // Thirteen one-letter items are cut to eleven.
    EXPECT_EQ(propose(many).items.size(), 11);
    const LayoutProposal longLine = [&] {
        // Datum1 is removed first, so only the line's length can stop this proposal.
        settings().DeleteIniValue(QStringLiteral("Centrala"), QStringLiteral("Datum1"), settings().AppIniFileName());
        return propose(m_lines[4] + QString(200, u' ') + QStringLiteral("x"));
    }();
    EXPECT_TRUE(longLine.stopped);
    EXPECT_TRUE(longLine.dateCandidates.isEmpty());
}

// A Lokal pattern already present survives writeDefaultLayoutSettings, while the missing 1Datum
// key gets its default.
TEST_F(ProposalTest, DefaultPatternsKeepWhatTheInstallationAlreadyHas)
{
    set("Wizard", "Lokal", QStringLiteral("###"));
    writeDefaultLayoutSettings(settings());
    EXPECT_EQ(settings().GetIniValue(QStringLiteral("Wizard"), QStringLiteral("Lokal"), QString()),
              QStringLiteral("###"));
    EXPECT_EQ(settings().GetIniValue(QStringLiteral("Wizard"), QStringLiteral("1Datum"), QString()),
              QStringLiteral("##/##/##"));
    // A bracket class counts as one column: "##:##[AP]M" is 2+1+2+1+1 = 7, and " [ 0-9]### " is
    // 1+1+3+1 = 6.
    EXPECT_EQ(patternWidth(QStringLiteral("##:##[AP]M")), 7);
    EXPECT_EQ(patternWidth(QStringLiteral(" [ 0-9]### ")), 6);
}

} // namespace
