// Every window of the main menu opens from its item in the running program:
// a hotel installation with full rights over a real encrypted database, each
// item triggered in turn and the window (or frame) it brings up found by its
// name, then closed again.  Catches a command that is registered but opens
// nothing, opens the wrong window or fails on an empty database.
#include "tariffwindowfixture.h"

#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/foundation/operatorsession.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

using namespace velmora;

class MenuWindowsTest : public QObject, private test::TariffWindowFixture
{
    Q_OBJECT

    // A visible window or frame of that name, top-level or inside the main
    // window.
    static QWidget *shown(const QString &name, FrmMain &main)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        for (QWidget *w : main.findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(open()); }
    void cleanupTestCase() { close(); }

    void windowsOpenFromTheirMenuItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        const char *rows[][2] = {
            {"MnuIzvestaj", "FrmIzvestaj"},
            {"mnuDolazni", "FrmIzvestajDolazni"},
            {"MnuInternalCalls", "FrmInterni"},
            {"MnuIzvestajZbirni", "FrmIzvestajZbirni"},
            {"MnuIzvestajGrupni", "FrmIzvestajGrupni"},
            {"MnuBusy", "FrmIntervalBusy"},
            {"MnuStatistikaLinija", "FrmIntervalCOLine"},
            {"MnuExport", "FrmExport"},
            {"mnuSmena", "FrmSmena"},
            {"mnugovornice", "FrmGovornice"},
            {"MnuLokalSoba", "FrmLokalSoba"},
            {"mnustanje", "FrmStanje"},
            {"mnuduguju", "FrmNenaplaceno"},
            {"mnuracun", "FrameStampaRacuna"},
            {"mnudirektne", "FrmLinije"},
            {"MnuKalendar", "FrmKalendar"},
            {"MnuSaobracaj", "FrmSaobracaj"},
            {"MnuTarifne", "FrmTarifneZone"},
            {"MnuUpdate", "FrmUpdate"},
            {"MnuPriceGateWay", "FrmCenovnikGateWay"},
            {"MnuRetroAktivno", "FrmRetroaktivno"},
            {"MnuTest", "FrmTest"},
            {"mnuSetup", "FrmSetup"},
            {"mnusorce", "DataPort"},
            {"MnuAccount", "FrmAccountCode"},
            {"mnubrisanje", "FrameBrisanjePodataka"},
        };
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }

    void windowsOpenFromTheirMenuItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);

        Application app(m_home->site());
        NetworkInput net{app};
        ApplicationDeskHost host(app, net);
        FrmMain main(host);
        app.context().ShowErrorBoxes = false;
        bindMainWindow(app, net, main);
        QCOMPARE(app.database().open(m_db.path(), db::CallDatabase::DefaultPassword), db::OpenError::None);
        app.operatorSession().set(QStringLiteral("Ana"), 2);
        main.applyHotelMode(true);
        main.show();

        QAction *action = main.menuAction(item);
        QVERIFY2(action, qPrintable(item));
        QVERIFY2(action->isEnabled(), qPrintable(item + QStringLiteral(" is disabled")));

        // A window that opens as a modal dialog is found while it runs.
        QString modalName;
        QTimer::singleShot(0, this, [&modalName] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                modalName = modal->objectName();
                modal->reject();
            }
        });
        action->trigger();
        QWidget *opened = shown(window, main);
        QVERIFY2(opened || modalName == window,
                 qPrintable(QStringLiteral("%1 did not open %2 (modal: %3)").arg(item, window, modalName)));

        if (opened && opened->isWindow()) {
            // A second click brings the open window forward, never a second one.
            action->trigger();
            int visible = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                visible += w->objectName() == window && w->isVisible();
            QCOMPARE(visible, 1);
            opened = shown(window, main);
            QPointer<QWidget> guard = opened;
            opened->close();
            opened->deleteLater();
            QTRY_VERIFY(!guard);
        }
        app.database().close();
    }
};

QTEST_MAIN(MenuWindowsTest)
#include "menuwindows_test.moc"
