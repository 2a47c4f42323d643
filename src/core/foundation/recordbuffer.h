#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmora {

// Text received from the exchange and not yet booked.  The readers append
// at the end, the record pipeline and the event parser consume from the
// front.
//
// With a journal attached, every received text is written to the journal
// file before it joins the buffer, and the call database stores, in the same
// transaction as the bookings, the journal position up to which the text is
// booked.  After a crash, start-up puts the unbooked rest back into the
// buffer: nothing received is lost and nothing is booked twice.  Positions
// are counted in UTF-8 bytes from the journal's first day and never go
// back; the file itself is rewritten now and then to hold only a short
// history of booked text and the pending text.
//
// The buffer also remembers where each connection's text begins, so that
// records an exchange sends again after a reconnect can be recognised, and
// caps a run of text without any terminator.
class RecordBuffer final
{
public:
    // A run without a terminator never grows past this many characters.
    static constexpr qsizetype MaxUnterminated = 1024 * 1024;
    // Booked text kept for recognising records sent again.
    static constexpr qsizetype HistoryBytes = 32 * 1024;
    // The journal is rewritten once it is larger than this and the pending
    // text is small.
    static constexpr qint64 RewriteAbove = 4 * 1024 * 1024;

    const QString &text() const { return m_text; }
    operator const QString &() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    qsizetype size() const { return m_text.size(); }
    bool endsWith(const QString &text) const { return m_text.endsWith(text); }
    bool operator==(const QString &text) const { return m_text == text; }
    RecordBuffer &operator+=(const QString &text)
    {
        append(text);
        return *this;
    }
    RecordBuffer &operator=(const QString &text)
    {
        replace(text);
        return *this;
    }

    // Received text: journalled first, then appended.
    void append(const QString &text);
    // The first `count` characters were handled: they leave the buffer.
    void consume(qsizetype count);
    // Everything leaves the buffer.
    void clear() { consume(m_text.size()); }
    // An edit inside the buffer (a sample line taken out, a half record
    // dropped): the journal is rewritten to match.
    void replace(const QString &text);

    // Journal position of the first character, and of the character after
    // the first `count` characters.
    qint64 frontPosition() const { return m_front; }
    qint64 positionAfter(qsizetype count) const;
    static qint64 utf8Length(QStringView text);

    // --- journal -----------------------------------------------------------
    // Every journal carries a random identity in its header: the database
    // keeps one booked position per journal, so application folders that
    // read in turn for one database never move each other's position.
    // The identity of the journal at `path`; empty when there is none or it
    // is of the first version, which had no identity.
    static QString readJournalIdentity(const QString &path);
    // What the header of the journal at `path` says.  A damaged header may
    // still show the identity.
    struct JournalFile
    {
        enum State { Missing, Current, FirstVersion, Damaged } state = Missing;
        QString identity;
    };
    static JournalFile inspectJournal(const QString &path);
    static QString newJournalIdentity();
    // Opens (or creates) the journal and puts the text after `booked` into
    // the buffer.  `booked` < 0: nothing is known about this journal, so
    // only its pending part is taken.  `identity` is the journal's from now
    // on (empty: the file's own, or a new one).  Returns the characters put
    // back.
    qsizetype attachJournal(const QString &path, qint64 booked, const QString &identity = QString());
    const QString &journalIdentity() const { return m_identity; }
    // A journal whose header is damaged: the text after the file offset
    // `offset`, where the database says position `booked` stands, is put
    // into the buffer; the whole file is first copied beside it
    // ("<name>-ostecen-<date>.jnl") and the log says what was taken.  With
    // no known position nothing is taken.  Returns the characters put back.
    qsizetype recoverJournal(const QString &path, qint64 booked, qint64 offset, const QString &identity);
    // Where `position` stands in the journal file: kept with the position
    // in the database, so a damaged header costs nothing.
    qint64 fileOffsetOf(qint64 position) const;
    void detachJournal();
    bool hasJournal() const { return m_journal && m_journal->isOpen(); }
    // The database now records `position` as booked.
    void setStoredPosition(qint64 position) { m_stored = position; }
    qint64 storedPosition() const { return m_stored; }
    // Writes the booked position and its file offset in its own
    // transaction, for handling that books nothing (blank text, a dropped
    // half record) and before a rewrite.  Returns success.
    void setPositionStore(std::function<bool(qint64 position, qint64 offset)> store) { m_store = std::move(store); }
    // Makes the journal durable up to its end (before a booking commit).
    void syncJournal();
    // The serial reader holds the unfinished end of a record until the rest
    // arrives; it is journalled here, so a crash in between loses nothing.
    // The next append replaces it (it starts with the same text).
    void setJournalTail(const QString &tail);
    // After a commit: rewrites a large journal, or one whose writes failed.
    void maintainJournal();
    QString journalPath() const { return m_journal ? m_journal->fileName() : QString(); }

    // --- connections ------------------------------------------------------
    // A new connection to the exchange begins: text appended from now on
    // is its text.  A half record left at the end of the buffer is kept
    // while the new text continues it, and dropped when the exchange sends
    // that record again whole.
    void markConnectionStart(const QString &terminator);
    // True while records at or after `position` (a character index) are
    // still to be compared with the previous connection's last records.
    bool resendCheckPending() const { return m_resendArmed; }
    // Compares the record that starts at character `position`: true when it
    // repeats, in order, the previous connection's last records.
    bool isResent(qsizetype position, const QString &record, const QString &terminator);
    // Where the comparison stands; a pass that is rolled back puts it back,
    // so its records are compared again the same way.
    struct ResendCheck
    {
        bool armed = false;
        bool started = false;
        QStringList previous;
        qsizetype nextPrevious = -1;
    };
    ResendCheck resendCheck() const { return {m_resendArmed, m_resendStarted, m_previous, m_nextPrevious}; }
    void setResendCheck(const ResendCheck &check)
    {
        m_resendArmed = check.armed;
        m_resendStarted = check.started;
        m_previous = check.previous;
        m_nextPrevious = check.nextPrevious;
    }

private:
    void capUnterminated();
    void writeJournal(const QByteArray &bytes);
    bool rewriteJournal();
    void dropJournalTail();
    void settleHalfRecord();
    void note(const QString &problem, const QString &detail = QString());

    QString m_text;
    qint64 m_front = 0;
    qint64 m_stored = -1;
    QByteArray m_history;             // the last booked text, UTF-8
    std::unique_ptr<QFile> m_journal; // a pointer keeps the buffer movable
    QString m_identity;
    bool m_journalBroken = false;
    QByteArray m_journalTail; // journalled after the buffer's text, not in it
    std::function<bool(qint64, qint64)> m_store;
    qint64 m_fileBase = 0;    // the position after the file's history
    qint64 m_fileHistory = 0; // bytes of history in the file
    QString m_terminatorSeen;
    bool m_warnedNoTerminator = false;
    qsizetype m_droppedInRun = 0;

    // Connection boundary: character index of the new connection's text
    // (-1 when none), the half record before it, and the comparison state.
    qsizetype m_boundary = -1;
    QString m_halfRecord;
    bool m_resendArmed = false;
    bool m_resendStarted = false;
    QStringList m_previous;
    qsizetype m_nextPrevious = 0;
};

} // namespace velmora
