/*
 * Writes the application's log files. Each entry goes through AppendLogEntry, which appends it as
 * one write under a process-wide lock. An entry that fails is kept in memory and written ahead of
 * the next entry that succeeds. The error, protocol and raw logs build their entries as CR LF
 * lines and pass them on. A log past LogRotationLimit is rotated into BackupLog by copying the
 * file and then removing it. Message texts come from language.ini through KEAppIni.
 */
#include "logs.h"

#include "appfolder.h"
#include "dates.h"
#include "errors.h"
#include "keappini.h"
#include "runcontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace velmora {

namespace {

const QByteArray kEol = QByteArrayLiteral("\r\n");

// Appends all of `bytes` or nothing: a failed write is cut off again, so a
// full disk never leaves half an entry.  The error text, empty on success.
QString appendWhole(const QString &path, const QByteArray &bytes, qint64 *sizeAfter)
{
    QFile f(path);
    // A file created here gets owner-only permissions.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append, AppFolder::OwnerOnlyFile))
        return f.errorString();
    const qint64 before = f.size();
    if (f.write(bytes) == bytes.size() && f.flush()) {
        if (sizeAfter)
            *sizeAfter = f.size();
        return QString();
    }
    const QString error = f.errorString();
    // Cutting back to the size before the write takes away any part of the entry that did reach
    // the file.
    f.resize(before);
    // The caller takes an empty result as success, so a failure with no error text still needs a
    // non-empty one.
    return error.isEmpty() ? QStringLiteral("write failed") : error;
}

// Entries of log files that could not be written, waiting for space.
class PendingLogs
{
public:
    // The waiting entries of one path; dropped counts entries that did not fit under the cap, and
    // failing makes the fault be reported only once until a write succeeds.
    struct File
    {
        QList<QByteArray> entries;
        qsizetype dropped = 0;
        bool failing = false;
    };
    QMutex mutex;
    QHash<QString, File> files; // by path
    // The total size of the waiting entries of all files, kept within PendingLogBytes.
    qsizetype bytes = 0;
};

PendingLogs &pendingLogs()
{
    static PendingLogs pending;
    return pending;
}

// That a file log cannot be written, said where it can still be heard.
void reportLogFault(const QString &fileName, const QString &text)
{
    // A fault of any other log goes to the error log. A fault of the error log itself cannot be
    // written there, so it goes to the error sink or to qWarning.
    if (fileName != QLatin1String("ErrorLog.txt")) {
        UpisiGresku(text);
        return;
    }
    // Not through ShowMessage: headless it writes to this same log.
    if (ErrorSink *sink = errorSink())
        sink->showMessage(QStringLiteral("Velmora"), text);
    else
        qWarning("%s", qUtf8Printable(text));
}

QString now()
{
    return logDateTime(QDateTime::currentDateTime());
}

} // namespace

bool AppendLogEntry(const QString &fileName, const QByteArray &header, const QByteArray &entry, qint64 *sizeAfter)
{
    const QString path = AppFolder::file(fileName);
    PendingLogs &pending = pendingLogs();
    QString fault;
    QString recovered;
    bool written = false;
    {
        QMutexLocker lock(&pending.mutex);
        // operator[] creates the record on first use; a successful write removes it, so only
        // failing paths stay in the map.
        PendingLogs::File &file = pending.files[path];
        QByteArray bytes;
        if (!header.isEmpty() && !QFileInfo::exists(path))
            bytes += header;
        // Waiting entries come first, in their order, in the same append as the new entry, so they
        // are written together or not at all.
        for (const QByteArray &waiting : std::as_const(file.entries))
            bytes += waiting;
        bytes += entry;
        const QString error = appendWhole(path, bytes, sizeAfter);
        written = error.isEmpty();
        if (written) {
            if (file.failing) {
                recovered = QStringLiteral("Upis u %1 ponovo radi: %2 zapisa upisano naknadno, %3 izgubljeno")
                                .arg(fileName)
                                .arg(file.entries.size())
                                .arg(file.dropped);
            }
            // The total must lose these bytes before the record is removed, or the cap would
            // shrink for good.
            for (const QByteArray &waiting : std::as_const(file.entries))
                pending.bytes -= waiting.size();
            pending.files.remove(path);
        } else {
            if (!file.failing) {
                file.failing = true;
                fault =
                    QStringLiteral("Upis u %1 nije uspeo: %2; zapisi čekaju dok upis ne proradi").arg(fileName, error);
            }
            // With 1,048,000 bytes waiting, a 1,000-byte entry would make 1,049,000, which is more
            // than 1,048,576; it is only counted in dropped and stays lost after recovery.
            if (pending.bytes + entry.size() <= PendingLogBytes) {
                file.entries.append(entry);
                pending.bytes += entry.size();
            } else {
                ++file.dropped;
            }
        }
    }
    // Outside the lock: the error log comes back here.
    if (!fault.isEmpty())
        reportLogFault(fileName, fault);
    if (!recovered.isEmpty())
        UpisiGresku(recovered);
    return written;
}

void UpisiGresku(const QString &text, const QString &detail, const QString &detail2)
{
    const QString name = QStringLiteral("ErrorLog.txt");
    QByteArray header;
    // This is checked here only to skip building the title. AppendLogEntry checks again under its
    // lock and uses the header only if the file is still missing.
    if (!QFileInfo::exists(AppFolder::file(name)))
        header =
            MessageOr(31, QStringLiteral("Greške u prijemu poadataka sa Telefonske centrale")).toUtf8() + kEol + kEol;
    QByteArray entry = (now() + u' ' + text).toUtf8() + kEol;
    if (!detail.isEmpty())
        entry += detail.toUtf8() + kEol;
    if (!detail2.isEmpty())
        entry += detail2.toUtf8() + kEol;
    // The empty line that closes each entry.
    entry += kEol;
    AppendLogEntry(name, header, entry);
}

void WriteCommLog(const QString &procedure, const QString &text, const QString &suffix, bool secret)
{
    QString shown = text;
    if (secret) {
        // Neither the password nor its length; a line end that is part of
        // the sent line still shows as its line break.
        qsizetype end = shown.size();
        // Only the trailing line breaks are kept: "secret\r\n" becomes "********\r\n".
        while (end > 0 && (shown.at(end - 1) == u'\r' || shown.at(end - 1) == u'\n'))
            --end;
        shown = QStringLiteral("********") + shown.mid(end);
    }
    QByteArray entry = (now() + QStringLiteral(" Procedura:") + procedure).toUtf8() + kEol;
    entry += shown.toUtf8() + kEol + kEol;
    AppendLogEntry(QStringLiteral("TCP_Kommunikacija") + suffix + QStringLiteral(".txt"), QByteArray(), entry);
}

void WriteRawLog(const QString &fileName, const QByteArray &bytes)
{
    qint64 size = 0;
    // A busy exchange fills the raw logs faster than the housekeeping
    // rotation comes round: they are capped as they are written.
    if (AppendLogEntry(fileName, QByteArray(), bytes + kEol, &size) && size > LogRotationLimit &&
        fileName.endsWith(QLatin1String(".txt")))
        RotateLog(fileName.chopped(4), QDateTime::currentDateTime());
}

void WriteRawLog(const QString &fileName, const QString &text)
{
    WriteRawLog(fileName, text.toUtf8());
}

QString MessageText(qint16 number)
{
    // Each call reads through the shared cache, so an edit of language.ini shows at once; a
    // missing key gives an empty text.
    const KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
    return texts.GetIniValue(QStringLiteral("Poruke"), QStringLiteral("Massage") + QString::number(number), QString());
}

QString MessageOr(qint16 number, const QString &builtIn)
{
    // Without interface texts, language.ini is not read at all.
    if (!runContext().TextsAvailable)
        return builtIn;
    const QString text = MessageText(number);
    return text.isEmpty() ? builtIn : text;
}

bool RotateLog(const QString &baseName, const QDateTime &when)
{
    const QString path = AppFolder::file(baseName + QStringLiteral(".txt"));
    const QFileInfo info(path);
    // A file is rotated only when it is strictly larger than the limit.
    if (!info.exists() || info.size() < LogRotationLimit + 1)
        return false;
    const QString backupDir = AppFolder::file(QStringLiteral("BackupLog"));
    QDir().mkdir(backupDir, AppFolder::OwnerOnlyFolder);
    const QString target = backupDir + u'/' + baseName + when.toString(u"yyMMddHHmmss") + QStringLiteral(".txt");
    // QFile::copy does not overwrite, so an older backup with the same name is removed first.
    QFile::remove(target);
    if (!QFile::copy(path, target)) {
        UpisiGresku(QStringLiteral("RotateLog ") + baseName,
                    QStringLiteral("copy to ") + target + QStringLiteral(" failed"));
        return false;
    }
    // The log is removed only after a good copy; the next entry creates it again, with its header
    // if it has one.
    QFile::remove(path);
    return true;
}

void RotateLogs(const QDateTime &when)
{
    // Each file is checked and rotated on its own, so a failure of one does not stop the rest.
    for (const char *name : {"LogCentrala", "LogCentrala1", "LogCentrala2", "ErrorLog"})
        RotateLog(QString::fromLatin1(name), when);
}

} // namespace velmora
