#include "reports/defaulttemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::reports {

namespace {

// The outgoing-call templates get a twin for reports on an earlier copy of
// the database: "Backup" before ".rpt".
const char *const OutgoingNames[] = {"log", "logBiraniBroj", "logCena", "logTrajanje", "log1", "logAccount"};

const char *const DatabaseNames[] = {"racun.rpt", "racun1.rpt",      "nenaplaceno.rpt",
                                     "smena.rpt", "smenaBackup.rpt", "nenaplacenoBackup.rpt"};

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

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/reports/") + name;
}

} // namespace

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

std::optional<TemplateFolder> templateFolder(const QString &name)
{
    for (const DefaultTemplate &t : defaultTemplates()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t.folder;
    }
    return std::nullopt;
}

QByteArray defaultTemplateText(const QString &name)
{
    for (const DefaultTemplate &t : defaultTemplates()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) {
            QFile file(resourcePath(t.name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
    }
    return QByteArray();
}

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
        if (QFileInfo::exists(path))
            continue;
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
