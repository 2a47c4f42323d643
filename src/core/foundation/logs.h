#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace velmora {

// The program's log files in the application folder.  Every entry opens,
// appends and closes its file: nothing is buffered, so an entry that was
// written survives a crash.  Lines end with CR LF.

inline constexpr qint64 LogRotationLimit = 5000000;

// Appends an error entry to "ErrorLog.txt": date-time and text, the detail
// and the second detail when not empty, then an empty line.  A new file
// starts with its title line.  Never throws.
void UpisiGresku(const QString &text, const QString &detail = QString(), const QString &detail2 = QString());

// Appends a protocol-log entry to "TCP_Kommunikacija<suffix>.txt".  A line
// marked secret (a password) is written masked, never in the clear.
void WriteCommLog(const QString &procedure, const QString &text, const QString &suffix, bool secret = false);

// Appends an entry to a log file of the application folder, after
// `header` when the file is new.  A write that fails (a full disk, a folder
// that cannot be written) is reported once for the file, with the reason,
// and leaves nothing half-written; its entries wait in memory (up to
// PendingLogBytes for all files, later ones are counted and dropped) and
// are written, in order, before the next entry that can be, with one line
// in the error log saying so.  Returns false when the entry could not be
// written now; `sizeAfter` gets the file's size after a write.  Never
// throws; safe from any thread.
inline constexpr qsizetype PendingLogBytes = 1024 * 1024;
bool AppendLogEntry(const QString &fileName, const QByteArray &header, const QByteArray &entry,
                    qint64 *sizeAfter = nullptr);

// Appends raw bytes followed by CR LF to a log file of the application
// folder ("LogCentrala.txt", "LogCentrala1.txt", ...) through AppendLogEntry;
// a file past the rotation limit is rotated at once.
void WriteRawLog(const QString &fileName, const QByteArray &bytes);
void WriteRawLog(const QString &fileName, const QString &text);

// Numbered interface message from language.ini ("Poruke"/"Massage<n>"),
// or empty.
QString MessageText(qint16 number);
// The text to show: the looked-up text when interface texts are available
// and it is not empty, else the built-in Serbian wording.
QString MessageOr(qint16 number, const QString &builtIn);

// Rotates "LogCentrala.txt", "LogCentrala1.txt", "LogCentrala2.txt" and
// "ErrorLog.txt" into "BackupLog" when larger than the limit.
void RotateLogs(const QDateTime &now = QDateTime::currentDateTime());
// One file; returns true when it was rotated.
bool RotateLog(const QString &baseName, const QDateTime &now);

} // namespace velmora
