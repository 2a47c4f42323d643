#include "logs.h"

#include "appfolder.h"
#include "dates.h"
#include "errors.h"
#include "keappini.h"
#include "runcontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

const QByteArray kEol = QByteArrayLiteral("\r\n");

bool appendBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append, AppFolder::OwnerOnlyFile))
        return false;
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

QString now()
{
    return logDateTime(QDateTime::currentDateTime());
}

} // namespace

void UpisiGresku(const QString &text, const QString &detail, const QString &detail2)
{
    const QString path = AppFolder::file(QStringLiteral("ErrorLog.txt"));
    QByteArray entry;
    if (!QFileInfo::exists(path)) {
        entry +=
            MessageOr(31, QStringLiteral("Greške u prijemu poadataka sa Telefonske centrale")).toUtf8() + kEol + kEol;
    }
    entry += (now() + u' ' + text).toUtf8() + kEol;
    if (!detail.isEmpty())
        entry += detail.toUtf8() + kEol;
    if (!detail2.isEmpty())
        entry += detail2.toUtf8() + kEol;
    entry += kEol;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append, AppFolder::OwnerOnlyFile) && f.write(entry) == entry.size() &&
        f.flush())
        return;
    // Not through ShowMessage: headless it writes to this same log, and a
    // log that cannot be written would call back here without end.
    // The entry itself must not be lost with the log: a full disk is just
    // when it matters.
    QString message = QStringLiteral("Function UpisiGresku %1 %2: %3").arg(int(f.error())).arg(f.errorString(), text);
    if (!detail.isEmpty())
        message += u' ' + detail;
    if (ErrorSink *sink = errorSink())
        sink->showMessage(QStringLiteral("Velmora"), message);
    else
        qWarning("%s", qUtf8Printable(message));
}

void WriteCommLog(const QString &procedure, const QString &text, const QString &suffix, bool secret)
{
    QString shown = text;
    if (secret) {
        // Neither the password nor its length; a line end that is part of
        // the sent line still shows as its line break.
        qsizetype end = shown.size();
        while (end > 0 && (shown.at(end - 1) == u'\r' || shown.at(end - 1) == u'\n'))
            --end;
        shown = QStringLiteral("********") + shown.mid(end);
    }
    QByteArray entry = (now() + QStringLiteral(" Procedura:") + procedure).toUtf8() + kEol;
    entry += shown.toUtf8() + kEol + kEol;
    appendBytes(AppFolder::file(QStringLiteral("TCP_Kommunikacija") + suffix + QStringLiteral(".txt")), entry);
}

void WriteRawLog(const QString &fileName, const QByteArray &bytes)
{
    appendBytes(AppFolder::file(fileName), bytes + kEol);
}

void WriteRawLog(const QString &fileName, const QString &text)
{
    WriteRawLog(fileName, text.toUtf8());
}

QString MessageText(qint16 number)
{
    const KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
    return texts.GetIniValue(QStringLiteral("Poruke"), QStringLiteral("Massage") + QString::number(number), QString());
}

QString MessageOr(qint16 number, const QString &builtIn)
{
    if (!runContext().TextsAvailable)
        return builtIn;
    const QString text = MessageText(number);
    return text.isEmpty() ? builtIn : text;
}

bool RotateLog(const QString &baseName, const QDateTime &when)
{
    const QString path = AppFolder::file(baseName + QStringLiteral(".txt"));
    const QFileInfo info(path);
    if (!info.exists() || info.size() < LogRotationLimit + 1)
        return false;
    const QString backupDir = AppFolder::file(QStringLiteral("BackupLog"));
    QDir().mkdir(backupDir, AppFolder::OwnerOnlyFolder);
    const QString target = backupDir + u'/' + baseName + when.toString(u"yyMMddHHmmss") + QStringLiteral(".txt");
    QFile::remove(target);
    if (!QFile::copy(path, target)) {
        UpisiGresku(QStringLiteral("RotateLog ") + baseName,
                    QStringLiteral("copy to ") + target + QStringLiteral(" failed"));
        return false;
    }
    QFile::remove(path);
    return true;
}

void RotateLogs(const QDateTime &when)
{
    for (const char *name : {"LogCentrala", "LogCentrala1", "ErrorLog"})
        RotateLog(QString::fromLatin1(name), when);
}

} // namespace velmora
