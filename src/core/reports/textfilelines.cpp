/*
 * Indexes the line starts of a text file in chunks, so a list view can show any line, read from
 * the file on demand. open resets the model and records the file size. step is then called
 * repeatedly to scan further and append rows. data reads one line between two recorded starts.
 */
#include "core/reports/textfilelines.h"

#include "core/foundation/textcodec.h"

namespace velmora::reports {

bool TextFileLines::open(const QString &path)
{
    clear();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    m_done = m_size == 0;
    return true;
}

void TextFileLines::clear()
{
    beginResetModel();
    m_file.close();
    m_starts.clear();
    m_scanned = 0;
    m_size = 0;
    m_done = true;
    endResetModel();
}

bool TextFileLines::step(qint64 bytes)
{
    if (m_done)
        return false;
    if (!m_file.seek(m_scanned)) {
        m_done = true;
        return false;
    }
    const QByteArray chunk = m_file.read(bytes);
    QList<qint64> starts;
    if (m_scanned == 0 && !chunk.isEmpty())
        starts << 0;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        // A line begins after each LF, unless the file ends there.
        if (chunk[i] == '\n' && m_scanned + i + 1 < m_size)
            starts << m_scanned + i + 1;
    }
    m_scanned += chunk.size();
    m_done = chunk.isEmpty() || m_scanned >= m_size;
    if (!starts.isEmpty()) {
        // Rows are announced only for newly found starts.
        beginInsertRows(QModelIndex(), int(m_starts.size()), int(m_starts.size() + starts.size() - 1));
        m_starts += starts;
        endInsertRows();
    }
    return !m_done;
}

int TextFileLines::progress() const
{
    // Per mille of the file scanned; an empty file counts as complete.
    return m_size > 0 ? int(m_scanned * 1000 / m_size) : 1000;
}

int TextFileLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_starts.size());
}

QString TextFileLines::line(int row) const
{
    const qint64 start = m_starts.at(row);
    // The last known line ends at the scanned position, so until scanning is done it may show only
    // part of that line.
    const qint64 end = row + 1 < m_starts.size() ? m_starts.at(row + 1) : m_scanned;
    if (!m_file.seek(start))
        return QString();
    QByteArray bytes = m_file.read(end - start);
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWindows1250(bytes);
}

QVariant TextFileLines::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_starts.size())
        return QVariant();
    return line(index.row());
}

} // namespace velmora::reports
