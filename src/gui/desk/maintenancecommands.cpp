/*
 * Serves the maintenance and setup menu items of one main window. registerMaintenanceCommands
 * builds one MaintenanceCommands object, a child of the window, and binds six menu names to its
 * methods. Each window it opens is built on first use and kept in a QPointer, so a later click
 * reuses it, and one that has been destroyed is built again. Questions, messages and the file
 * dialog go through three callables that the setters can replace, so a test can answer them.
 * Earlier-data mode is switched on by showEarlierData and off by toggleEarlierData, and both end
 * in applyEarlierDataMode, which updates the menus.
 */
#include "gui/desk/maintenancecommands.h"

#include "core/acquisition/timer1.h"
#include "core/alarms/alarmservice.h"
#include "core/app/application.h"
#include "core/db/calldatabase.h"
#include "core/desk/datamaintenance.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/menurights.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/recordlayout.h"
#include "gui/desk/framebrisanjepodataka.h"
#include "gui/desk/frmaccountcode.h"
#include "gui/foundation/dataport.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/frmsetup.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/waitcursor.h"
#include "gui/foundation/windowcommands.h"
#include "gui/reports/choicepicker.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

namespace velmora {

MaintenanceCommands::MaintenanceCommands(Application &app, FrmMain &main, NetworkSession *network)
    : QObject(&main), m_app(app), m_main(main), m_network(network)
{
    setObjectName(QStringLiteral("MaintenanceCommands"));
    // The default callables show dialogs over the main window.
    m_ask = [this](const QString &question) { return askProgramQuestion(&m_main, question); };
    m_tell = [this](const QString &message) { showProgramMessage(&m_main, message); };
    m_choose = [this](const QString &title, const QString &folder) {
        // The dialog offers only files matching *.mdb.
        return QFileDialog::getOpenFileName(&m_main, title, folder, QStringLiteral("*.mdb"));
    };
}

FrameBrisanjePodataka *MaintenanceCommands::deletionFrame() const
{
    return m_deletion;
}

void MaintenanceCommands::openDeletion()
{
    // No WA_DeleteOnClose is set here, unlike the other windows, and the frame is added to the
    // main window's frames. The QPointer still becomes null if the frame is destroyed, and the
    // next call then builds a new one.
    if (!m_deletion) {
        m_deletion = new FrameBrisanjePodataka(*m_app.mainConnection(), &m_main);
        m_main.addFrame(m_deletion);
    }
    m_deletion->open();
}

void MaintenanceCommands::compact()
{
    // Declining the question leaves everything as it was.
    if (!m_ask(compaction::question()))
        return;
    // Exclusive use: the other windows close, and with them their
    // connections, once the event loop has deleted them.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The main window stays open, because its closeWithoutQuestion is what ends the program
        // once compaction is done.
        if (window != &m_main && window->isVisible())
            window->close();
    }
    // The 100 ms delay gives the event loop a turn before compact() runs; without it, the windows
    // just closed would still be alive.
    QTimer::singleShot(100, this, [this] {
        db::CompactionResult result;
        {
            // The inner scope removes the wait cursor before any message is shown.
            WaitCursor wait;
            result = m_app.database().compact();
        }
        if (!result.ok) {
            // A locked database gets its own message. Any other failure shows the numeric code, a
            // space and the message text.
            if (result.openError == db::OpenError::Locked)
                m_tell(compaction::lockedMessage());
            else
                m_tell(QString::number(result.code) + u' ' + result.message);
        }
        // As announced, the program ends either way.
        m_main.closeWithoutQuestion();
    });
}

void MaintenanceCommands::toggleEarlierData()
{
    // The mode is applied from off.earlier even when closing reports an error, so the menus follow
    // the state that earlierdata::close returns.
    if (m_app.context().EarlierData) {
        const earlierdata::Switch off = earlierdata::close(m_app.context());
        if (!off.ok)
            m_tell(off.message);
        applyEarlierDataMode(off.earlier);
        return;
    }
    // The file dialog starts in the folder of the configured database, or in the backup folder
    // when no database location is set.
    const QString folder = keys::startup::DatabaseLocation.isMissing()
                               ? backup::folder()
                               : QFileInfo(keys::startup::DatabaseLocation.path()).absolutePath();
    const QString chosen = m_choose(earlierdata::dialogTitle(), folder);
    // An empty name means the dialog was cancelled.
    if (!chosen.isEmpty())
        showEarlierData(chosen);
}

void MaintenanceCommands::showEarlierData(const QString &chosen)
{
    // The range 0 to 0 makes the dialog a busy indicator until the first progress call sets a
    // maximum. The dialog appears only if opening takes longer than 500 ms.
    QProgressDialog steps(earlierdata::menuCaption(false), QStringLiteral("Odu&stani"), 0, 0, &m_main);
    steps.setWindowModality(Qt::WindowModal);
    steps.setMinimumDuration(500);
    const earlierdata::Switch result = earlierdata::open(
        m_app.context(), chosen, db::CallDatabase::configuredPassword(), [&steps](int done, int total) {
            steps.setMaximum(total);
            steps.setValue(done);
            // The callback returns !wasCanceled(), so it turns false once the user presses the
            // cancel button.
            return !steps.wasCanceled();
        });
    // reset() hides the progress dialog before any message box appears.
    steps.reset();
    // A cancelled open shows nothing and leaves the menus as they were.
    if (result.cancelled)
        return;
    if (!result.ok) {
        // The failure is logged under the menu handler's routine name before the user sees the
        // message.
        UpisiGresku(QStringLiteral("FrmMain MnuRanijiPodaci_Click"), result.message, result.detail);
        m_tell(result.message);
        return;
    }
    applyEarlierDataMode(result.earlier);
}

void MaintenanceCommands::applyEarlierDataMode(bool earlier)
{
    // In earlier-data mode the menus listed by earlierdata::blockedMenus() are blocked, and
    // switching the mode off unblocks them. The toggle item's caption follows the mode.
    m_main.actions().setBlocked(earlierdata::blockedMenus(), earlier);
    if (QAction *item = m_main.menuAction(QStringLiteral("MnuRanijiPodaci")))
        item->setText(earlierdata::menuCaption(earlier));
}

void MaintenanceCommands::openAccountCodes()
{
    if (!m_accounts) {
        m_accounts = new FrmAccountCode(*m_app.mainConnection(), &m_main);
        // The form is deleted on close. The QPointer then becomes null, and the next call builds a
        // fresh form.
        m_accounts->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringForward(m_accounts.data());
}

// connType is used only when the window is created. A later call with another type brings the
// existing window forward unchanged.
DataPort *MaintenanceCommands::openDataPort(int connType)
{
    if (!m_dataPort) {
        DataPortLinks links;
        links.serial = m_app.serialReader();
        links.network = m_network;
        links.timer = m_app.timer1();
        links.context = &m_app.context();
        m_dataPort = new DataPort(links, connType, &m_main);
        m_dataPort->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringForward(m_dataPort.data());
    return m_dataPort;
}

FrmSetup *MaintenanceCommands::openSetup()
{
    if (!m_setup) {
        SetupLinks links;
        // Without an open database, the setup form gets no connection.
        links.conn = m_app.databaseOpen() ? m_app.mainConnection() : nullptr;
        links.context = &m_app.context();
        links.databasePath = m_app.context().DatabasePath;
        links.databaseKey = db::CallDatabase::configuredPassword();
        links.renewDatabaseKey = [this] { return m_app.renewDatabaseKey(); };
        links.openDataPort = [this](int connType) {
            // The call is deferred to the event loop, so the data port opens after the setup
            // form's handler has returned.
            QTimer::singleShot(0, this, [this, connType] { openDataPort(connType); });
        };
        links.chooseExtensions = [this] {
            PickerOptions options;
            options.databasePath = m_app.context().DatabasePath;
            options.databaseKey = db::CallDatabase::configuredPassword();
            options.choiceKey = keys::run::InternalCallList.keyName();
            options.label =
                MessageOr(175, QStringLiteral("Odaberite Tel. Lokale za knjiženje poziva upućenih ka njima"));
            // The picker is a child of the setup form, and its applied signal delivers the choice
            // to FrmSetup::extensionsChosen.
            ChoicePicker *picker = makeFrmEXTOdabir(options, m_setup);
            picker->setAttribute(Qt::WA_DeleteOnClose);
            connect(picker, &ChoicePicker::applied, m_setup, &FrmSetup::extensionsChosen);
            picker->placeBeside(*m_setup);
            picker->show();
        };
        links.saved = [this](const SetupSaveResult &result) {
            // The record layout and its flags are read again before the next record.
            m_app.layoutState().flags().LayoutReloadPending = true;
            // After a new area code is written, Timer1 is started only if it exists, is not
            // already running and processing has not been stopped.
            if (result.areaCodeWritten && m_app.timer1() && !m_app.timer1()->isActive() && !m_app.processingStopped())
                m_app.timer1()->start();
            if (result.networkInputChosen)
                m_main.refreshStatus();
            if (result.mailChanged)
                m_app.alarmService().reload();
        };
        m_setup = new FrmSetup(links, &m_main);
        m_setup->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringForward(m_setup.data());
    return m_setup;
}

void registerMaintenanceCommands(DeskActions &actions, const WindowContext &context)
{
    // The constructor makes the main window the object's QObject parent, so the raw pointer the
    // handlers capture lives as long as the window.
    auto *maintenance = new MaintenanceCommands(context.app, context.mainWindow, context.network);
    actions.setHandler(QStringLiteral("mnubrisanje"), [maintenance] { maintenance->openDeletion(); });
    actions.setHandler(QStringLiteral("MnuCompactDataBase"), [maintenance] { maintenance->compact(); });
    actions.setHandler(QStringLiteral("MnuRanijiPodaci"), [maintenance] { maintenance->toggleEarlierData(); });
    actions.setHandler(QStringLiteral("MnuAccount"), [maintenance] { maintenance->openAccountCodes(); });
    actions.setHandler(QStringLiteral("mnusorce"), [maintenance] { maintenance->openDataPort(0); });
    actions.setHandler(QStringLiteral("mnuSetup"), [maintenance] { maintenance->openSetup(); });
}

} // namespace velmora
