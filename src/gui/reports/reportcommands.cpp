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

namespace {

// One window per command: a second click brings the open one forward.
template <typename Make> WindowCommands::Command single(Make make)
{
    auto window = std::make_shared<QPointer<QWidget>>();
    return [window, make] {
        if (!*window) {
            *window = make();
            (*window)->show();
        }
        (*window)->raise();
        (*window)->activateWindow();
    };
}

} // namespace

void registerReportCommands(WindowCommands &commands, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    commands.add(QStringLiteral("MnuIzvestaj"), single([main]() -> QWidget * {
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
    commands.add(QStringLiteral("MnuInternalCalls"), single([main]() -> QWidget * {
                     return makeFrmInterni(earlierdata::reportDatabasePath(), db::CallDatabase::configuredPassword(),
                                           main);
                 }));
    // Deleting a file hides its menu entry until the file is written again.
    commands.add(QStringLiteral("MnuNepoznati"), single([main]() -> QWidget * {
                     LogFileWindow *w = makeFrmNepoznati(main);
                     QObject::connect(w, &LogFileWindow::fileDeleted, main, &FrmMain::updateLogFileMenus);
                     return w;
                 }));
    commands.add(QStringLiteral("MnuIgnorisani"), single([main]() -> QWidget * {
                     LogFileWindow *w = makeFrmIgnorisani(main);
                     QObject::connect(w, &LogFileWindow::fileDeleted, main, &FrmMain::updateLogFileMenus);
                     return w;
                 }));
    commands.add(QStringLiteral("mnuPoruke"), single([main]() -> QWidget * {
                     return makeFrmMassages(earlierdata::reportDatabasePath(), db::CallDatabase::configuredPassword(),
                                            main);
                 }));
}

} // namespace velmora
