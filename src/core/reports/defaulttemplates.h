#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::reports {

// Where the program looks for a template: beside the call database or
// beside the program.
enum class TemplateFolder { Database, Application };

struct DefaultTemplate
{
    QString name; // file name, e.g. "log.rpt"
    TemplateFolder folder;
};

// The templates the program ships, each with its folder.
QList<DefaultTemplate> defaultTemplates();
// The folder of a shipped template name (any letter case); nullopt for a
// name the program does not ship.
std::optional<TemplateFolder> templateFolder(const QString &name);
// The shipped text of a template; empty for an unknown name.
QByteArray defaultTemplateText(const QString &name);

// The path of a template in a folder.  A file whose name differs only in
// letter case (an installer's "LOG.RPT") is the template; when none exists
// the exact name in the folder is returned.
QString templatePath(const QString &folder, const QString &name);

struct TemplateInstall
{
    QStringList copied; // paths written
    QStringList failed; // "path: reason"
};

// Writes every shipped template that is missing from its folder.  A file
// that exists (in any letter case) is never touched: an installer may have
// edited it.
TemplateInstall installDefaultTemplates(const QString &databaseFolder, const QString &applicationFolder);

} // namespace velmora::reports
