/*
 * Exercises SerialLineReader over a real serial link: a pseudo-terminal pair, with a QSerialPort
 * on the far end playing the exchange. The fixture opens the reader at 9600,n,8,1 with threshold 0
 * and a 0.2 second ComPortTimeOut, and counts pipeline runs. Tests then check what CitajSerijski
 * appended to the shared RecordBuffer, what the assembler kept as tail, and what reached
 * LogCentrala.txt and ErrorLog.txt. Separate tests cover draining before close, echo, the receive
 * threshold, capped noise, open errors, and the test feed the reader uses while its port is
 * closed.
 */
#include "acquisitiontestsupport.h"

#include "core/acquisition/seriallinereader.h"
#include "core/foundation/recordbuffer.h"

#include <QSerialPort>

namespace velmora {
namespace {

using test::readFile;
using test::waitFor;

// The reader on one end of a pty pair, the exchange on the other.
class SerialLineReaderTest : public test::AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        ASSERT_TRUE(m_pty.ok()) << "socat did not give two pseudo-terminals";
        // The short timeout keeps reads that must time out near 0.2 s. A test that needs a longer
        // wait sets it again before reading.
        setTimeOut("0.2");
        // The last argument is the receive threshold. With 0, arriving bytes cause no read until
        // pollTick or CitajSerijski is called, as the threshold-zero test shows.
        const SerialOpenResult opened = m_reader.open(m_pty.readerEnd(), QStringLiteral("9600,n,8,1"), 0);
        ASSERT_TRUE(opened.ok()) << opened.text.toStdString() << " " << opened.description.toStdString();
        // The pipeline callback only counts runs. Tests compare that count with the number of
        // reads that passed records on.
        m_reader.setRecordPipeline([this] { ++m_pipelineRuns; });
        m_exchange.setPortName(m_pty.peerEnd());
        ASSERT_TRUE(m_exchange.open(QIODevice::ReadWrite));
    }
    void TearDown() override
    {
        m_exchange.close();
        m_reader.close();
        AppFolderTest::TearDown();
    }

    void setTimeOut(const QString &seconds)
    {
        set(QStringLiteral("Startup"), QStringLiteral("ComPortTimeOut"), seconds);
    }

    // The exchange prints; returns once the reader's port holds the bytes.
    void send(const QByteArray &bytes)
    {
        // Counting from the bytes already waiting means only the new ones are awaited. Once the
        // reader's port holds all of them, a following CitajSerijski sees the whole chunk in one
        // go.
        const qint64 before = m_reader.port().bytesAvailable();
        m_exchange.write(bytes);
        ASSERT_TRUE(m_exchange.waitForBytesWritten(5000));
        ASSERT_TRUE(waitFor([&] { return m_reader.port().bytesAvailable() >= before + bytes.size(); }));
    }

    // The exchange prints after a short pause, while the reader is waiting.
    void sendLater(QProcess &process, const QByteArray &printfFormat)
    {
        // The pty path reaches the shell as $0 and printf expands the escapes, so the C++ text
        // "\\r\\n" becomes CR LF on the wire. The bytes arrive about 0.2 s later, while the test
        // is blocked in CitajSerijski.
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("sleep 0.2; printf '%1' > \"$0\"").arg(QString::fromLatin1(printfFormat)),
                       m_pty.peerEnd()});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    test::PtyPair m_pty;
    RecordBuffer m_received;
    // Members are built in declaration order, so m_received exists before the reader that holds it
    // is constructed.
    SerialLineReader m_reader{m_received, site()};
    QSerialPort m_exchange;
    int m_pipelineRuns = 0;
};

TEST_F(SerialLineReaderTest, RecordEndArrivingWithinTheTimeOutMakesOneBuffer)
{
    // With a 5 s timeout, finishing under 4.5 s shows the read returned as soon as the late "\r\n"
    // completed the record.
    setTimeOut("5");
    send("A\r\nB");
    QProcess later;
    sendLater(later, "\\r\\n");
    QElapsedTimer clock;
    clock.start();
    m_reader.CitajSerijski();
    EXPECT_LT(clock.elapsed(), 4500) << "the reader must stop waiting as soon as the record is whole";
    EXPECT_EQ(m_received, QStringLiteral("A\r\nB\r\n"));
    EXPECT_TRUE(m_reader.assembler().tail().isEmpty());
    // One read gives one run. The log check below expects the delivered bytes followed by one more
    // "\r\n" that ends this read's print.
    EXPECT_EQ(m_pipelineRuns, 1);
    // Raw chunks are logged as one print of what the port delivered.
    EXPECT_EQ(readFile(path(QStringLiteral("LogCentrala.txt"))), QByteArray("A\r\nB\r\n\r\n"));
    later.waitForFinished(5000);
}

TEST_F(SerialLineReaderTest, TimeOutKeepsTheUnfinishedRecordForTheNextRead)
{
    send("A\r\nB");
    QElapsedTimer clock;
    clock.start();
    m_reader.CitajSerijski();
    // The read waits out the 0.2 s timeout, then cuts after "A\r\n" and keeps "B".
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), 1500) << "the wait is bounded by ComPortTimeOut";
    EXPECT_EQ(m_received, QStringLiteral("A\r\n"));
    EXPECT_EQ(m_reader.assembler().tail(), QByteArray("B"));

    // Clearing the buffer stands for the pipeline having consumed it. The next read puts the tail
    // "B" in front of "C\r\n".
    m_received.clear();
    send("C\r\n");
    m_reader.CitajSerijski();
    EXPECT_EQ(m_received, QStringLiteral("BC\r\n"));
    // The log below is "A\r\nB" plus "\r\n", then "C\r\n" plus "\r\n". The replayed tail "B" does
    // not appear twice.
    EXPECT_EQ(m_pipelineRuns, 2);
    // The log holds what the port delivered, each read once; never the tail again.
    EXPECT_EQ(readFile(path(QStringLiteral("LogCentrala.txt"))), QByteArray("A\r\nB\r\nC\r\n\r\n"));
}

TEST_F(SerialLineReaderTest, ChunkWithoutTerminatorPassesOnlyTheTerminator)
{
    // After the timeout with no terminator, the pipeline still gets a bare "\r\n" and "ABC" waits
    // as tail.
    send("ABC");
    m_reader.CitajSerijski();
    EXPECT_EQ(m_received, QStringLiteral("\r\n"));
    EXPECT_EQ(m_reader.assembler().tail(), QByteArray("ABC"));
    EXPECT_EQ(m_pipelineRuns, 1);
}

// At a stop, what the port already holds is read before it closes.
TEST_F(SerialLineReaderTest, AStopReadsWhatThePortHoldsBeforeClosing)
{
    send("A\r\nB\r\n");
    // drain is called before close, and both waiting records must be in the buffer afterwards.
    m_reader.drain(1000);
    m_reader.close();
    EXPECT_EQ(m_received, QStringLiteral("A\r\nB\r\n"));
}

TEST_F(SerialLineReaderTest, NothingWaitingDoesNothing)
{
    // With nothing available, the read neither runs the pipeline nor creates the log file.
    m_reader.CitajSerijski();
    EXPECT_TRUE(m_received.isEmpty());
    EXPECT_EQ(m_pipelineRuns, 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("LogCentrala.txt"))));
}

TEST_F(SerialLineReaderTest, LfLeftFromASplitPairIsDropped)
{
    // With "\r" as the terminator, the "\n" that opens the next read is the rest of a split CR LF
    // pair. It is dropped, so no stray "\n" reaches the text.
    run().RecordTerminator = QStringLiteral("\r");
    send("A\r");
    m_reader.CitajSerijski();
    send("\nB\r");
    m_reader.CitajSerijski();
    EXPECT_EQ(m_received, QStringLiteral("A\rB\r"));
}

TEST_F(SerialLineReaderTest, LfCrTerminator)
{
    // "\n\r" works as a terminator: "A\n\r" is passed on and "B" waits.
    run().RecordTerminator = QStringLiteral("\n\r");
    send("A\n\rB");
    m_reader.CitajSerijski();
    EXPECT_EQ(m_received, QStringLiteral("A\n\r"));
    EXPECT_EQ(m_reader.assembler().tail(), QByteArray("B"));
}

TEST_F(SerialLineReaderTest, NewRecordsAreAppendedToWhatThePipelineKept)
{
    // Records are appended after what the buffer already holds.
    m_received = QStringLiteral("KEPT\r\n");
    send("NEW\r\n");
    m_reader.CitajSerijski();
    EXPECT_EQ(m_received, QStringLiteral("KEPT\r\nNEW\r\n"));
}

TEST_F(SerialLineReaderTest, EchoSendsTheRecordsBackOnlyWhenAskedFor)
{
    // Echo is off for the first read. After setEcho(true), only "B\r\n" may come back to the
    // exchange.
    send("A\r\n");
    m_reader.CitajSerijski();
    m_reader.setEcho(true);
    send("B\r\n");
    m_reader.CitajSerijski();
    QByteArray echoed;
    EXPECT_TRUE(waitFor([&] {
        echoed += m_exchange.readAll();
        return echoed.size() >= 3;
    }));
    // Give a stray echo of the first record the chance to show up.
    waitFor([&] { return false; }, 100);
    // Reading again after the extra 100 ms makes a late echo of "A\r\n" fail the comparison.
    echoed += m_exchange.readAll();
    EXPECT_EQ(echoed, QByteArray("B\r\n"));
}

TEST_F(SerialLineReaderTest, EchoIsTurnedOnByTheSetting)
{
    set(QStringLiteral("Run"), QStringLiteral("TestBuferOutput"), QStringLiteral("1"));
    // loadSettings reads Run/TestBuferOutput, and "1" turns echo on without setEcho.
    m_reader.loadSettings();
    send("C\r\n");
    m_reader.CitajSerijski();
    QByteArray echoed;
    EXPECT_TRUE(waitFor([&] {
        echoed += m_exchange.readAll();
        return echoed == "C\r\n";
    }));
}

TEST_F(SerialLineReaderTest, ReceiveThresholdLetsThePortDriveTheReader)
{
    m_reader.close();
    // Reopened with threshold 1. After the write the test makes no reader call, so the run must
    // come from the reader reacting to the port.
    ASSERT_TRUE(m_reader.open(m_pty.readerEnd(), QStringLiteral("9600,n,8,1"), 1).ok());
    m_reader.pollTick();
    m_exchange.write("X\r\n");
    ASSERT_TRUE(waitFor([&] { return m_pipelineRuns == 1; }));
    EXPECT_EQ(m_received, QStringLiteral("X\r\n"));
}

TEST_F(SerialLineReaderTest, ThresholdZeroIgnoresReceiveEventsUntilPolled)
{
    m_exchange.write("Y\r\n");
    ASSERT_TRUE(m_exchange.waitForBytesWritten(5000));
    ASSERT_TRUE(waitFor([&] { return m_reader.port().bytesAvailable() == 3; }));
    // The three bytes sit in the port for another 100 ms without a pipeline run; only pollTick
    // reads them.
    waitFor([&] { return false; }, 100);
    EXPECT_EQ(m_pipelineRuns, 0);
    m_reader.pollTick();
    EXPECT_EQ(m_received, QStringLiteral("Y\r\n"));
}

TEST_F(SerialLineReaderTest, NoiseWithoutTerminatorIsCappedAndLogged)
{
    QByteArray noise;
    for (int i = 0; i < 80 * 1024; ++i)
        noise += char((i * 37) % 256 == '\r' ? 0 : (i * 37) % 256);
    m_exchange.write(noise);
    ASSERT_TRUE(waitFor(
        [&] {
            // Writing this much through a pty takes time. Each check pushes pending bytes for up
            // to 10 ms and waits, for up to 20 s, until the reader's port has all of them.
            if (m_exchange.bytesToWrite() > 0)
                m_exchange.waitForBytesWritten(10);
            return m_exchange.bytesToWrite() == 0 && m_reader.port().bytesAvailable() >= noise.size();
        },
        20000));
    m_reader.CitajSerijski();
    // A single read takes all the noise. The tail stays within MaxTail, and the dropped bytes are
    // reported in ErrorLog.txt under CitajSerijski with a message containing "bajtova".
    EXPECT_LE(m_reader.assembler().tail().size(), RecordAssembler::MaxTail);
    const QByteArray errors = readFile(path(QStringLiteral("ErrorLog.txt")));
    EXPECT_TRUE(errors.contains("CitajSerijski")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("bajtova")) << errors.toStdString();

    // The link goes on: the next record comes through after the kept noise.
    m_received.clear();
    // The leading "\r\n" closes the kept noise as a record of its own, so the buffer ends with
    // that terminator and "REC\r\n".
    send("\r\nREC\r\n");
    m_reader.CitajSerijski();
    EXPECT_TRUE(m_received.endsWith(QStringLiteral("\r\nREC\r\n")));
}

TEST_F(SerialLineReaderTest, OpeningAnOpenPortIsError8005)
{
    // A second open on an open reader returns AlreadyOpen with number 8005 and the message prefix
    // checked below.
    const SerialOpenResult again = m_reader.open(m_pty.readerEnd(), QStringLiteral("9600,n,8,1"), 0);
    EXPECT_EQ(again.error, SerialOpenResult::Error::AlreadyOpen);
    EXPECT_EQ(again.number, 8005);
    EXPECT_TRUE(again.text.startsWith(QStringLiteral("Ne mogu da otvorim serijski port "))) << again.text.toStdString();
}

// No pty here: every reader in these tests is built with its port closed.
class SerialTestModeTest : public test::AppFolderTest
{
protected:
    RecordBuffer m_received;
};

TEST_F(SerialTestModeTest, TestFeedWorksWithThePortClosed)
{
    set(QStringLiteral("Startup"), QStringLiteral("ComPortTimeOut"), QStringLiteral("0.2"));
    QFile feed(path(QStringLiteral("feed.txt")));
    ASSERT_TRUE(feed.open(QIODevice::WriteOnly));
    feed.write("L1\r\nL2\r\n");
    feed.close();
    SerialLineReader reader(m_received, site());
    // With the feed pointed at the file, CitajSerijski reads it although no port is open. Both
    // lines go to the pipeline in one run, and the fully read file is deleted.
    reader.testFeed().configure(true, true, feed.fileName());
    int runs = 0;
    reader.setRecordPipeline([&] { ++runs; });
    reader.CitajSerijski();
    EXPECT_EQ(m_received, QStringLiteral("L1\r\nL2\r\n"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(feed.exists());

    // A missing file: only the terminator is passed on, and at once: there
    // is no device whose bytes could complete a record, so no wait.
    set(QStringLiteral("Startup"), QStringLiteral("ComPortTimeOut"), QStringLiteral("30"));
    m_received.clear();
    QElapsedTimer clock;
    clock.start();
    reader.CitajSerijski();
    // Even with a 30 s timeout, the read with no feed file returns well under 10 s.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(m_received, QStringLiteral("\r\n"));
    EXPECT_TRUE(reader.assembler().tail().isEmpty());
}

TEST_F(SerialTestModeTest, ClosedPortWithoutTestFeedReadsNothing)
{
    SerialLineReader reader(m_received, site());
    int runs = 0;
    reader.setRecordPipeline([&] { ++runs; });
    // With neither a port nor a feed, nothing is read and the pipeline never runs.
    reader.CitajSerijski();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(m_received.isEmpty());
}

TEST_F(SerialTestModeTest, OpeningErrorsAreReturnedForStartUp)
{
    SerialLineReader reader(m_received, site());
    // A missing device path gives NoSuchPort and 8002, and the reader stays closed.
    const SerialOpenResult missing = reader.open(path(QStringLiteral("ttyNONE")), QStringLiteral("9600,n,8,1"), 0);
    EXPECT_EQ(missing.error, SerialOpenResult::Error::NoSuchPort);
    EXPECT_EQ(missing.number, 8002);
    EXPECT_TRUE(missing.text.startsWith(QStringLiteral("Ne postoji port "))) << missing.text.toStdString();
    EXPECT_FALSE(reader.isOpen());

    // Same missing path, but a bad parity letter yields InvalidSettings, so the settings text is
    // judged before the device.
    const SerialOpenResult bad = reader.open(path(QStringLiteral("ttyNONE")), QStringLiteral("9600,x,8,1"), 0);
    EXPECT_EQ(bad.error, SerialOpenResult::Error::InvalidSettings);
    EXPECT_FALSE(reader.isOpen());
}

TEST_F(SerialTestModeTest, OpenReadsThePortFromTheSettings)
{
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // Pseudo-terminals are not listed, a path opens them all the same.
    set(QStringLiteral("startup"), QStringLiteral("port"), pty.readerEnd());
    set(QStringLiteral("startup"), QStringLiteral("settings"), QStringLiteral("19200,e,7,2"));
    SerialLineReader reader(m_received, site());
    // open() without arguments takes the port and line settings from the startup section. The
    // threshold is 0 when none is set.
    const SerialOpenResult opened = reader.open();
    ASSERT_TRUE(opened.ok()) << opened.text.toStdString();
    EXPECT_EQ(reader.port().baudRate(), 19200);
    EXPECT_EQ(reader.port().parity(), QSerialPort::EvenParity);
    EXPECT_EQ(reader.port().dataBits(), QSerialPort::Data7);
    EXPECT_EQ(reader.port().stopBits(), QSerialPort::TwoStop);
    EXPECT_EQ(reader.threshold(), 0);
    reader.close();
}

} // namespace
} // namespace velmora
