#include "gui/foundation/databasekeynotice.h"

#include "core/app/application.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/frmsetup.h"

namespace velmora {

QString databaseKeyNotice(const FrmMain &window)
{
    QString button = interfaceText(QStringLiteral("Setup"), QStringLiteral("CmdNoviKljuc"), FrmSetup::newKeyCaption());
    button.remove(u'&');
    return Application::builtInKeyText() + QStringLiteral(" (") + window.menuPath(QStringLiteral("mnuSetup")) +
           QStringLiteral(" -> ") + button.trimmed() + u')';
}

void bindDatabaseKeyNotice(Application &app, FrmMain &window)
{
    const auto show = [&app, &window] {
        const QString notice = databaseKeyNotice(window);
        if (app.databaseKeyBuiltIn()) {
            if (window.notice().isEmpty())
                window.setNotice(notice);
        } else if (window.notice() == notice) {
            window.clearNotice();
        }
    };
    // Start-up has ended: the database is open (or not).
    QObject::connect(&app, &Application::captionChanged, &window, show);
    QObject::connect(&app, &Application::databaseKeyChanged, &window, show);
    // After the window's own notice slot and the Supervisor's notice, so an
    // emptied line is refilled only when nothing else wants it.
    QObject::connect(&app, &Application::notice, &window, [show](const QString &text) {
        if (text.isEmpty())
            show();
    });
}

} // namespace velmora
