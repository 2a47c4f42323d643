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
// The languages templates are shipped in; the first is the built-in one.
QStringList templateLanguages();
// The installation's language: "english" when the application folder holds
// the interface texts (language.ini), else "serbian".
QString installedLanguage();
// The shipped text of a template in the installation's language (or the
// one named); empty for an unknown name or language.
QByteArray defaultTemplateText(const QString &name);
QByteArray defaultTemplateText(const QString &name, const QString &language);
// True when the text is a template exactly as a set of this or an earlier
// release shipped it (in any language): nobody edited it.
bool isShippedTemplate(const QString &name, const QByteArray &text);

// The path of a template in a folder.  A file whose name differs only in
// letter case (an installer's "LOG.RPT") is the template; when none exists
// the exact name in the folder is returned.
QString templatePath(const QString &folder, const QString &name);

struct TemplateInstall
{
    QStringList copied; // paths written
    QStringList failed; // "path: reason"
};

// Writes every shipped template that is missing from its folder, in the
// installation's language.  A file that exists (in any letter case) is
// never touched: an installer may have edited it.
TemplateInstall installDefaultTemplates(const QString &databaseFolder, const QString &applicationFolder);

struct TemplateSwitch
{
    QStringList written; // paths now in the new language
    QStringList kept;    // paths left as they are: edited at this installation
    QStringList failed;  // "path: reason"
};

// Puts the templates of `language` in place of the shipped ones of the
// other language.  A template that differs from every shipped version was
// edited here: it stays as it is and is named in `kept`.
TemplateSwitch switchTemplateLanguage(const QString &databaseFolder, const QString &applicationFolder,
                                      const QString &language);

} // namespace velmora::reports
