#pragma once

#include <QByteArray>

namespace velmora {

// Collects serial text into whole records: the unfinished text after the
// last terminator (the serial tail) is kept from one read to the next, one
// leading LF left over from a split CR LF pair is dropped, and when the wait
// for the end of a record runs out the text is cut after its last terminator.
// The tail never grows past MaxTail bytes: a run without any terminator
// (noise, a wrong terminator setting) loses its oldest bytes instead.
// No port, no clock: the serial reader drives it.
class RecordAssembler final
{
public:
    static constexpr qsizetype MaxTail = 64 * 1024;

    explicit RecordAssembler(QByteArray terminator = QByteArrayLiteral("\r\n"));

    void setTerminator(const QByteArray &terminator);
    QByteArray terminator() const { return m_terminator; }

    // Starts a read: the text becomes tail + chunk, one leading LF dropped;
    // the tail is then empty.
    void start(const QByteArray &chunk);
    // Starts a read from text that does not follow the tail (test feed).
    void startFresh(const QByteArray &text);
    // More bytes of the same read.
    void append(const QByteArray &chunk);
    // The text ends with the terminator.
    bool complete() const;
    // The wait ran out: keeps the unfinished end as the tail and leaves
    // text() ending with the terminator.
    void cutOnTimeout();
    // Hands over the text of this read and empties it.
    QByteArray takeText();

    QByteArray text() const { return m_text; }
    QByteArray tail() const { return m_tail; }
    bool hasTail() const { return !m_tail.isEmpty(); }
    void clearTail() { m_tail.clear(); }

    // Bytes dropped by the cap since the last call; resets the count.
    qsizetype takeDropped();
    // The first bytes dropped by the cap since the last takeDropped().
    QByteArray droppedSample() const { return m_droppedSample; }

private:
    void enforceCap();
    void dropFront(QByteArray &bytes, qsizetype from, qsizetype count);

    QByteArray m_terminator;
    QByteArray m_text;
    QByteArray m_tail;
    qsizetype m_dropped = 0;
    QByteArray m_droppedSample;
};

} // namespace velmora
