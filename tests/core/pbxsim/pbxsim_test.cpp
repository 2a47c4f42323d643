// pbxsim as the program meets it: its synthetic lines read through the
// demo's record layout, and its connections over 127.0.0.1 kept the way an
// exchange keeps them (each record printed once, the last few again after a
// reconnect when asked).
#include "pbxitems.h"
#include "pbxsimulator.h"

#include "core/app/demofolder.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/records/datereaders.h"
#include "core/records/parametri.h"
#include "core/records/recordlayout.h"
#include "testsupport.h"

#include <QFile>
#include <QTcpSocket>
#include <QTextStream>

#include <algorithm>
#include <ostream>

// Google Test prints a failing value through a PrintTo overload found by argument-dependent
// lookup, so this one sits in Qt's namespace next to QString. Failed comparisons then show the
// quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace velmora::test {
namespace {

// Parametri fills m_layout from the demo database, and layout() then yields the column ranges used
// to cut each generated line.
class PbxsimLines : public AppFolderTest
{
protected:
    RecordLayoutState m_layout;
};

TEST_F(PbxsimLines, GeneratedLinesAreReadByTheDemoLayout)
{
    const QString feed = path(QStringLiteral("pbxsim.txt"));
    {
        QFile f(feed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Ten lines are enough for initDemoFolder to have a feed file to point at. The checks
        // below call generatedLine directly.
        for (qint64 n = 0; n < 10; ++n)
            f.write(pbxsim::generatedLine(n));
    }
    QString messages;
    QTextStream out(&messages);
    // Zero means the demo folder was set up. Otherwise the collected messages are printed with the
    // failure.
    ASSERT_EQ(
        initDemoFolder(site(), QStringLiteral(VELMORA_SOURCE_DIR "/data/tariffs/sample-tariffs.csv"), feed, 0, out), 0)
        << messages.toStdString();
    db::Connection conn;
    ASSERT_EQ(conn.open(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword()),
              db::OpenError::None);
    ASSERT_TRUE(Parametri(&conn, m_layout).completed);
    const RecordLayout &L = m_layout.layout();

    // Each value sits on a boundary of a generated field. 49 and 50 wrap the extension (149, then
    // 100). 719 and 720 cross noon (11:59, 12:00). 1439 is 23:59. 123456 moves the date by one day
    // and gives minute 1056, so 17:36 and extension 106.
    for (const qint64 n : {0, 1, 49, 50, 719, 720, 1439, 123456}) {
        SCOPED_TRACE(n);
        const QByteArray bytes = pbxsim::generatedLine(n);
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        // chopped(2) drops the CR LF already checked above, leaving exactly the fixed-width
        // record.
        const QString line = QString::fromLatin1(bytes.chopped(2));
        EXPECT_EQ(line.size(), pbxsim::LineWidth);

        QDate date;
        EXPECT_TRUE(DateFromPBX(cutColumns(line, L.Datum1, L.Datum2), date, L));
        EXPECT_EQ(date, QDate(2026, 1, 5).addDays(n / 100000));
        const int minute = int(n % 1440);
        EXPECT_EQ(TimeFromPBX(cutColumns(line, L.Vreme1, L.Vreme2)),
                  QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar(u'0')).arg(minute % 60, 2, 10, QChar(u'0')));
        EXPECT_EQ(cutColumns(line, L.Lokal1, L.Lokal2).trimmed(), QString::number(100 + n % 50));
        EXPECT_EQ(cutColumns(line, L.CO1, L.CO2), QStringLiteral("0%1").arg(1 + n % 8));
        // The number is a 0 followed by n padded to 11 digits. For n = 49 that is 000000000049.
        EXPECT_EQ(cutColumns(line, L.Broj1, L.Broj2).trimmed(), QStringLiteral("0%1").arg(n, 11, 10, QChar(u'0')));
        // The minutes are n % 60 and the seconds 5 + n % 50. For n = 123456 that gives 00:36'11.
        EXPECT_EQ(cutColumns(line, L.Trajanje1, L.Trajanje2),
                  QStringLiteral("00:%1'%2").arg(n % 60, 2, 10, QChar(u'0')).arg(5 + n % 50, 2, 10, QChar(u'0')));
        // Nothing spills into the columns around the fields.
        for (const int column : {9, 17, 18, 22, 23, 26, 52, 57})
            EXPECT_EQ(line.at(column - 1), u' ') << "column " << column;
    }
}

// A client of the simulator: collects what it receives.
class Client
{
public:
    explicit Client(quint16 port)
    {
        // The handler is connected before connecting, so no readyRead can be missed. Every chunk
        // is appended unparsed.
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    const QByteArray &received() const { return m_received; }
    qsizetype lines() const { return m_received.count('\n'); }
    // abort() drops the link at once, with whatever is still queued, like a pulled cable.
    void leave() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

class PbxsimConnections : public testing::TestWithParam<int>
{
protected:
    static constexpr int ItemCount = 40;
    // Builds the text of records from..to-1, numbered from 1 with two digits. items(0, 2) is
    // "record 01\r\nrecord 02\r\n".
    static QByteArray items(qint64 from, qint64 to)
    {
        QByteArray text;
        for (qint64 i = from; i < to; ++i)
            text += QByteArray("record ") + QByteArray::number(i + 1).rightJustified(2, '0') + "\r\n";
        return text;
    }
    static QList<QByteArray> itemList()
    {
        QList<QByteArray> list;
        for (int i = 0; i < ItemCount; ++i)
            list.append(items(i, i + 1));
        return list;
    }
};

TEST_P(PbxsimConnections, AReconnectionGoesOnWhereTheLastStoppedAfterTheResentItems)
{
    const int resend = GetParam();
    PbxSimulator::Options o;
    o.address = QHostAddress::LocalHost;
    // Port 0 takes any free port, which sim.port() reports to the clients.
    o.port = 0;
    o.rate = 100;
    o.resend = resend;
    o.items = itemList();
    PbxSimulator sim(o);
    ASSERT_TRUE(sim.listen());
    int done = 0;
    // done is counted once per connection that received the whole list.
    QObject::connect(&sim, &PbxSimulator::done, [&] { ++done; });

    // The client leaves in the middle of the stream; what was on the way is
    // lost with the link, as with a real exchange.
    qint64 sentFirst = 0;
    {
        Client first(sim.port());
        ASSERT_TRUE(waitFor([&] { return first.lines() >= 5; }));
        first.leave();
        ASSERT_TRUE(waitFor([&] { return !sim.hasClient(); }));
        sentFirst = sim.sent();
        // Fewer than all 40 sent proves the client left in the middle of the stream.
        ASSERT_LT(sentFirst, ItemCount);
        // Only a prefix is required, because bytes in flight when the link dropped may be missing.
        EXPECT_TRUE(items(0, sentFirst).startsWith(first.received()));
    }

    // The next connection: the last `resend` records again, then the rest.
    const qint64 again = std::min<qint64>(resend, sentFirst);
    {
        Client second(sim.port());
        const QByteArray expected = items(sentFirst - again, ItemCount);
        ASSERT_TRUE(waitFor([&] { return done == 1 && second.received().size() >= expected.size(); }));
        // The extra 100 ms lets any surplus bytes arrive, so the equality below also catches
        // records sent twice.
        waitFor([] { return false; }, 100);
        EXPECT_EQ(second.received(), expected);
        second.leave();
        ASSERT_TRUE(waitFor([&] { return !sim.hasClient(); }));
    }

    // Everything was printed: a third connection gets only the resent ones.
    {
        Client third(sim.port());
        const QByteArray expected = items(ItemCount - resend, ItemCount);
        ASSERT_TRUE(waitFor([&] { return done == 2 && third.received().size() >= expected.size(); }));
        waitFor([] { return false; }, 100);
        EXPECT_EQ(third.received(), expected);
    }
    // With resend 3 and sentFirst 7 this is 7 + (40 − 7 + 3) + 3 = 46.
    EXPECT_EQ(sim.sent(), sentFirst + (ItemCount - sentFirst + again) + resend);
}

// The instances are named Resend0 and Resend3.
INSTANTIATE_TEST_SUITE_P(Resend, PbxsimConnections, testing::Values(0, 3),
                         [](const auto &info) { return "Resend" + std::to_string(info.param); });

} // namespace
} // namespace velmora::test
