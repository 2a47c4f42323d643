/*
 * Looks up interface texts in language.ini in the program folder when the run context says texts
 * are available, and otherwise returns the built-in text. Each key not found there is recorded
 * once, as "section/key", in a list shared by the whole process; missingInterfaceTexts returns
 * that list and clearMissingInterfaceTexts empties it.
 */
#include "gui/desk/desktexts.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"

namespace velmora {

namespace {

QStringList &missingKeys()
{
    static QStringList keys;
    return keys;
}

} // namespace

QString interfaceText(const QString &section, const QString &key, const QString &builtIn)
{
    if (!runContext().TextsAvailable)
        return builtIn;
    // The file is opened again on every call; an empty value counts as missing.
    const KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
    const QString text = texts.GetIniValue(section, key, QString());
    if (!text.isEmpty())
        return text;
    const QString name = section + u'/' + key;
    if (!missingKeys().contains(name))
        missingKeys() << name;
    return builtIn;
}

QString messageCaption()
{
    // The program name is used only while texts are available; otherwise the fixed caption is
    // used.
    return runContext().TextsAvailable ? programName() : QStringLiteral("Velmora");
}

QStringList missingInterfaceTexts()
{
    return missingKeys();
}

void clearMissingInterfaceTexts()
{
    missingKeys().clear();
}

} // namespace velmora
