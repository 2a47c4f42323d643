#include "recordassembler.h"

#include <utility>

namespace velmora {

namespace {
constexpr qsizetype kSampleLength = 64;
}

RecordAssembler::RecordAssembler(QByteArray terminator)
    : m_terminator(terminator.isEmpty() ? QByteArrayLiteral("\r") : std::move(terminator))
{
}

void RecordAssembler::setTerminator(const QByteArray &terminator)
{
    m_terminator = terminator.isEmpty() ? QByteArrayLiteral("\r") : terminator;
}

void RecordAssembler::start(const QByteArray &chunk)
{
    m_text = m_tail + chunk;
    m_tail.clear();
    if (m_text.startsWith('\n'))
        m_text.remove(0, 1);
    enforceCap();
}

void RecordAssembler::startFresh(const QByteArray &text)
{
    m_text = text;
    if (m_text.startsWith('\n'))
        m_text.remove(0, 1);
    enforceCap();
}

void RecordAssembler::append(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    m_text += chunk;
    enforceCap();
}

bool RecordAssembler::complete() const
{
    return m_text.endsWith(m_terminator);
}

void RecordAssembler::cutOnTimeout()
{
    if (complete())
        return;
    // The text does not end with the terminator, so a terminator starting
    // one character before the end cannot be whole: lastIndexOf finds the
    // last complete one.
    const qsizetype last = m_text.lastIndexOf(m_terminator);
    if (last <= 0) {
        m_tail = m_text;
        m_text = m_terminator;
    } else {
        const qsizetype cut = last + m_terminator.size();
        m_tail = m_text.mid(cut);
        m_text.truncate(cut);
    }
    if (m_tail.size() > MaxTail)
        dropFront(m_tail, 0, m_tail.size() - MaxTail);
}

QByteArray RecordAssembler::takeText()
{
    return std::exchange(m_text, QByteArray());
}

qsizetype RecordAssembler::takeDropped()
{
    m_droppedSample.clear();
    return std::exchange(m_dropped, 0);
}

void RecordAssembler::enforceCap()
{
    // Whole records stay; only the unfinished end is capped, keeping its
    // newest bytes so that a record arriving after the noise survives.
    const qsizetype last = m_text.lastIndexOf(m_terminator);
    const qsizetype unfinishedFrom = last < 0 ? 0 : last + m_terminator.size();
    const qsizetype unfinished = m_text.size() - unfinishedFrom;
    if (unfinished > MaxTail)
        dropFront(m_text, unfinishedFrom, unfinished - MaxTail);
}

void RecordAssembler::dropFront(QByteArray &bytes, qsizetype from, qsizetype count)
{
    if (m_droppedSample.size() < kSampleLength)
        m_droppedSample += bytes.mid(from, qMin(count, kSampleLength - m_droppedSample.size()));
    bytes.remove(from, count);
    m_dropped += count;
}

} // namespace velmora
