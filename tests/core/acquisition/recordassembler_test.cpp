/*
 * Drives RecordAssembler through a table of byte streams and checks three things: where it cuts a
 * record, what it keeps as tail for the next read, and what it passes on when no terminator comes.
 * Each row first plants an optional leftover tail. It then feeds its chunks until the assembler
 * reports a complete record, and forces a cut with cutOnTimeout when the row asks for one. Two
 * further tests push more than MaxTail unfinished bytes. They check that the kept bytes stay
 * bounded, that earlier whole records survive, and that the dropped count is handed out once.
 */
#include "core/acquisition/recordassembler.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// One table row: the terminator, any tail left by an earlier timed-out read, the chunks of this
// read, whether the read must end by timeout, and the text and tail expected afterwards.
struct AssemblyCase
{
    const char *name;
    QByteArray terminator;
    QByteArray tailBefore; // left by an earlier read
    std::vector<QByteArray> chunks;
    bool timesOut;
    QByteArray text;
    QByteArray tailAfter;
};

class AssemblyTable : public ::testing::TestWithParam<AssemblyCase>
{};

TEST_P(AssemblyTable, CutsAtTheTerminatorAndKeepsTheTail)
{
    const AssemblyCase &c = GetParam();
    RecordAssembler assembler(c.terminator);
    // The tail is planted through the public calls. A read holding only the tail times out with no
    // terminator, passes on a bare terminator and keeps the bytes as tail.
    if (!c.tailBefore.isEmpty()) {
        // An earlier read that timed out leaves its unfinished end behind.
        assembler.start(c.tailBefore);
        assembler.cutOnTimeout();
        assembler.takeText();
        ASSERT_EQ(assembler.tail(), c.tailBefore);
    }
    assembler.start(c.chunks.front());
    // Appending stops as soon as a record is complete, so any later chunks of a row would not be
    // fed in this read.
    for (size_t i = 1; i < c.chunks.size() && !assembler.complete(); ++i)
        assembler.append(c.chunks[i]);
    if (c.timesOut) {
        // A timing-out row must not already end in a complete record, so the cut checked below
        // really comes from cutOnTimeout.
        ASSERT_FALSE(assembler.complete());
        assembler.cutOnTimeout();
    }
    EXPECT_TRUE(assembler.complete());
    EXPECT_EQ(assembler.takeText(), c.text);
    EXPECT_EQ(assembler.tail(), c.tailAfter);
    // takeText empties the assembled text, so the next start begins from the tail alone.
    EXPECT_TRUE(assembler.text().isEmpty());
}

// Traces: "A\r\nB" timing out is cut after "A\r\n" and keeps "B". The tail "XB" goes in front of
// "C\r\n". A terminator at the very start is not a cut point, so "\r\nABC" stays whole in the tail
// and only a bare "\r\n" is passed on.
const AssemblyCase kCases[] = {
    {"EndFollowsWithinTimeOut", "\r\n", {}, {"A\r\nB", "\r\n"}, false, "A\r\nB\r\n", {}},
    {"TimeOutKeepsTheUnfinishedRecord", "\r\n", {}, {"A\r\nB"}, true, "A\r\n", "B"},
    {"TailStartsTheNextRead", "\r\n", "XB", {"C\r\n"}, false, "XBC\r\n", {}},
    {"NoTerminatorKeepsEverything", "\r\n", {}, {"ABC"}, true, "\r\n", "ABC"},
    {"TerminatorOnlyAtTheStart", "\r\n", {}, {"\r\nABC"}, true, "\r\n", "\r\nABC"},
    {"LeadingLfIsDropped", "\r\n", {}, {"\nA\r\n"}, false, "A\r\n", {}},
    {"OnlyOneLeadingLfIsDropped", "\r", {}, {"\n\nA\r"}, false, "\nA\r", {}},
    {"LfAfterTheTailIsNotLeading", "\r\n", "A\r", {"\nB\r\n"}, false, "A\r\nB\r\n", {}},
    {"LfCrTerminator", "\n\r", {}, {"A\n\rB\n\r"}, false, "A\n\rB\n\r", {}},
    {"LfCrTimeOut", "\n\r", {}, {"A\n\rB\r\n"}, true, "A\n\r", "B\r\n"},
    {"CrTerminatorLeavesLfForTheNextRead", "\r", {}, {"A\rB\r"}, false, "A\rB\r", {}},
    {"HalfTerminatorAtTheEndStaysInTheTail", "\r\n", {}, {"A\r\nB\r"}, true, "A\r\n", "B\r"},
    {"TerminatorSplitAcrossChunks", "\r\n", {}, {"A\r\nB", "\r", "\n"}, false, "A\r\nB\r\n", {}},
    {"NulBytesPassThrough", "\r\n", {}, {QByteArray("A\0B\r\n", 5)}, false, QByteArray("A\0B\r\n", 5), {}},
};

INSTANTIATE_TEST_SUITE_P(Records, AssemblyTable, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RecordAssembler, CapsAnEndlessRunAndKeepsItsNewestBytes)
{
    RecordAssembler assembler("\r\n");
    // The unfinished run after "REC1\r\n" is MaxTail + 1000 noise bytes plus "END". The cap keeps
    // the newest MaxTail of them and drops 1003.
    const QByteArray noise(RecordAssembler::MaxTail + 1000, '\x07');
    assembler.start("REC1\r\n" + noise.left(10));
    assembler.append(noise.mid(10) + "END");
    EXPECT_LE(assembler.text().size(), 6 + RecordAssembler::MaxTail);
    EXPECT_TRUE(assembler.text().startsWith("REC1\r\n")) << "whole records are never dropped";
    EXPECT_TRUE(assembler.text().endsWith("END"));
    // droppedSample holds 64 of the dropped bytes, here all noise.
    EXPECT_EQ(assembler.droppedSample(), QByteArray(64, '\x07'));
    EXPECT_EQ(assembler.takeDropped(), 1003);
    // takeDropped resets the count, so a second call returns 0.
    EXPECT_EQ(assembler.takeDropped(), 0);

    assembler.cutOnTimeout();
    EXPECT_EQ(assembler.takeText(), "REC1\r\n");
    // The cut passes on only the record before the noise. The tail is exactly the MaxTail newest
    // bytes.
    EXPECT_EQ(assembler.tail().size(), RecordAssembler::MaxTail);
}

TEST(RecordAssembler, TailStaysBoundedAcrossManyReads)
{
    RecordAssembler assembler("\r\n");
    const QByteArray chunk(10000, 'x');
    qsizetype dropped = 0;
    for (int read = 0; read < 50; ++read) {
        assembler.start(chunk);
        assembler.cutOnTimeout();
        EXPECT_EQ(assembler.takeText(), "\r\n");
        ASSERT_LE(assembler.tail().size(), RecordAssembler::MaxTail);
        dropped += assembler.takeDropped();
    }
    // 50 reads of 10000 bytes with no terminator grow the tail, but the cap holds it at MaxTail,
    // so everything beyond the MaxTail newest bytes counts as dropped.
    EXPECT_EQ(dropped, 50 * 10000 - RecordAssembler::MaxTail);

    // Once the record end arrives, what the cap kept comes out as one record.
    assembler.start("\r\nNEXT\r\n");
    EXPECT_TRUE(assembler.complete());
    // The kept MaxTail bytes come out together with all 8 bytes of "\r\nNEXT\r\n" as one text.
    EXPECT_EQ(assembler.takeText().size(), RecordAssembler::MaxTail + 8);
}

} // namespace
} // namespace velmora
