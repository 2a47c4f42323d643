#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace velmora {

class Site;
class TestFeedGenerator;

// Recorded test feed: stands in for the serial port during installation
// and testing.  It replays a recorded log file in portions of PortionLines
// lines (the file shrinks as it is read and is deleted at its end), or
// produces synthetic PANASONIC records.  A demonstration folder replays its
// backlog and then keeps generating: every read after the end of the file
// brings a few calls that have just ended, so the demonstration never runs
// dry.
class TestFeed final
{
public:
    static constexpr int PortionLines = 1500;

    // Records end with the site's record terminator; the replay's rest waits
    // in the site's folder.
    explicit TestFeed(const Site &site);
    ~TestFeed();
    TestFeed(const TestFeed &) = delete;
    TestFeed &operator=(const TestFeed &) = delete;

    // `Run`/`TestBufer`, `TestBuferFile`, `TestBuferFileName`,
    // `TestBuferGenerator` (not in service mode).
    void loadSettings();
    void configure(bool enabled, bool replayFile, const QString &fileName, bool keepGenerating = false);
    // The clock that dates the generated calls (tests set their own).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    bool enabled() const { return m_enabled; }
    bool replayFile() const { return m_replayFile; }
    QString fileName() const { return m_fileName; }
    bool keepGenerating() const { return m_keepGenerating; }

    // The next portion: up to PortionLines lines of the replay file, each
    // followed by `RecordTerminator`, or one synthetic record followed by
    // it.  Empty when the replay file does not exist, unless the feed keeps
    // generating: then one to TestFeedGenerator::MaxLiveCalls records that
    // end now.
    QByteArray SledeciTestTekst();

private:
    QByteArray nextPortion();
    QByteArray liveCalls();
    TestFeedGenerator &generator();

    const Site &m_site;
    bool m_enabled = false;
    bool m_replayFile = false;
    bool m_keepGenerating = false;
    QString m_fileName;
    std::function<QDateTime()> m_now;
    std::unique_ptr<TestFeedGenerator> m_generator;
};

} // namespace velmora
