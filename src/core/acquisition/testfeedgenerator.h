#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace velmora {

// Synthetic PANASONIC call records for demonstrations and installation
// without an exchange: 80-column lines in the default layout (date 1-8
// "MM/dd/yy", time 10-16 "hh:mmAM", extension 19-21, CO line 24-25, dialled
// number 27-51, ring 53-56, duration 58-65 "hh:mm'ss", pulses 67-71,
// account code 73-76).  Mostly outgoing calls to local, mobile and
// international numbers, some incoming ("<I>" with and without the caller's
// number), internal ("EXT1nn") calls and messages of the exchange.  The same
// seed gives the same lines.  Each line ends a few minutes after the one
// before, unless the calls are placed at a given time (callsEndingAt).
class TestFeedGenerator final
{
public:
    enum class Kind { Outgoing, Incoming, IncomingWithoutNumber, Internal, Message };

    static constexpr int LineWidth = 80;
    static constexpr int MaxLiveCalls = 3;

    explicit TestFeedGenerator(quint32 seed, const QDateTime &firstCall = QDateTime(QDate(2026, 1, 5), QTime(8, 0)));

    // The next line, LineWidth characters, without a terminator.
    QString nextLine();
    // One to MaxLiveCalls lines of calls that end at `end`: what a running
    // exchange has just printed.
    QStringList callsEndingAt(const QDateTime &end);
    // When the last call ended.
    QDateTime lastCallEnd() const { return m_clock; }
    // What the last line made was.
    Kind lastKind() const { return m_lastKind; }
    // count lines, each followed by CR LF.
    QByteArray generate(int count);
    // Writes count lines to a feed file; false when it cannot be written.
    bool writeFile(const QString &path, int count);

private:
    QString lineAt(const QDateTime &end);
    QString dialledNumber();
    QString digits(int count);
    QString duration(int maxSeconds);

    QRandomGenerator m_random;
    QDateTime m_clock;
    Kind m_lastKind = Kind::Outgoing;
};

} // namespace velmora
