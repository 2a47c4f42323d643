// The main window: caption, menu rights, status line, notice, exit commands,
// menu names and the hidden gestures, driven offscreen; and its binding to a
// real instance (pipeline, network session, housekeeping, layout flag).
#include "../core/support/testsite.h"
#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/menurights.h"
#include "core/foundation/operatorsession.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"
#include "gui/foundation/deskactions.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"
#include "gui/records/frmparametri.h"
#include "testdeskhost.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <QVBoxLayout>
#include <QtTest>

using namespace velmora;

// Each slot builds its own FrmMain over m_host. init resets the run context, the operator, the
// layout and the host, and deletes the settings file, so values written by one test (IzlazPotvrda,
// datum1, HostAddress) do not reach the next.
class FrmMainTest : public QObject
{
    Q_OBJECT

private:
    RunContext &run() { return m_home.run(); }

    // One site serves the whole test case and is checked once in initTestCase. Files a test writes
    // into it are removed by that test.
    test::TestSite m_home;
    // Recreated in init. The host holds raw pointers to them, so they must outlive every window
    // built in a test.
    std::unique_ptr<OperatorSession> m_operator;
    std::unique_ptr<RecordLayoutState> m_layout;
    // The windows' host: the test's operator and record layout, as the
    // running program gives them.
    test::TestDeskHost m_host;

    // Gives every top-level command and every non-separator item an empty handler unless one is
    // already set. An action without a handler stays disabled, so afterwards only rights and modes
    // decide whether an item is enabled.
    static void openEverything(FrmMain &w)
    {
        for (const MenuDef &menu : mainMenuTree()) {
            if (menu.command)
                w.actions().setHandler(menu.name, [] {});
            for (const MenuItemDef &item : menu.items) {
                if (!item.separator && !w.actions().hasHandler(item.name))
                    w.actions().setHandler(item.name, [] {});
            }
        }
    }

    // Looks up a QLabel by object name and returns null if none matches. Most callers use the
    // result without checking it.
    static QLabel *label(FrmMain &w, const char *name) { return w.findChild<QLabel *>(QString::fromLatin1(name)); }

    // A main window bound to an instance that was built but not started,
    // as main() binds it.
    struct Bound
    {
        // The members are built in declaration order: net takes app, host takes app and net, and
        // the window takes host. Reordering the declarations would hand a member a reference to an
        // object not yet built.
        Application app;
        NetworkInput net{app};
        ApplicationDeskHost host{app, net};
        FrmMain w{host};
        explicit Bound(Site &site) : app(site)
        {
            // Error boxes are switched off before binding, so nothing raised during binding opens
            // a dialog offscreen.
            app.context().ShowErrorBoxes = false;
            bindMainWindow(app, net, w);
        }
    };

    // Two refreshes: banner, then the input (an even tick).
    static QString inputLine(FrmMain &w)
    {
        // The tick count keeps running across calls on the same window. Each even tick shows the
        // input, padded with one leading blank per tick so far.
        w.refreshStatus();
        w.refreshStatus();
        return label(w, "LblLog")->text();
    }

    // A plain label lays out every character of its text: "<I>" is not
    // taken for a tag and blanks do not collapse (a wrapping label may break
    // the line instead of widening).
    static bool showsVerbatim(QLabel *l)
    {
        const int advance = QFontMetrics(l->font()).horizontalAdvance(l->text());
        // A wrapping label is accepted because its size hint may be narrower than the single-line
        // advance without dropping any character.
        return l->textFormat() == Qt::PlainText && (l->wordWrap() || l->sizeHint().width() >= advance);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void init()
    {
        // Rows of caption and menuRights set ClientInstance, ServiceMode and ReadingInstance, so
        // the context starts from defaults each time.
        run() = RunContext();
        m_operator = std::make_unique<OperatorSession>();
        m_operator->set(QStringLiteral("Ana"), 1);
        m_layout = std::make_unique<RecordLayoutState>();
        // Resetting the host drops the previous test's lambdas before it is pointed at the new
        // run, session and layout.
        m_host = test::TestDeskHost();
        m_host.run = &m_home.run();
        m_host.session = m_operator.get();
        m_host.layout = m_layout.get();
        QFile::remove(AppFolder::settingsFilePath());
    }

    // The lambdas of a test's host capture its locals.
    void cleanup() { m_host = test::TestDeskHost(); }

    void totalsAndConnectionState()
    {
        FrmMain w(m_host);
        // The totals arrive already formatted and the labels show them unchanged.
        w.setTotals(QStringLiteral("1,234.50"), QStringLiteral("200.00"));
        QCOMPARE(label(w, "LblUtrosenoSuma")->text(), QStringLiteral("1,234.50"));
        QCOMPARE(label(w, "LblNaplacenoSuma")->text(), QStringLiteral("200.00"));
        // totalClicked fires once for each click on the spent total.
        QSignalSpy clicked(&w, &FrmMain::totalClicked);
        QTest::mouseClick(label(w, "LblUtrosenoSuma"), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);

        // Charged calls are shown in hotel mode only.
        w.applyHotelMode(false);
        QVERIFY(label(w, "LblNaplacenoSuma")->isHidden());
        QVERIFY(label(w, "LblNaplaceno")->isHidden());
        QVERIFY(!label(w, "LblUtrosenoSuma")->isHidden());
        w.applyHotelMode(true);
        QVERIFY(!label(w, "LblNaplacenoSuma")->isHidden());

        w.setNetworkConnected(true);
        QVERIFY(!label(w, "ImageTCPConnected")->isHidden());
        QVERIFY(label(w, "ImageTCPNotConnected")->isHidden());
        w.setNetworkConnected(false);
        QVERIFY(label(w, "ImageTCPConnected")->isHidden());
        QVERIFY(!label(w, "ImageTCPNotConnected")->isHidden());
    }

    // Nobody at the desk: the status line, the totals, the notice and the
    // cabin rows are blank; what arrives meanwhile shows once the window
    // shows the calls again, and the window keeps its size.
    void callsStayBlankWhileHidden()
    {
        FrmMain w(m_host);
        auto *rows = new QWidget;
        // Stands for one cabin row; its visibility shows whether the cabin rows are hidden along
        // with the calls.
        auto *rowLabel = new QLabel(QStringLiteral("1300  4.60"), rows);
        (new QVBoxLayout(rows))->addWidget(rowLabel);
        w.setCabinRows(rows);
        w.setCabinsShown(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The size is taken before hiding so the check at the end can prove that hiding and
        // refreshing neither shrink nor grow the window.
        const QSize size = w.size();
        LblLogState record;
        record.text = QStringLiteral("03/15/24 10:07AM  1300 01 0111234567");
        record.toolTip = QStringLiteral("1300");
        w.showLblLog(record);
        w.setTotals(QStringLiteral("1,234.50"), QStringLiteral("200.00"));
        w.setNotice(QStringLiteral("!!! Potrazite Update podataka o cenama 0111234567"));

        w.setCallsHidden(true);
        QVERIFY(w.callsHidden());
        const auto blank = [&] {
            return label(w, "LblLog")->text().isEmpty() && label(w, "LblLog")->toolTip().isEmpty() &&
                   label(w, "LblUtrosenoSuma")->text().isEmpty() && label(w, "LblNaplacenoSuma")->text().isEmpty() &&
                   label(w, "LblObavestenje")->text().isEmpty() && !rowLabel->isVisible();
        };
        QVERIFY(blank());
        // What arrives while hidden stays hidden, through refreshes too.
        record.text = QStringLiteral("03/15/24 10:09AM  1300 01 0117654321");
        w.showLblLog(record);
        w.setTotals(QStringLiteral("1,300.00"), QStringLiteral("210.00"));
        w.setNotice(QStringLiteral("Obrisano 12 poziva"));
        for (int i = 0; i < 4; ++i)
            w.refreshStatus();
        QVERIFY(blank());
        // notice() still returns the latest notice while the label is blank, which is what
        // reappears once the calls show again.
        QCOMPARE(w.notice(), QStringLiteral("Obrisano 12 poziva"));
        QCOMPARE(w.size(), size);

        w.setCallsHidden(false);
        QCOMPARE(label(w, "LblUtrosenoSuma")->text(), QStringLiteral("1,300.00"));
        QCOMPARE(label(w, "LblNaplacenoSuma")->text(), QStringLiteral("210.00"));
        QCOMPARE(label(w, "LblObavestenje")->text(), QStringLiteral("Obrisano 12 poziva"));
        QVERIFY(rowLabel->isVisible());
        // The record is sent again before its text is checked; only the totals, the notice and the
        // cabin rows are checked for reappearing on their own.
        w.showLblLog(record);
        QVERIFY(label(w, "LblLog")->text().contains(QStringLiteral("0117654321")));
        // A notice cleared while hidden stays cleared.
        w.setCallsHidden(true);
        w.clearNotice();
        w.setCallsHidden(false);
        QVERIFY(label(w, "LblObavestenje")->text().isEmpty());
    }

    // The shutdown time is start plus seconds, with minutes unpadded and seconds dropped. For
    // example, 22*3600+30*60 = 81000 s (22:30) plus 1800 gives 82800 s, shown "23:0". Likewise
    // 32520 s (9:02) plus 125 gives 32645 s (9:04:05), shown "9:4".
    void caption_data()
    {
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reading instance") << "Ana" << false << false << 0 << 1800 << "Ana";
        QTest::newRow("client") << "Ana" << true << false << 0 << 1800 << "Ana-Client";
        QTest::newRow("service 22:30 + 1800 s") << "Ana" << false << true << 22 * 3600 + 30 * 60 << 1800
                                                << QStringLiteral("Ana (service mode) Ugasiću se u 23:0");
        QTest::newRow("service 9:02 + 125 s") << "Marko" << false << true << 9 * 3600 + 2 * 60 << 125
                                              << QStringLiteral("Marko (service mode) Ugasiću se u 9:4");
        // With an empty operator name the caption stays empty, with no "-Client" suffix even on a
        // client instance.
        QTest::newRow("nobody logged in keeps the caption") << "" << true << false << 0 << 1800 << "";
    }

    void caption()
    {
        QFETCH(QString, operatorName);
        QFETCH(bool, client);
        QFETCH(bool, service);
        QFETCH(int, start);
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        m_operator->setName(operatorName);
        run().ClientInstance = client;
        run().ServiceMode = service;
        run().ServiceSeconds = seconds;
        FrmMain w(m_host);
        // start is set after construction but before the refresh, so the caption uses the value
        // present at refresh time.
        m_host.start = start;
        w.refreshStatus();
        QCOMPARE(w.windowTitle(), expected);
    }

    void captionFollowsANewOperator()
    {
        FrmMain w(m_host);
        w.refreshStatus();
        QCOMPARE(w.windowTitle(), QStringLiteral("Ana"));
        m_operator->setName(QStringLiteral("Marko"));
        w.refreshStatus();
        QCOMPARE(w.windowTitle(), QStringLiteral("Marko"));
    }

    // fullItems is the expected state of FullRights items, and readingItems that of
    // FullRightsOnReadingInstance items. In these rows only level 2 enables either, and the
    // reading-instance items also need a reading instance.
    void menuRights_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("fullItems");
        QTest::addColumn<bool>("readingItems");
        QTest::newRow("level 1, reading instance") << 1 << true << false << false;
        QTest::newRow("level 2, reading instance") << 2 << true << true << true;
        QTest::newRow("level 2, client instance") << 2 << false << true << false;
        QTest::newRow("level 0, client instance") << 0 << false << false << false;
    }

    void menuRights()
    {
        QFETCH(int, rights);
        QFETCH(bool, reading);
        QFETCH(bool, fullItems);
        QFETCH(bool, readingItems);
        m_operator->setRights(rights);
        run().ReadingInstance = reading;
        // Each row is either a reading instance or a client instance, never both.
        run().ClientInstance = !reading;
        FrmMain w(m_host);
        openEverything(w);
        w.refreshStatus();
        for (const MenuDef &menu : mainMenuTree()) {
            for (const MenuItemDef &item : menu.items) {
                QAction *action = w.menuAction(item.name);
                QVERIFY2(action, qPrintable(item.name));
                // A hidden action always reports itself disabled.
                if (item.separator || !action->isVisible())
                    continue;
                // Items under any other rule are expected enabled in every row, since
                // openEverything gave them handlers.
                bool expected = true;
                if (menuRightsRule(item.name) == RightsRule::FullRights)
                    expected = fullItems;
                else if (menuRightsRule(item.name) == RightsRule::FullRightsOnReadingInstance)
                    expected = readingItems;
                QVERIFY2(action->isEnabled() == expected, qPrintable(item.name));
            }
        }
    }

    void rightsAreReappliedWhenTheLevelChanges()
    {
        m_operator->setRights(2);
        FrmMain w(m_host);
        openEverything(w);
        w.refreshStatus();
        QVERIFY(w.menuAction(QStringLiteral("mnuSetup"))->isEnabled());
        // Rights are read again at each refresh, not only at construction, so dropping from 2 to 1
        // takes mnuSetup and mnupassword away on the next refresh.
        m_operator->setRights(1);
        m_operator->setName(QStringLiteral("Supervisor"));
        w.refreshStatus();
        QVERIFY(!w.menuAction(QStringLiteral("mnuSetup"))->isEnabled());
        QVERIFY(!w.menuAction(QStringLiteral("mnupassword"))->isEnabled());
    }

    void hotelModeOffAndFullRights()
    {
        m_operator->setRights(2);
        FrmMain w(m_host);
        openEverything(w);
        w.applyHotelMode(false);
        // Turning hotel mode off disables mnugovornice and hides MnuLokalSoba at once, before any
        // refresh.
        QVERIFY(!w.menuAction(QStringLiteral("mnugovornice"))->isEnabled());
        QVERIFY(!w.menuAction(QStringLiteral("MnuLokalSoba"))->isVisible());
        w.refreshStatus();
        // The first refresh gives full rights their cabin settings back.
        QVERIFY(w.menuAction(QStringLiteral("mnugovornice"))->isEnabled());
        // Full rights do not bring back mnustanje or mnuracun while hotel mode is off.
        QVERIFY(!w.menuAction(QStringLiteral("mnustanje"))->isEnabled());
        QVERIFY(!w.menuAction(QStringLiteral("mnuracun"))->isEnabled());
    }

    void menuNamesAndUnbuiltWindows()
    {
        // No openEverything here, so items without a handler show their default state.
        m_operator->setRights(2);
        FrmMain w(m_host);
        w.refreshStatus();
        for (const MenuDef &menu : mainMenuTree()) {
            QObject *top = menu.command ? static_cast<QObject *>(w.findChild<QAction *>(menu.name))
                                        : static_cast<QObject *>(w.findChild<QMenu *>(menu.name));
            QVERIFY2(top, qPrintable(menu.name));
            for (const MenuItemDef &item : menu.items) {
                auto *action = w.findChild<QAction *>(item.name);
                QVERIFY2(action, qPrintable(item.name));
                // Separators and items with an empty caption in the tree are not checked for text.
                if (!item.separator && !item.caption.isEmpty())
                    QCOMPARE(action->text(), item.caption);
            }
        }
        QVERIFY(w.findChild<QAction *>(QStringLiteral("mnuExit"))->isEnabled());
        QVERIFY(w.findChild<QAction *>(QStringLiteral("mnuabout"))->isEnabled());
        QVERIFY(!w.findChild<QAction *>(QStringLiteral("MnuIzvestaj"))->isEnabled());
        QVERIFY(w.findChild<QAction *>(QStringLiteral("MnuIzvestaj"))->isVisible());
        QVERIFY(!w.findChild<QAction *>(QStringLiteral("mnusorce"))->isEnabled());
        // mm and mmnuExit start hidden; mmnuExit is the tray Exit.
        QVERIFY(!w.findChild<QAction *>(QStringLiteral("mm"))->isVisible());
        QVERIFY(!w.findChild<QAction *>(QStringLiteral("mmnuExit"))->isVisible());
        QCOMPARE(w.findChild<QAction *>(QStringLiteral("mnuDolazni"))->text(),
                 QStringLiteral("Izvestaj Dolaznih Poziva"));

        bool opened = false;
        // Setting a handler enables MnuIzvestaj at once, with no refresh.
        w.actions().setHandler(QStringLiteral("MnuIzvestaj"), [&opened] { opened = true; });
        QAction *report = w.findChild<QAction *>(QStringLiteral("MnuIzvestaj"));
        QVERIFY(report->isEnabled());
        report->trigger();
        QVERIFY(opened);
    }

    // One action per menu item, registered once: the menu bar and the
    // notification-area menu hold the registry's action.
    void eachCommandIsOneAction()
    {
        FrmMain w(m_host);
        DeskActions &actions = w.actions();
        for (const MenuDef &menu : mainMenuTree()) {
            if (menu.command) {
                QVERIFY2(w.menuBar()->actions().contains(actions.action(menu.name)), qPrintable(menu.name));
                continue;
            }
            const QMenu *drop = w.findChild<QMenu *>(menu.name);
            QVERIFY2(drop, qPrintable(menu.name));
            for (const MenuItemDef &item : menu.items) {
                QAction *action = actions.action(item.name);
                QVERIFY2(action && drop->actions().contains(action), qPrintable(item.name));
                // Exactly one QAction carries each item name, so the menu bar and the registry
                // never hold copies.
                QCOMPARE(w.findChildren<QAction *>(item.name).size(), 1);
                QCOMPARE(w.menuAction(item.name), action);
            }
        }
        // The tray icon pops up the report menu: its Exit is the same action.
        QVERIFY(w.izvestajMenu()->actions().contains(actions.action(TrayMenuExit)));
        QAction *report = actions.action(QStringLiteral("MnuIzvestaj"));
        const QString caption = report->text();
        // Adding an existing name returns the registered action and keeps its caption; the second
        // caption is ignored.
        QCOMPARE(actions.add(QStringLiteral("MnuIzvestaj"), QStringLiteral("Drugi")), report);
        QCOMPARE(report->text(), caption);
    }

    // An action is enabled only when it has a handler, is allowed and is not blocked; each row
    // removes one condition.
    void actionFollowsHandlerRightsAndMode_data()
    {
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no handler yet") << false << true << false << false;
        QTest::newRow("handler") << true << true << false << true;
        QTest::newRow("rights take it away") << true << false << false << false;
        QTest::newRow("a mode blocks it") << true << true << true << false;
        QTest::newRow("blocked and not allowed") << true << false << true << false;
    }

    void actionFollowsHandlerRightsAndMode()
    {
        QFETCH(bool, handler);
        QFETCH(bool, allowed);
        QFETCH(bool, blocked);
        QFETCH(bool, enabled);
        FrmMain w(m_host);
        DeskActions &actions = w.actions();
        const QString id = QStringLiteral("MnuExport");
        int runs = 0;
        if (handler)
            actions.setHandler(id, [&runs] { ++runs; });
        actions.setAllowed(id, allowed);
        actions.setBlocked({id}, blocked);
        QCOMPARE(actions.action(id)->isEnabled(), enabled);
        actions.action(id)->trigger();
        // Triggering a disabled QAction does nothing, so the handler runs only when the action is
        // enabled.
        QCOMPARE(runs, enabled ? 1 : 0);
        // The hidden gestures run a command whatever its menu state.
        QCOMPARE(actions.run(id), handler);
        // run() calls any handler whatever the menu state and returns whether one existed. With a
        // blocked handler: 0 runs after trigger, 1 after run.
        QCOMPARE(runs, enabled ? 2 : handler ? 1 : 0);

        // Unblocked and allowed again, it follows its handler; an emptied
        // handler takes it away.
        actions.setBlocked({id}, false);
        actions.setAllowed(id, true);
        QCOMPARE(actions.action(id)->isEnabled(), handler);
        // An empty handler counts as none: the action is disabled and run() returns false.
        actions.setHandler(id, {});
        QVERIFY(!actions.action(id)->isEnabled());
        QVERIFY(!actions.run(id));
    }

    void interfaceTextsReplaceMenuCaptions()
    {
        KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
        QVERIFY(texts.SetIniValue(QStringLiteral("Main"), QStringLiteral("Item1"), QStringLiteral("House exchange")));
        QVERIFY(texts.SetIniValue(QStringLiteral("Main"), QStringLiteral("Item5"), QStringLiteral("Quit")));
        QVERIFY(texts.SetIniValue(QStringLiteral("Main"), QStringLiteral("ItemExport"), QStringLiteral("&Export...")));
        // With texts available, the window reads its captions from language.ini at construction,
        // so the file is written first.
        run().TextsAvailable = true;
        FrmMain w(m_host);
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("MnuKucnaCentrala"))->title(), QStringLiteral("House exchange"));
        QCOMPARE(w.menuAction(QStringLiteral("mnuExit"))->text(), QStringLiteral("Quit"));
        // A key the file lacks is applied as read: empty.
        QCOMPARE(w.menuAction(QStringLiteral("mnuSetup"))->text(), QString());
        // The export and the internal-call report read keys of their own.
        QCOMPARE(w.menuAction(QStringLiteral("MnuExport"))->text(), QStringLiteral("&Export..."));
        QCOMPARE(w.menuAction(QStringLiteral("MnuInternalCalls"))->text(), QString());
        // The site is shared, so the file is removed to keep later windows from reading these
        // captions.
        QFile::remove(texts.AppIniFileName());
    }

    void trayRestoreKeepsHousekeepingRunning()
    {
        FrmMain w(m_host);
        int kept = 0;
        m_host.keeper = [&kept] { ++kept; };
        // A left double-click restores the window and calls the keeper exactly once.
        w.handleTrayMessage(TrayMessage::LeftDoubleClick);
        QCOMPARE(kept, 1);
        QVERIFY(w.isVisible());
    }

    void layoutMenuOpensOneParametriDialog()
    {
        m_operator->setRights(2);
        run().ReadingInstance = true;
        FrmMain w(m_host);
        w.refreshStatus();
        QAction *options = w.menuAction(QStringLiteral("mnuoptions"));
        QVERIFY(options->isEnabled());
        // Triggering twice still leaves a single FrmParametri child; parametriClosed fires once
        // when it is rejected.
        options->trigger();
        options->trigger();
        const auto dialogs = w.findChildren<FrmParametri *>();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(dialogs.first()->isVisible());
        QSignalSpy closed(&w, &FrmMain::parametriClosed);
        dialogs.first()->reject();
        QCOMPARE(closed.size(), 1);
    }

    void logFileMenus()
    {
        // An empty Nepoznati.txt in the app folder is enough to show MnuNepoznati when the window
        // is built.
        QFile unknown(AppFolder::file(QStringLiteral("Nepoznati.txt")));
        QVERIFY(unknown.open(QIODevice::WriteOnly));
        unknown.close();
        FrmMain w(m_host);
        QVERIFY(w.menuAction(QStringLiteral("MnuNepoznati"))->isVisible());
        QVERIFY(!w.menuAction(QStringLiteral("MnuIgnorisani"))->isVisible());
        // Removed so later windows in the shared site do not show the menu.
        QFile::remove(unknown.fileName());
    }

    // Odd ticks show the banner padded after it, and even ticks show the input padded before it,
    // one blank per tick so far. Tick 1 gives "Rasmet doo Beograd ", tick 3 the banner plus three
    // blanks, tick 4 four leading blanks. The line is struck through while the port is closed or
    // the socket is down.
    void statusLine_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("struck");
        QTest::newRow("odd: banner") << false << false << 1 << "Rasmet doo Beograd " << false;
        QTest::newRow("even: closed port") << false << false << 2 << "  Com2 9600,n,8,1" << true;
        QTest::newRow("even: open port") << false << true << 4 << "    Com2 9600,n,8,1" << false;
        QTest::newRow("odd: banner after input") << false << false << 3 << "Rasmet doo Beograd   " << false;
        QTest::newRow("even: disconnected socket") << true << false << 2 << "  RemoteHost 10.0.0.5:3725" << true;
        QTest::newRow("even: connected socket") << true << true << 2 << "  RemoteHost 10.0.0.5:3725" << false;
    }

    void statusLine()
    {
        QFETCH(bool, network);
        QFETCH(bool, up);
        QFETCH(int, refreshes);
        QFETCH(QString, text);
        QFETCH(bool, struck);
        FrmMain w(m_host);
        // up drives both connected and portOpen, so one column covers the serial and the network
        // rows.
        m_host.input = [=] {
            InputDescription in;
            in.network = network;
            in.remoteHost = QStringLiteral("10.0.0.5");
            in.remotePort = 3725;
            in.connected = up;
            in.comPort = QStringLiteral("2");
            in.portSettings = QStringLiteral("9600,n,8,1");
            in.portOpen = up;
            return in;
        };
        for (int i = 0; i < refreshes; ++i)
            w.refreshStatus();
        QLabel *log = label(w, "LblLog");
        QVERIFY(log);
        QCOMPARE(log->text(), text);
        QCOMPARE(log->font().strikeOut(), struck);
    }

    void lastRecordIsHeldWithColourAndStrike()
    {
        FrmMain w(m_host);
        w.showRecord(QStringLiteral("12/05 10:01 201 01 0641234567 00:01'20"));
        w.setRecordColour(StatusColour::DarkRed);
        w.setRecordStruckThrough(true);
        w.setRecordCount(7);
        // holdStatus keeps the record, its colour, its strike and the count tooltip for HoldTicks
        // refreshes. The next tick is number HoldTicks+1 and shows the input with that many
        // blanks; the one after shows the banner unstruck.
        w.holdStatus();
        QLabel *log = label(w, "LblLog");
        for (int i = 0; i < StatusLine::HoldTicks; ++i)
            w.refreshStatus();
        QCOMPARE(log->text(), QStringLiteral("12/05 10:01 201 01 0641234567 00:01'20"));
        QVERIFY(log->font().strikeOut());
        QCOMPARE(log->palette().color(QPalette::WindowText), QColor(192, 0, 0));
        QCOMPARE(log->toolTip(), QStringLiteral("7"));
        w.refreshStatus();
        QCOMPARE(log->text(), QString(StatusLine::HoldTicks + 1, u' ') + QStringLiteral("Com2 9600,n,8,1"));
        w.refreshStatus();
        QVERIFY(log->text().startsWith(QStringLiteral("Rasmet doo Beograd")));
        QVERIFY(!log->font().strikeOut());
    }

    void noticeBlinks()
    {
        FrmMain w(m_host);
        w.setNotice(QStringLiteral("Nema cene za broj 0991234"));
        QLabel *notice = label(w, "LblObavestenje");
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("Nema cene za broj 0991234"));
        // Each refresh flips the notice's visibility, so two refreshes bring it back to where it
        // started.
        const bool hidden = notice->isHidden();
        w.refreshStatus();
        QCOMPARE(notice->isHidden(), !hidden);
        w.refreshStatus();
        QCOMPARE(notice->isHidden(), hidden);
        w.clearNotice();
        QVERIFY(notice->text().isEmpty());
    }

    void exitCommands_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("questions");
        const QStringList asked{QStringLiteral("Da li zaista želite ugasiti aplikaciju")};
        // Confirmation off means no question is asked and the command closes at once.
        QTest::newRow("no confirmation closes at once") << false << false << "mnuExit" << QStringList();
        QTest::newRow("No keeps running") << true << false << "mnuExit" << asked;
        QTest::newRow("Yes shuts down") << true << true << "mnuExit" << asked;
        QTest::newRow("tray Exit, Yes") << true << true << "mmnuExit" << asked;
    }

    void exitCommands()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, answer);
        QFETCH(QString, item);
        QFETCH(QStringList, questions);
        // IzlazPotvrda=1 turns the question on. It is written before the window is built.
        if (confirm)
            settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("IzlazPotvrda"), QStringLiteral("1"));
        FrmMain w(m_host);
        QStringList asked;
        int shutdowns = 0;
        m_host.answer = [&](const QString &q) {
            asked << q;
            return answer;
        };
        m_host.shutdown = [&shutdowns] { ++shutdowns; };
        w.show();
        // The tray Exit shows only while the window sits in the tray.
        w.menuAction(item)->setVisible(true);
        QVERIFY(w.menuAction(item)->isEnabled());
        w.menuAction(item)->trigger();
        QCOMPARE(asked, questions);
        // The window closes when confirmation is off or the answer is yes; it then hides and
        // shutdown runs once.
        const bool closed = !confirm || answer;
        QCOMPARE(shutdowns, closed ? 1 : 0);
        QCOMPARE(w.isVisible(), !closed);
        // Across every row shutdown runs exactly once in total: after a close this adds none, and
        // after "No" it adds the only one.
        w.closeWithoutQuestion();
        QCOMPARE(shutdowns, 1);
    }

    void pipelineState_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("struck");
        QTest::addColumn<QColor>("expected");
        // Blue maps to (0,0,255), DarkRed to (192,0,0) and DarkGreen to (0,64,0).
        QTest::newRow("incoming, not booked") << int(LogColour::Blue) << true << QColor(0, 0, 255);
        QTest::newRow("incoming without number") << int(LogColour::DarkRed) << false << QColor(192, 0, 0);
        QTest::newRow("internal") << int(LogColour::DarkGreen) << false << QColor(0, 64, 0);
    }

    void pipelineState()
    {
        QFETCH(int, colour);
        QFETCH(bool, struck);
        QFETCH(QColor, expected);
        FrmMain w(m_host);
        LblLogState state;
        state.text = QStringLiteral("<I> 201 0113334444 00:00'42");
        state.colour = LogColour(colour);
        state.struck = struck;
        state.toolTip = QStringLiteral("12");
        w.showLblLog(state);
        QLabel *log = label(w, "LblLog");
        QCOMPARE(log->text(), state.text);
        QCOMPARE(log->font().strikeOut(), struck);
        QCOMPARE(log->palette().color(QPalette::WindowText), expected);
        QCOMPARE(log->toolTip(), QStringLiteral("12"));
        // An outgoing call goes back to the window-text colour.
        state.colour = LogColour::WindowText;
        w.showLblLog(state);
        QCOMPARE(log->palette().color(QPalette::WindowText), w.palette().color(QPalette::WindowText));
    }

    void closeButtonAsksWhenConfirmationIsOn()
    {
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("IzlazPotvrda"), QStringLiteral("1"));
        // The question asked is the IzlazPotvrdaTekst text, not the default question.
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("IzlazPotvrdaTekst"),
                               QStringLiteral("Zatvoriti?"));
        FrmMain w(m_host);
        QStringList questions;
        int shutdowns = 0;
        m_host.answer = [&](const QString &q) {
            questions << q;
            return false;
        };
        m_host.shutdown = [&shutdowns] { ++shutdowns; };
        w.show();
        // close() returns false because the close is refused while the question is pending;
        // QTRY_COMPARE lets the question arrive after close() returns.
        QVERIFY(!w.close());
        QTRY_COMPARE(questions, QStringList{QStringLiteral("Zatvoriti?")});
        QCOMPARE(shutdowns, 0);
        w.closeWithoutQuestion();
        QCOMPARE(shutdowns, 1);
    }

    void trayClicks()
    {
        FrmMain w(m_host);
        w.show();
        w.showMinimized();
        // A left button release restores a minimized window and leaves the tray Exit hidden.
        w.handleTrayMessage(TrayMessage::LeftButtonUp);
        QVERIFY(!w.isMinimized());
        QVERIFY(!w.menuAction(QStringLiteral("mmnuExit"))->isVisible());
    }

    void hiddenGestures()
    {
        // datum1 is set first so the test can see the Shift+right-press gesture remove it, which
        // reads back as the default "@".
        settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("datum1"), QStringLiteral("1"));
        FrmMain w(m_host);
        QList<bool> unset;
        int analyses = 0;
        m_host.layoutUnset = [&unset](bool on) { unset << on; };
        w.actions().setHandler(QStringLiteral("MnuTest"), [&analyses] { ++analyses; });
        w.show();
        QLabel *picture = label(w, "Image2");
        QLabel *flag = label(w, "ImageParametri");
        QVERIFY(picture && flag);

        QTest::mousePress(picture, Qt::RightButton, Qt::ShiftModifier);
        QCOMPARE(unset, QList<bool>{true});
        QVERIFY(flag->isVisibleTo(&w));
        QCOMPARE(settings().GetIniValue(QStringLiteral("Centrala"), QStringLiteral("datum1"), QStringLiteral("@")),
                 QStringLiteral("@"));

        // Ctrl+Alt with the right button runs MnuTest through its handler once.
        QTest::mousePress(picture, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(analyses, 1);

        // A left press on the central area clears the unset flag with false and hides
        // ImageParametri again.
        QTest::mousePress(w.centralWidget(), Qt::LeftButton);
        QCOMPARE(unset, (QList<bool>{true, false}));
        QVERIFY(!flag->isVisibleTo(&w));
    }

    void windowIsResizableAndCabinsTakeRoomOnlyWhenShown()
    {
        FrmMain w(m_host);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // An office without cabins: the rows, no empty area below them.
        QCOMPARE(w.height(), qMin(int(FrmMain::HeightWithoutCabins), w.sizeHint().height()));
        QVERIFY(w.minimumHeight() < 200);
        QVERIFY(w.maximumHeight() > 1000);
        w.resize(w.width(), 120);
        QVERIFY(w.height() < 200);
        w.resize(w.width(), 700);
        // QTRY_COMPARE waits because the resize may settle only after pending events.
        QTRY_COMPARE(w.height(), 700);

        // Without cabins the grown window keeps the status line at the
        // bottom at its own height; no empty cabin area fills it.
        QWidget *cabins = w.findChild<QWidget *>(QStringLiteral("FrameKabine"));
        QLabel *log = label(w, "LblLog");
        QVERIFY(cabins->isHidden());
        // The status line's bottom stays within 30 px of the central widget's bottom.
        QTRY_VERIFY(log->geometry().bottom() > w.centralWidget()->height() - 30);
        QVERIFY(log->height() < 2 * log->sizeHint().height());

        w.setCabinsShown(true);
        QVERIFY(!cabins->isHidden());
        // Showing the cabins sets the height to HeightWithCabins, and the cabin area then outgrows
        // the status line.
        QTRY_COMPARE(w.height(), FrmMain::HeightWithCabins);
        QTRY_VERIFY(cabins->height() > log->height());
        w.resize(w.width(), 150);
        QVERIFY(w.height() < 200);
    }

    void outsideTextIsShownVerbatim()
    {
        FrmMain w(m_host);
        const QString marked = QStringLiteral("<I>  123    0113334444");
        LblLogState state;
        state.text = marked;
        w.showLblLog(state);
        w.setNotice(marked);
        w.show();
        for (const char *name : {"LblLog", "LblObavestenje"}) {
            QLabel *l = label(w, name);
            QCOMPARE(l->text(), marked);
            QVERIFY2(showsVerbatim(l), name);
        }
        // One column per character: narrow and wide letters take the same room.
        const QFontMetrics columns(label(w, "LblLog")->font());
        QCOMPARE(columns.horizontalAdvance(QStringLiteral("iiiii")),
                 columns.horizontalAdvance(QStringLiteral("WWWWW")));
    }

    void noticesArriveOnce()
    {
        Bound b(m_home.site());
        QSignalSpy shown(&b.w, &FrmMain::noticeShown);
        // Each of the three sources forwards its notice exactly once, in emission order, and the
        // label keeps the last one.
        emit b.app.pipeline()->notice(QStringLiteral("pipeline"));
        emit b.net.events().notice(QStringLiteral("events"));
        emit b.net.housekeeping().notice(QStringLiteral("housekeeping"));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).first().toString(), QStringLiteral("pipeline"));
        QCOMPARE(shown.at(1).first().toString(), QStringLiteral("events"));
        QCOMPARE(shown.at(2).first().toString(), QStringLiteral("housekeeping"));
        QCOMPARE(label(b.w, "LblObavestenje")->text(), QStringLiteral("housekeeping"));
    }

    void unknownNumbersMenuAndLogo()
    {
        Bound b(m_home.site());
        QAction *unknown = b.w.menuAction(QStringLiteral("MnuNepoznati"));
        QVERIFY(!unknown->isVisible());
        // The pipeline and the network events show MnuNepoznati, and housekeeping hides it again.
        emit b.app.pipeline()->unknownNumbersAvailable();
        QVERIFY(unknown->isVisible());
        emit b.net.housekeeping().unknownNumbersMenuHidden();
        QVERIFY(!unknown->isVisible());
        emit b.net.events().unknownNumbersAvailable();
        QVERIFY(unknown->isVisible());

        const QString logo = AppFolder::file(QStringLiteral("PhoneGirl3.png"));
        QPixmap picture(40, 30);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(logo));
        // logoChanged loads the picture at the given path into Image2 at its own size, here 40x30.
        emit b.net.housekeeping().logoChanged(logo);
        QCOMPARE(label(b.w, "Image2")->pixmap().size(), QSize(40, 30));
        QFile::remove(logo);
    }

    void statusLineDescribesTheBoundInput()
    {
        Bound b(m_home.site());
        b.app.context().ReadingInstance = true;

        // Serial input, port closed: struck through.
        b.app.setSerialInput(true);
        QCOMPARE(inputLine(b.w), QStringLiteral("  Com2 9600,n,8,1"));
        QVERIFY(label(b.w, "LblLog")->font().strikeOut());

        // Network input: the socket, struck through until it connects and
        // again once the exchange closes it.
        QTcpServer exchange;
        QVERIFY(exchange.listen(QHostAddress::LocalHost));
        // The address and port are written before switching to network input, so the session
        // targets the local server.
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("HostAddress"), QStringLiteral("127.0.0.1"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("TCPPort"),
                               QString::number(exchange.serverPort()));
        b.app.setSerialInput(false);
        const QString remote = QStringLiteral("RemoteHost 127.0.0.1:%1").arg(exchange.serverPort());
        QVERIFY(inputLine(b.w).contains(QStringLiteral("RemoteHost ")));
        QVERIFY(label(b.w, "LblLog")->font().strikeOut());

        b.net.session().open();
        QTRY_VERIFY(exchange.hasPendingConnections());
        QTcpSocket *peer = exchange.nextPendingConnection();
        QTRY_VERIFY(b.net.session().isConnected());
        QString line = inputLine(b.w);
        QCOMPARE(line.trimmed(), remote);
        // Successive inputLine calls keep counting ticks, so the padding grows; hence the trimmed
        // compares and the check for only two leading blanks.
        QVERIFY(line.startsWith(QStringLiteral("  ")));
        QVERIFY(!label(b.w, "LblLog")->font().strikeOut());

        // The exchange goes away: the session tries again and again, struck
        // through meanwhile.
        exchange.close();
        peer->close();
        QTRY_VERIFY(!b.net.session().isConnected());
        QCOMPARE(inputLine(b.w).trimmed(), remote);
        QVERIFY(label(b.w, "LblLog")->font().strikeOut());
        // The session is closed before the test ends so that it stops retrying.
        b.net.session().close();
    }

    void layoutDialogOpensOnTheNextRecordAfterTheGesture()
    {
        Bound b(m_home.site());
        const QString path = AppFolder::file(QStringLiteral("layout-gesture.mdb"));
        // Any file left in the shared site by an earlier run is removed before the database is
        // created.
        QFile::remove(path);
        QVERIFY(db::createDatabase(path, QStringLiteral("k")));
        QCOMPARE(b.app.database().open(path, QStringLiteral("k")), db::OpenError::None);
        settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("datum1"), QStringLiteral("1"));
        // The terminator matches the one feed appends, so each feed is one complete record.
        b.app.context().RecordTerminator = QStringLiteral("\r\n");
        b.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.w));
        const auto feed = [&b](const QString &record) {
            // The record is appended to the input buffer and processed synchronously by
            // ObradaRazgovora.
            b.app.received().append(record + QStringLiteral("\r\n"));
            b.app.pipeline()->ObradaRazgovora();
        };

        // A record without the gesture is read as a record.
        feed(QStringLiteral("01/05/24 10:01AM  201 01 0113334444"));
        QVERIFY(b.w.findChildren<FrmParametri *>().isEmpty());

        QTest::mousePress(label(b.w, "Image2"), Qt::RightButton, Qt::ShiftModifier);
        QVERIFY(b.app.layoutState().flags().LayoutUnset);
        QVERIFY(label(b.w, "ImageParametri")->isVisibleTo(&b.w));
        const QString sample = QStringLiteral("01/05/24 10:02AM  202 01 <I>  0113335555");
        // With the unset flag on, the next record becomes the sample: it is stored as SampleLine
        // and shown in the dialog's Label1.
        feed(sample);
        const auto dialogs = b.w.findChildren<FrmParametri *>();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(dialogs.first()->isVisible());
        QCOMPARE(b.app.layoutState().flags().SampleLine, sample);
        QCOMPARE(dialogs.first()->findChild<QLabel *>(QStringLiteral("Label1"))->text(), sample);

        // Saving the layout hides the picture again.
        QTest::mouseClick(dialogs.first()->findChild<QPushButton *>(QStringLiteral("CmdOk")), Qt::LeftButton);
        QVERIFY(!b.app.layoutState().flags().LayoutUnset);
        QVERIFY(!label(b.w, "ImageParametri")->isVisibleTo(&b.w));
        // The buffer and the database are cleared so nothing remains for the Bound's teardown.
        b.app.received().clear();
        b.app.database().close();
    }
};

QTEST_MAIN(FrmMainTest)
#include "frmmain_test.moc"
