/*
 * Connects the alarm menu commands to their windows and routes each raised alarm to the main
 * window's notice and tray.
 */
#include "gui/alarms/alarmcommands.h"

#include "core/alarms/alarmservice.h"
#include "core/app/application.h"
#include "core/foundation/logs.h"
#include "gui/alarms/frmalarmi.h"
#include "gui/alarms/frmalarmpravila.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"

#include <QSystemTrayIcon>

namespace velmora {

void registerAlarmCommands(DeskActions &actions, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    actions.setHandler(QStringLiteral("MnuAlarmi"), singleWindow([app, main] {
                           auto *w = new FrmAlarmi(*app, main);
                           // Makes the log a top-level window of its own although the main window
                           // is its parent.
                           w->setWindowFlag(Qt::Window);
                           // Each window is freed when it closes.
                           w->setAttribute(Qt::WA_DeleteOnClose);
                           return w;
                       }));
    actions.setHandler(QStringLiteral("MnuAlarmPravila"), singleWindow([app, main] {
                           auto *w = new FrmAlarmPravila(*app, main);
                           w->setAttribute(Qt::WA_DeleteOnClose);
                           return w;
                       }));
}

void bindAlarmNotices(alarms::AlarmService &service, FrmMain &window)
{
    // Passing &window as the context object drops the connection when the window is destroyed, so
    // the lambda's reference to it is not used afterwards.
    QObject::connect(&service, &alarms::AlarmService::raised, &window, [&window](const alarms::AlarmEntry &e) {
        const QString text = MessageOr(680, QStringLiteral("Alarm: %1 - %2")).arg(e.ruleName, e.text);
        window.setNotice(text);
        // A tray message is shown only while a tray icon exists and is visible; the notice is
        // always set.
        if (QSystemTrayIcon *tray = window.trayIcon(); tray && tray->isVisible())
            tray->showMessage(MessageOr(681, QStringLiteral("Velmora alarm")), text, QSystemTrayIcon::Warning);
    });
}

} // namespace velmora
