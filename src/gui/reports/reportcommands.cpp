/*
 * Registers the handlers of the report menu entries on the desk actions. Each handler builds its
 * window with the main window as parent, and the windows that read calls get the report database
 * path from the site's context and the configured password. The main window and site are captured
 * as pointers taken from the context, so both must outlive the actions. The incoming-calls entry
 * keeps its last window in a shared QPointer and closes it before building a new one. The two log
 * file windows connect their fileDeleted signal to the main window's menu update.
 */
#include "gui/reports/reportcommands.h"

#include "core/app/application.h"
#include "core/db/calldatabase.h"
#include "core/desk/datamaintenance.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"
#include "gui/reports/frmizvestaj.h"
#include "gui/reports/frmizvestajdolazni.h"
#include "gui/reports/listreports.h"
#include "gui/reports/listreportwindow.h"
#include "gui/reports/logfilewindow.h"

#include <QFileInfo>
#include <QPointer>

namespace velmora {

void registerReportCommands(DeskActions &actions, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    const Site *site = &context.app.site();
    actions.setHandler(QStringLiteral("MnuIzvestaj"), singleWindow([main, site]() -> QWidget * {
                           const QString path = earlierdata::reportDatabasePath(site->context());
                           // The report window also receives the folder of that database file.
                           return new FrmIzvestaj(*site, path, db::CallDatabase::configuredPassword(),
                                                  QFileInfo(path).absolutePath(), main);
                       }));
    // Every opening starts fresh: an open window closes first.
    auto incoming = std::make_shared<QPointer<QWidget>>();
    actions.setHandler(QStringLiteral("mnuDolazni"), [incoming, main, site] {
        if (*incoming)
            (*incoming)->close();
        *incoming = new FrmIzvestajDolazni(*site, earlierdata::reportDatabasePath(site->context()),
                                           db::CallDatabase::configuredPassword(), main);
        (*incoming)->show();
        (*incoming)->activateWindow();
    });
    actions.setHandler(QStringLiteral("MnuInternalCalls"), singleWindow([main, site]() -> QWidget * {
                           return makeFrmInterni(*site, earlierdata::reportDatabasePath(site->context()),
                                                 db::CallDatabase::configuredPassword(), main);
                       }));
    // Deleting a file hides its menu entry until the file is written again.
    actions.setHandler(QStringLiteral("MnuNepoznati"), singleWindow([main, site]() -> QWidget * {
                           LogFileWindow *w = makeFrmNepoznati(*site, main);
                           // The main window is the receiver, so the connection ends if the main
                           // window goes first.
                           QObject::connect(w, &LogFileWindow::fileDeleted, main, &FrmMain::updateLogFileMenus);
                           return w;
                       }));
    actions.setHandler(QStringLiteral("MnuIgnorisani"), singleWindow([main, site]() -> QWidget * {
                           LogFileWindow *w = makeFrmIgnorisani(*site, main);
                           QObject::connect(w, &LogFileWindow::fileDeleted, main, &FrmMain::updateLogFileMenus);
                           return w;
                       }));
    actions.setHandler(QStringLiteral("mnuPoruke"), singleWindow([main, site]() -> QWidget * {
                           return makeFrmMassages(*site, earlierdata::reportDatabasePath(site->context()),
                                                  db::CallDatabase::configuredPassword(), main);
                       }));
}

} // namespace velmora
