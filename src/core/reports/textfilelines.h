#pragma once

#include <QAbstractListModel>
#include <QFile>
#include <QList>
#include <QString>

namespace velmora::reports {

// The lines of a text file the program writes (the unknown-number and
// ignored-record files) as a list model, without holding the file in
// memory: loading finds where each line starts, a step at a time, and a
// line is read from the file when the view shows it.  Text is UTF-8, with
// Windows-1250 taken for a line that is not.
class TextFileLines final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextFileLines)

public:
    explicit TextFileLines(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // Starts reading `path`; false when it cannot be opened (a missing file
    // gives an empty list).
    bool open(const QString &path);
    // Indexes up to `bytes` more of the file; true while more is left.
    bool step(qint64 bytes = 4 * 1024 * 1024);
    bool done() const { return m_done; }
    // Share of the file indexed, 0..1000.
    int progress() const;
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString line(int row) const;

    mutable QFile m_file;
    QList<qint64> m_starts; // where each line begins
    qint64 m_scanned = 0;
    qint64 m_size = 0;
    bool m_done = true;
};

} // namespace velmora::reports
