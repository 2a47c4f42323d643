#include "desk/desktexts.h"

#include "foundation/appfolder.h"
#include "foundation/keappini.h"
#include "foundation/runcontext.h"

namespace velmora {

QString interfaceText(const QString &section, const QString &key, const QString &builtIn)
{
    if (!runContext().TextsAvailable)
        return builtIn;
    const KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
    return texts.GetIniValue(section, key, builtIn);
}

QString messageCaption()
{
    return runContext().TextsAvailable ? AppFolder::executableName() : QStringLiteral("Velmora");
}

} // namespace velmora
