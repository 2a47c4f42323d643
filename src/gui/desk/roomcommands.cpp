/*
 * Registers the room billing menu commands and builds the options that the bill frame and the
 * statement window are given. Each window is held in a QPointer inside a shared_ptr that its
 * handler captures, so there is one instance per registration, and a second click brings it
 * forward. The bill frame and the statement share selectedRoom, the room last chosen in either
 * one. The bill frame opens the statement through the same openStatement lambda that the menu item
 * uses.
 */
#include "gui/desk/roomcommands.h"

#include "core/app/application.h"
#include "core/db/calldatabase.h"
#include "core/desk/cabins.h"
#include "core/desk/datamaintenance.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "gui/desk/framestamparacuna.h"
#include "gui/desk/frmlokalsoba.h"
#include "gui/desk/frmnenaplaceno.h"
#include "gui/desk/frmstanje.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace velmora {

BillFrameOptions roomBillOptions(Application &app)
{
    BillFrameOptions options;
    options.databasePath = app.context().DatabasePath;
    options.key = db::CallDatabase::configuredPassword();
    // Bill templates are looked for in the folder that contains the call database.
    options.templateFolder = QFileInfo(options.databasePath).absolutePath();
    options.applicationFolder = app.site().folder();
    options.billTemplate = keys::run::BillTemplate.text();
    const Cabins &cabins = app.cabins();
    // Every cabin's extension is listed, in cabin row order.
    for (int i = 0; i < cabins.count(); ++i)
        options.cabinExtensions.append(cabins.row(i).extension);
    return options;
}

void registerRoomCommands(DeskActions &actions, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    const Site *site = &context.app.site();
    // One window each: a second click brings the open one forward.
    auto rooms = std::make_shared<QPointer<FrmLokalSoba>>();
    actions.setHandler(QStringLiteral("MnuLokalSoba"), [app, main, rooms] {
        if (!*rooms) {
            *rooms = new FrmLokalSoba(*app->mainConnection(), main);
            (*rooms)->setAttribute(Qt::WA_DeleteOnClose);
        }
        bringForward(rooms->data());
    });
    auto unpaid = std::make_shared<QPointer<FrmNenaplaceno>>();
    actions.setHandler(QStringLiteral("mnuduguju"), [main, unpaid, site] {
        // The database path is fixed when the window is first built, and later clicks reuse that
        // window as it is. No delete-on-close attribute is set here.
        if (!*unpaid) {
            const QString path = earlierdata::reportDatabasePath(site->context());
            *unpaid = new FrmNenaplaceno(*site, path, db::CallDatabase::configuredPassword(),
                                         QFileInfo(path).absolutePath(), main);
        }
        bringForward(unpaid->data());
    });

    // The room chosen last in the bill frame or the statement.
    auto selectedRoom = std::make_shared<QString>();
    auto statement = std::make_shared<QPointer<FrmStanje>>();
    const auto openStatement = [app, main, statement, selectedRoom] {
        // showRoom runs on every open, including reuse, so the window moves to the room last
        // chosen; that room is empty until one is chosen.
        if (!*statement) {
            *statement = new FrmStanje(*app->mainConnection(), roomBillOptions(*app), main);
            (*statement)->setAttribute(Qt::WA_DeleteOnClose);
            // A room chosen in the statement is remembered for the next open and for the bill
            // frame.
            QObject::connect(*statement, &FrmStanje::roomChosen, main,
                             [selectedRoom](const QString &room) { *selectedRoom = room; });
        }
        (*statement)->showRoom(*selectedRoom);
        bringForward(statement->data());
    };
    actions.setHandler(QStringLiteral("mnustanje"), openStatement);

    auto frame = std::make_shared<QPointer<FrameStampaRacuna>>();
    // Each click gives the frame fresh options before it refreshes and shows, so a reused frame
    // sees the current bill template and cabins.
    actions.setHandler(QStringLiteral("mnuracun"), [app, main, frame, selectedRoom, openStatement] {
        if (!*frame) {
            *frame = new FrameStampaRacuna(*app->mainConnection(), roomBillOptions(*app), main);
            // The bill frame is one of the main window's frames rather than a delete-on-close
            // window.
            main->addFrame(*frame);
            QObject::connect(*frame, &FrameStampaRacuna::statementRequested, main,
                             [selectedRoom, openStatement](const QString &room) {
                                 *selectedRoom = room;
                                 // The room is stored before openStatement runs, so the statement
                                 // opens on the room the bill frame asked for.
                                 openStatement();
                             });
        }
        (*frame)->setOptions(roomBillOptions(*app));
        (*frame)->refresh();
        (*frame)->show();
    });
}

} // namespace velmora
