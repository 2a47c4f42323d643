#include "reports/reportcommands.h"

#include "db/calldatabase.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/windowcommands.h"
#include "reports/frmizvestaj.h"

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
                     const QString path = runContext().DatabasePath;
                     return new FrmIzvestaj(path, db::CallDatabase::configuredPassword(),
                                            QFileInfo(path).absolutePath(), main);
                 }));
}

} // namespace velmora
