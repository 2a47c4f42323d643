#include "reports/reportcommands.h"

#include "db/calldatabase.h"
#include "desk/datamaintenance.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/windowcommands.h"
#include "reports/frmizvestaj.h"
#include "reports/frmizvestajdolazni.h"
#include "reports/listreports.h"
#include "reports/listreportwindow.h"
#include "reports/logfilewindow.h"

#include <QFileInfo>
#include <QPointer>

namespace velmora {

void registerReportCommands(WindowCommands &commands, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    commands.add(QStringLiteral("MnuIzvestaj"), singleWindow([main]() -> QWidget * {
                     const QString path = earlierdata::reportDatabasePath();
                     return new FrmIzvestaj(path, db::CallDatabase::configuredPassword(),
                                            QFileInfo(path).absolutePath(), main);
                 }));
    // Every opening starts fresh: an open window closes first.
    auto incoming = std::make_shared<QPointer<QWidget>>();
    commands.add(QStringLiteral("mnuDolazni"), [incoming, main] {
        if (*incoming)
            (*incoming)->close();
        *incoming =
            new FrmIzvestajDolazni(earlierdata::reportDatabasePath(), db::CallDatabase::configuredPassword(), main);
        (*incoming)->show();
        (*incoming)->activateWindow();
    });
    commands.add(QStringLiteral("MnuInternalCalls"), singleWindow([main]() -> QWidget * {
                     return makeFrmInterni(earlierdata::reportDatabasePath(), db::CallDatabase::configuredPassword(),
                                           main);
                 }));
    // Deleting a file hides its menu entry until the file is written again.
    commands.add(QStringLiteral("MnuNepoznati"), singleWindow([main]() -> QWidget * {
                     LogFileWindow *w = makeFrmNepoznati(main);
                     QObject::connect(w, &LogFileWindow::fileDeleted, main, &FrmMain::updateLogFileMenus);
                     return w;
                 }));
    commands.add(QStringLiteral("MnuIgnorisani"), singleWindow([main]() -> QWidget * {
                     LogFileWindow *w = makeFrmIgnorisani(main);
                     QObject::connect(w, &LogFileWindow::fileDeleted, main, &FrmMain::updateLogFileMenus);
                     return w;
                 }));
    commands.add(QStringLiteral("mnuPoruke"), singleWindow([main]() -> QWidget * {
                     return makeFrmMassages(earlierdata::reportDatabasePath(), db::CallDatabase::configuredPassword(),
                                            main);
                 }));
}

} // namespace velmora
