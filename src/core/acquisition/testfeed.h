#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora {

class TestFeedGenerator;

// Recorded test feed: stands in for the serial port during installation
// and testing.  It replays a recorded log file in portions of PortionLines
// lines (the file shrinks as it is read and is deleted at its end), or
// produces synthetic PANASONIC records.
class TestFeed final
{
public:
    static constexpr int PortionLines = 1500;

    TestFeed();
    ~TestFeed();
    TestFeed(const TestFeed &) = delete;
    TestFeed &operator=(const TestFeed &) = delete;

    // `Run`/`TestBufer`, `TestBuferFile`, `TestBuferFileName`.
    void loadSettings();
    void configure(bool enabled, bool replayFile, const QString &fileName);

    bool enabled() const { return m_enabled; }
    bool replayFile() const { return m_replayFile; }
    QString fileName() const { return m_fileName; }

    // The next portion: up to PortionLines lines of the replay file, each
    // followed by `RecordTerminator`, or one synthetic record followed by
    // it.  Empty when the replay file does not exist.
    QByteArray SledeciTestTekst();

private:
    QByteArray nextPortion();

    bool m_enabled = false;
    bool m_replayFile = false;
    QString m_fileName;
    std::unique_ptr<TestFeedGenerator> m_generator;
};

} // namespace velmora
