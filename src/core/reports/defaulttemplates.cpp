/*
 * Builds the list of report templates the program ships, each tied to the database folder or the
 * application folder, and reads their text from Qt resources under ":/reports/<language>/".
 * installDefaultTemplates writes only the templates missing from their folder, in the
 * installation's language. switchTemplateLanguage rewrites each template whose current text
 * matches a shipped version: a current resource in any language, or a checksum in the
 * earlier-shipped list. It keeps templates edited locally. Both find the file on disk through
 * templatePath, so a file whose name differs only in letter case counts as the template, and both
 * collect per-file "path: reason" failures instead of stopping.
 */
#include "core/reports/defaulttemplates.h"

#include "core/foundation/appfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QSaveFile>

namespace velmora::reports {

namespace {

// The outgoing-call templates get a twin for reports on an earlier copy of
// the database: "Backup" before ".rpt".
const char *const OutgoingNames[] = {"log", "logBiraniBroj", "logCena", "logTrajanje", "log1", "logAccount"};

// Full file names kept beside the database; no twin is generated for these, so any "Backup"
// variant is listed by its own name.
const char *const DatabaseNames[] = {"racun.rpt", "racun1.rpt",      "nenaplaceno.rpt",
                                     "smena.rpt", "smenaBackup.rpt", "nenaplacenoBackup.rpt"};

// Templates kept beside the program; their order here is the order in which they are written and
// reported.
const char *const ApplicationNames[] = {
    "LogDolazni.rpt",
    "LogPropusteni.rpt",
    "DolazniDistinct.rpt",
    "ReportZbirniMesecni.rpt",
    "ReportZbirniGodisnji.rpt",
    "LogGrupa.rpt",
    "LogGrupaDetail.rpt",
    "LogGrupaLinija.rpt",
    "LogGrupaLinijaDetail.rpt",
    "ReportLineBusy.rpt",
    "ReportLokalBusy.rpt",
    "LogInterni.rpt",
    "LogInterniHotel.rpt",
    "MassagesPBX.rpt",
    // Reports over an earlier copy of the database.
    "LogDolazniBackup.rpt",
    "LogPropusteniBackup.rpt",
    "LogInterniBackup.rpt",
    "LogInterniHotelBackup.rpt",
    "MassagesPBXBackup.rpt",
    "LogGrupaBackup.rpt",
    "LogGrupaDetailBackup.rpt",
    "LogGrupaLinijaBackup.rpt",
    "LogGrupaLinijaDetailBackup.rpt",
};

// For example "log.rpt" in "english" gives ":/reports/english/log.rpt"; the language must already
// be lower case, which defaultTemplateText ensures.
QString resourcePath(const QString &name, const QString &language)
{
    return QStringLiteral(":/reports/") + language + u'/' + name;
}

// toHex yields lower-case hex, so sums in the earlier-shipped list match only when written in
// lower case.
QByteArray checksum(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// "checksum name" lines of the sets shipped before.
const QMultiHash<QString, QByteArray> &earlierShipped()
{
    // Built once, on the first call, and shared afterwards. A missing resource gives an empty map,
    // so only the current texts count as shipped.
    static const QMultiHash<QString, QByteArray> sums = [] {
        QMultiHash<QString, QByteArray> out;
        QFile file(QStringLiteral(":/reports/earlier-shipped.sha256"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Only lines with exactly one space between a checksum and a name count; blank or
            // malformed lines are skipped. Names are lower-cased so lookups ignore case, and the
            // multi-hash keeps every sum listed for a name.
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                out.insert(QString::fromUtf8(parts.at(1)).toLower(), parts.at(0));
        }
        return out;
    }();
    return sums;
}

// Writes a template's text in place of the file; NewOnly when none must
// be there yet.
QString writeTemplate(const QString &folder, const QString &path, const QByteArray &text, bool replace)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QStringLiteral("%1: folder ne može da se napravi").arg(path);
    if (replace) {
        // QSaveFile writes to a temporary file and renames it on commit, so an existing template
        // is either fully replaced or left as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            return QStringLiteral("%1: %2").arg(path, file.errorString());
        return QString();
    }
    // NewOnly makes open fail if a file appeared after the caller checked, so nothing is
    // overwritten on this path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text) != text.size() || !file.flush()) {
        const QString error = QStringLiteral("%1: %2").arg(path, file.errorString());
        // A partly written new file is removed; otherwise later installs would see it as present
        // and never rewrite it.
        if (file.isOpen()) {
            file.close();
            file.remove();
        }
        return error;
    }
    return QString();
}

} // namespace

// Rebuilt on each call. The order is the six outgoing names with ".rpt", then their six
// "Backup.rpt" twins, then the six database names, then the 23 application names: 41 entries. For
// example "log" gives "log.rpt" and "logBackup.rpt".
QList<DefaultTemplate> defaultTemplates()
{
    QList<DefaultTemplate> list;
    for (const char *base : OutgoingNames)
        list.append({QString::fromLatin1(base) + QStringLiteral(".rpt"), TemplateFolder::Database});
    for (const char *base : OutgoingNames)
        list.append({QString::fromLatin1(base) + QStringLiteral("Backup.rpt"), TemplateFolder::Database});
    for (const char *name : DatabaseNames)
        list.append({QString::fromLatin1(name), TemplateFolder::Database});
    for (const char *name : ApplicationNames)
        list.append({QString::fromLatin1(name), TemplateFolder::Application});
    return list;
}

// Linear case-insensitive scan, so "LOG.RPT" gives Database.
std::optional<TemplateFolder> templateFolder(const QString &name)
{
    for (const DefaultTemplate &t : defaultTemplates()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t.folder;
    }
    return std::nullopt;
}

QStringList templateLanguages()
{
    return {QStringLiteral("serbian"), QStringLiteral("english")};
}

// Only the presence of language.ini is checked; its contents are not read.
QString installedLanguage()
{
    return QFileInfo::exists(AppFolder::file(QStringLiteral("language.ini"))) ? QStringLiteral("english")
                                                                               : QStringLiteral("serbian");
}

QByteArray defaultTemplateText(const QString &name)
{
    return defaultTemplateText(name, installedLanguage());
}

// The name matches case-insensitively, but the resource is opened under the list's spelling, so
// "LOG.RPT" reads the resource of "log.rpt". An unknown name, or a language without that resource,
// gives empty text.
QByteArray defaultTemplateText(const QString &name, const QString &language)
{
    for (const DefaultTemplate &t : defaultTemplates()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) {
            QFile file(resourcePath(t.name, language.toLower()));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
    }
    return QByteArray();
}

// Compares byte for byte with the current text in every language first, then falls back to the
// checksum list keyed by the lower-cased name. A text that matches neither counts as edited.
bool isShippedTemplate(const QString &name, const QByteArray &text)
{
    for (const QString &language : templateLanguages())
        if (defaultTemplateText(name, language) == text)
            return true;
    return earlierShipped().values(name.toLower()).contains(checksum(text));
}

TemplateSwitch switchTemplateLanguage(const QString &databaseFolder, const QString &applicationFolder,
                                      const QString &language)
{
    TemplateSwitch result;
    for (const DefaultTemplate &t : defaultTemplates()) {
        const QString folder = t.folder == TemplateFolder::Database ? databaseFolder : applicationFolder;
        const QString path = templatePath(folder, t.name);
        const QByteArray wanted = defaultTemplateText(t.name, language);
        // Without a resource in the wanted language, the file on disk is left untouched and
        // reported as failed.
        if (wanted.isEmpty()) {
            result.failed.append(QStringLiteral("%1: šablon nije ugrađen u program").arg(path));
            continue;
        }
        const bool exists = QFileInfo::exists(path);
        if (exists) {
            QFile current(path);
            if (!current.open(QIODevice::ReadOnly)) {
                result.failed.append(QStringLiteral("%1: %2").arg(path, current.errorString()));
                continue;
            }
            const QByteArray text = current.readAll();
            // Already in the wanted language: neither written nor listed anywhere.
            if (text == wanted)
                continue;
            // Text that matches no shipped version was edited here and stays as it is.
            if (!isShippedTemplate(t.name, text)) {
                result.kept.append(path);
                continue;
            }
        }
        // exists selects the mode: an existing shipped template is replaced through QSaveFile, a
        // missing one is created with NewOnly.
        const QString error = writeTemplate(folder, path, wanted, exists);
        if (error.isEmpty())
            result.written.append(path);
        else
            result.failed.append(error);
    }
    return result;
}

// The exact name is tried first. Otherwise the folder listing, including hidden and system files,
// is scanned for a case-insensitive match; a folder holding "LOG.RPT" asked for "log.rpt" returns
// the path of "LOG.RPT". With no match, the list's spelling is used, so a new file gets that name.
QString templatePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(name);
}

TemplateInstall installDefaultTemplates(const QString &databaseFolder, const QString &applicationFolder)
{
    TemplateInstall result;
    for (const DefaultTemplate &t : defaultTemplates()) {
        const QString folder = t.folder == TemplateFolder::Database ? databaseFolder : applicationFolder;
        const QString path = templatePath(folder, t.name);
        // Any existing file is skipped, whether it was edited or not.
        if (QFileInfo::exists(path))
            continue;
        // Written in installedLanguage(); switchTemplateLanguage handles a later change.
        const QByteArray text = defaultTemplateText(t.name);
        if (text.isEmpty()) {
            result.failed.append(QStringLiteral("%1: šablon nije ugrađen u program").arg(path));
            continue;
        }
        if (!QDir().mkpath(folder)) {
            result.failed.append(QStringLiteral("%1: folder ne može da se napravi").arg(path));
            continue;
        }
        // NewOnly: a file that appeared meanwhile is still never overwritten.
        QFile file(path);
        // Same NewOnly handling as writeTemplate: a partly written file is removed so the next run
        // tries again.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text) != text.size() || !file.flush()) {
            result.failed.append(QStringLiteral("%1: %2").arg(path, file.errorString()));
            if (file.isOpen()) {
                file.close();
                file.remove();
            }
            continue;
        }
        result.copied.append(path);
    }
    return result;
}

} // namespace velmora::reports
