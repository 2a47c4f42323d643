/*
 * Produces fixed-width synthetic call lines from a seeded QRandomGenerator, so the same seed and
 * start time give the same output. nextLine moves the internal clock forward by a few minutes,
 * while callsEndingAt stamps several lines with one given time. Both go through lineAt, which
 * stores the end time and the kind of call it made. generate and writeFile join the lines with CR
 * LF to build feed files.
 */
#include "testfeedgenerator.h"

#include <QSaveFile>

namespace velmora {

namespace {

constexpr const char *kMessages[] = {"LOG IN", "LOG OUT", "Check in", "Check out", "In the office"};
constexpr const char *kCountries[] = {"49", "43", "39", "44", "41", "387", "385", "1"};

// Writes text into the line at 1-based columns from..to, left-aligned.
void put(QString &line, int from, int to, const QString &text)
{
    // Text longer than the field is cut on the right and shorter text is padded with spaces, so
    // the line keeps its width: put(line, 24, 25, "03") replaces indexes 23 and 24.
    const int width = to - from + 1;
    line.replace(from - 1, width, text.left(width).leftJustified(width, u' '));
}

void putRight(QString &line, int from, int to, const QString &text)
{
    // Keeps the rightmost characters and pads on the left, so numbers line up on the right edge of
    // the field.
    const int width = to - from + 1;
    line.replace(from - 1, width, text.right(width).rightJustified(width, u' '));
}

} // namespace

TestFeedGenerator::TestFeedGenerator(quint32 seed, const QDateTime &firstCall) : m_random(seed), m_clock(firstCall) {}

QString TestFeedGenerator::digits(int count)
{
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + static_cast<char16_t>(m_random.bounded(10)));
    return text;
}

QString TestFeedGenerator::duration(int maxSeconds)
{
    // The length is 1..maxSeconds and never 0; for example, 125 seconds gives "00:02'05".
    const int seconds = 1 + m_random.bounded(maxSeconds);
    return QStringLiteral("%1:%2'%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString TestFeedGenerator::dialledNumber()
{
    // The pick is out of 10: 0-4 gives a local number, 5-7 a mobile number, 8-9 an international
    // number.
    const int pick = m_random.bounded(10);
    if (pick < 5) // local: seven digits, never starting with 0
        return QString::number(2 + m_random.bounded(8)) + digits(6);
    if (pick < 8) // mobile
        return QStringLiteral("06") + QString::number(m_random.bounded(10)) + digits(6 + m_random.bounded(2));
    const QString country = QString::fromLatin1(kCountries[m_random.bounded(int(std::size(kCountries)))]);
    // The country code plus the subscriber digits never exceed 13 characters: after "387" come
    // 7..10 digits, after "1" come 7..12.
    return QStringLiteral("00") + country + digits(7 + m_random.bounded(13 - int(country.size()) - 7 + 1));
}

QString TestFeedGenerator::nextLine()
{
    // Each line ends 1 to 9 minutes after the previous one.
    return lineAt(m_clock.addSecs(60 * (1 + m_random.bounded(9))));
}

QStringList TestFeedGenerator::callsEndingAt(const QDateTime &end)
{
    QStringList lines;
    // Between 1 and MaxLiveCalls lines are made, all with the same end time.
    for (int count = 1 + m_random.bounded(MaxLiveCalls); count > 0; --count)
        lines.append(lineAt(end));
    return lines;
}

QString TestFeedGenerator::lineAt(const QDateTime &end)
{
    m_clock = end;
    QString line(LineWidth, u' ');
    const QDate date = m_clock.date();
    const QTime time = m_clock.time();
    // The time uses a 12-hour clock: hour 0 gives 12 AM and hour 13 gives 01 PM.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    put(line, 1, 8, date.toString(QStringLiteral("MM/dd/yy")));
    put(line, 10, 16,
        QStringLiteral("%1:%2%3")
            .arg(hour12, 2, 10, QChar(u'0'))
            .arg(time.minute(), 2, 10, QChar(u'0'))
            .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM")));
    put(line, 19, 21, QString::number(101 + m_random.bounded(40)));

    // The pick is out of 100: about 70 % outgoing calls, 15 % incoming, 10 % internal and 5 %
    // messages.
    const int pick = m_random.bounded(100);
    const QString co = QStringLiteral("0") + QString::number(1 + m_random.bounded(4));
    if (pick < 70) {
        m_lastKind = Kind::Outgoing;
        put(line, 24, 25, co);
        put(line, 27, 51, dialledNumber());
        const QString length = duration(1800);
        put(line, 58, 65, length);
        // The seconds are read back from the formatted text, and the pulse count is one plus the
        // whole minutes: "00:02'05" gives 3.
        const int seconds = length.mid(0, 2).toInt() * 3600 + length.mid(3, 2).toInt() * 60 + length.mid(6, 2).toInt();
        putRight(line, 67, 71, QString::number(1 + seconds / 60));
        // One outgoing call in four carries a four-digit account code.
        if (m_random.bounded(4) == 0)
            put(line, 73, 76, digits(4));
    } else if (pick < 85) {
        // About a third of incoming calls have no caller number; when there is one, it is cut to
        // 12 characters after the "<I>" mark.
        const bool withNumber = m_random.bounded(3) != 0;
        m_lastKind = withNumber ? Kind::Incoming : Kind::IncomingWithoutNumber;
        put(line, 24, 25, co);
        put(line, 27, 51, QStringLiteral("<I>") + (withNumber ? dialledNumber().left(12) : QString()));
        put(line, 53, 56, QStringLiteral("0'%1").arg(1 + m_random.bounded(30), 2, 10, QChar(u'0')));
        put(line, 58, 65, duration(900));
    } else if (pick < 95) {
        m_lastKind = Kind::Internal;
        put(line, 27, 51, QStringLiteral("EXT") + QString::number(101 + m_random.bounded(40)));
        put(line, 58, 65, duration(300));
    } else {
        m_lastKind = Kind::Message;
        put(line, 27, 51, QString::fromLatin1(kMessages[m_random.bounded(int(std::size(kMessages)))]));
    }
    return line;
}

QByteArray TestFeedGenerator::generate(int count)
{
    QByteArray bytes;
    // Each line takes LineWidth characters plus CR LF.
    bytes.reserve(qsizetype(count) * (LineWidth + 2));
    for (int i = 0; i < count; ++i)
        bytes += nextLine().toLatin1() + "\r\n";
    return bytes;
}

bool TestFeedGenerator::writeFile(const QString &path, int count)
{
    // Only a successful commit replaces the file at path; if anything fails, the file that was
    // there before stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(generate(count));
    return file.commit();
}

} // namespace velmora
