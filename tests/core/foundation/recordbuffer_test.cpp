// The receive buffer on its own: text without the configured terminator
// keeps memory and the journal bounded and is reported once, not per read.

#include "core/foundation/recordbuffer.h"
#include "testsupport.h"

#include <QFile>

using namespace velmora;

namespace {

class RecordBufferTest : public velmora::test::AppFolderTest
{
protected:
    QString errorLog()
    {
        QFile f(path(QStringLiteral("ErrorLog.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(RecordBufferTest, AHundredMegabytesWithoutATerminatorKeepMemoryAndTheJournalBounded)
{
    RecordBuffer buffer;
    qint64 stored = -1;
    buffer.attachJournal(path(QStringLiteral("Primljeno.jnl")), 0);
    buffer.setPositionStore([&](qint64 position, qint64) {
        stored = position;
        return true;
    });
    const QString chunk(64 * 1024, u'x');
    qsizetype largest = 0;
    qint64 largestJournal = 0;
    for (int i = 0; i < 1600; ++i) {
        buffer.append(chunk);
        largest = qMax(largest, buffer.size());
        largestJournal = qMax(largestJournal, QFile(path(QStringLiteral("Primljeno.jnl"))).size());
    }
    EXPECT_LE(largest, RecordBuffer::MaxUnterminated);
    EXPECT_LE(largestJournal, RecordBuffer::RewriteAbove + 2 * RecordBuffer::MaxUnterminated);
    // The dropped text counts as handled, so a restart does not take it up.
    EXPECT_EQ(stored, buffer.frontPosition());

    const QString log = errorLog();
    EXPECT_EQ(log.count(QStringLiteral("bez završetka zapisa (CR LF)")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Odbačeno ")), 1);

    // Records again: the run is over and its total is reported.
    buffer.append(QStringLiteral("end\r\nA RECORD\r\n"));
    EXPECT_TRUE(buffer.endsWith(QStringLiteral("A RECORD\r\n")));
    EXPECT_EQ(errorLog().count(QStringLiteral("ukupno odbačeno")), 1);
}

TEST_F(RecordBufferTest, LineFeedOnlyRecordsWithCrLfConfiguredAreReportedOnce)
{
    RecordBuffer buffer;
    const QString record = QStringLiteral("03/15/24 10:07AM  1200 01 0111234567                     00:01'05\n");
    // Named after a handful of records, not after a long run.
    for (int i = 0; i < 5; ++i)
        buffer.append(record);
    EXPECT_EQ(errorLog().count(QStringLiteral("bez završetka zapisa (CR LF)")), 1);
    EXPECT_EQ(errorLog().count(QStringLiteral("zapisi se završavaju sa LF")), 1);
    for (int i = 0; i < 2000; ++i)
        buffer.append(record);
    EXPECT_EQ(errorLog().count(QStringLiteral("bez završetka zapisa (CR LF)")), 1);
    EXPECT_LE(buffer.size(), RecordBuffer::MaxUnterminated);
}

TEST_F(RecordBufferTest, PositionsCountUtf8BytesAndSurviveARestart)
{
    const QString journal = path(QStringLiteral("Primljeno.jnl"));
    RecordBuffer first;
    first.attachJournal(journal, -1);
    first.append(QStringLiteral("Ćao šef\r\nčetiri\r\n"));
    EXPECT_EQ(first.positionAfter(9), QByteArrayLiteral("Ćao šef\r\n").size());
    const qint64 booked = first.positionAfter(9);
    first.consume(9);
    first.setStoredPosition(booked);

    RecordBuffer second;
    EXPECT_EQ(second.attachJournal(journal, booked), 8);
    EXPECT_EQ(second.text(), QStringLiteral("četiri\r\n"));
    EXPECT_EQ(second.frontPosition(), booked);
}

// The serial reader keeps the unfinished end of a record until the rest
// arrives: a crash in between must not lose it.
TEST_F(RecordBufferTest, AJournalledSerialTailSurvivesACrashAndIsWrittenOnce)
{
    const QString journal = path(QStringLiteral("Primljeno.jnl"));
    {
        RecordBuffer buffer;
        buffer.attachJournal(journal, 0);
        buffer.append(QStringLiteral("A\r\n"));
        buffer.setJournalTail(QStringLiteral("B1"));
        buffer.setJournalTail(QStringLiteral("B1B2"));
        // The next read delivers the tail and the rest of its record.
        buffer.append(QStringLiteral("B1B2B3\r\n"));
        buffer.setJournalTail(QStringLiteral("C1"));
    }
    RecordBuffer restarted;
    EXPECT_EQ(restarted.attachJournal(journal, 0), 13);
    EXPECT_EQ(restarted.text(), QStringLiteral("A\r\nB1B2B3\r\nC1"));
    // The exchange goes on with the rest of the record cut by the crash.
    restarted.append(QStringLiteral("C2\r\n"));
    RecordBuffer again;
    again.attachJournal(journal, 0);
    EXPECT_EQ(again.text(), QStringLiteral("A\r\nB1B2B3\r\nC1C2\r\n"));
}

} // namespace
