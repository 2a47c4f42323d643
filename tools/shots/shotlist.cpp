/*
 * Builds the ordered list of pictures of the program's windows. Each entry is a lambda that
 * constructs one window from a ShotContext the way the running program would: from the
 * application's main connection, the configured database path and password, the site, or the
 * operator session. Most windows get the main window as their parent. The frames taken from the
 * main window get no parent and so stand alone. One builder changes the shared layout flags and
 * must restore them before it returns, because all later builders read the same application state.
 */
#include "shotlist.h"

#include "core/app/application.h"
#include "core/db/calldatabase.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/site.h"
#include "core/records/recordlayout.h"
#include "core/tariff/pricelisttable.h"
#include "core/tariff/tariffzones.h"
#include "gui/alarms/frmalarmi.h"
#include "gui/alarms/frmalarmpravila.h"
#include "gui/desk/framebrisanjepodataka.h"
#include "gui/desk/frameoperater.h"
#include "gui/desk/framepassword.h"
#include "gui/desk/frmaccountcode.h"
#include "gui/desk/frmgovornice.h"
#include "gui/desk/frmlogin.h"
#include "gui/desk/frmlokalsoba.h"
#include "gui/desk/frmnenaplaceno.h"
#include "gui/desk/frmsmena.h"
#include "gui/desk/frmstanje.h"
#include "gui/desk/roomcommands.h"
#include "gui/foundation/dataport.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/frmnovabaza.h"
#include "gui/foundation/frmsetup.h"
#include "gui/foundation/splash.h"
#include "gui/records/frmparametri.h"
#include "gui/reports/choicepicker.h"
#include "gui/reports/formgrafikon.h"
#include "gui/reports/frmexport.h"
#include "gui/reports/frmizvestaj.h"
#include "gui/reports/frmizvestajdolazni.h"
#include "gui/reports/frmizvestajgrupni.h"
#include "gui/reports/frmizvestajzbirni.h"
#include "gui/reports/listreports.h"
#include "gui/reports/listreportwindow.h"
#include "gui/reports/logfilewindow.h"
#include "gui/reports/occupancywindow.h"
#include "gui/tariff/frmcenovnikgateway.h"
#include "gui/tariff/frmkalendar.h"
#include "gui/tariff/frmlinije.h"
#include "gui/tariff/frmretroaktivno.h"
#include "gui/tariff/frmsaobracaj.h"
#include "gui/tariff/frmtarifnezone.h"
#include "gui/tariff/frmtest.h"
#include "gui/tariff/frmupdate.h"
#include "gui/tariff/pricelistpreview.h"
#include "gui/tariff/repricingcommands.h"

#include <QDate>
#include <QFileInfo>
#include <QMessageBox>

namespace velmora {

namespace {

// Builds the parameters dialog against the sample record. It writes into the application's shared
// layout flags, so the steps below must stay in this order.
QWidget *parametri(ShotContext &c)
{
    // The dialog as a never-saved layout opens it: on a record of the feed.
    LayoutFlags &flags = c.app.layoutState().flags();
    // The sample line must be in the flags before the constructor and PretpostaviParametre run,
    // because both read the layout state passed in by reference.
    flags.SampleLine = c.sampleRecord;
    auto *dialog = new FrmParametri(c.app.mainConnection(), c.app.layoutState(), &c.mainWindow);
    // Called here, while SampleLine still holds the sample, so the dialog is filled from that
    // record before it is pictured.
    dialog->PretpostaviParametre();
    // Cleared at once, so the shared flags hold no sample line for the windows built after this
    // one or for the rest of the run.
    flags.SampleLine.clear();
    return dialog;
}

} // namespace

// Returns a fresh vector on each call. The position of an entry in the braced list is its place in
// the picture order.
std::vector<Shot> shotList()
{
    // Each braced entry initialises Shot::build. The third entry returns the existing main window
    // rather than constructing one, so it is the only builder that creates nothing.
    return {
        {[](ShotContext &) -> QWidget * { return new FrmSplash(false); }},
        {[](ShotContext &c) -> QWidget * { return new FrmGovornice(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return &c.mainWindow; }},
        {parametri},
        {[](ShotContext &c) -> QWidget * {
            // The about box comes from a static factory on FrmMain and takes the organisation name
            // from the application context.
            return FrmMain::createAboutBox(c.app.context().OrganisationName, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // FrmNovaBaza is given the configured database path, so it opens on the database the
            // demo already uses.
            return new FrmNovaBaza(db::CallDatabase::configuredPath(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // As the instance that reads the exchange shows it: with "Izlaz".
            return new FrmLogin(*c.app.mainConnection(), c.app.operatorSession(), &c.mainWindow,
                                FrmLogin::OnFailure::StartOver);
        }},
        {[](ShotContext &c) -> QWidget * {
            // The path is read once and used twice: as the database file, and through
            // QFileInfo::absolutePath as the folder that holds it.
            const QString path = db::CallDatabase::configuredPath();
            return new FrmIzvestaj(c.app.site(), path, db::CallDatabase::configuredPassword(),
                                   QFileInfo(path).absolutePath(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // Same pattern as the report above: one path read, then the file and its containing
            // folder, plus the configured password.
            const QString path = db::CallDatabase::configuredPath();
            return new FrmSmena(c.app.site(), path, db::CallDatabase::configuredPassword(),
                                QFileInfo(path).absolutePath(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * { return new FrmLokalSoba(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            // The frame as it stands in the main window, pictured on its own.
            return new FrameStampaRacuna(*c.app.mainConnection(), roomBillOptions(c.app));
        }},
        // The operator and password frames of the main window, on their own.
        {[](ShotContext &c) -> QWidget * {
            // No parent is passed, so this frame becomes a top-level widget of its own instead of
            // being embedded in the main window.
            return new FrameOperater(*c.app.mainConnection(), c.app.operatorSession());
        }},
        {[](ShotContext &c) -> QWidget * {
            // Built like the operator frame: parentless, sharing the same connection and operator
            // session.
            return new FramePassword(*c.app.mainConnection(), c.app.operatorSession());
        }},
        {[](ShotContext &c) -> QWidget * {
            // roomBillOptions(c.app) is the same options value the room bill frame above receives.
            auto *window = new FrmStanje(*c.app.mainConnection(), roomBillOptions(c.app), &c.mainWindow);
            // showRoom runs with an empty string before the window is returned, so the picture
            // shows the state that call leaves.
            window->showRoom(QString());
            return window;
        }},
        {[](ShotContext &c) -> QWidget * {
            // Same path, password and folder arguments as the other report windows built from the
            // configured database.
            const QString path = db::CallDatabase::configuredPath();
            return new FrmNenaplaceno(c.app.site(), path, db::CallDatabase::configuredPassword(),
                                      QFileInfo(path).absolutePath(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmIzvestajDolazni(c.app.site(), db::CallDatabase::configuredPath(),
                                          db::CallDatabase::configuredPassword(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // Built through a make function rather than new, with the same site, path and password
            // arguments as the report windows.
            return makeFrmInterni(c.app.site(), db::CallDatabase::configuredPath(),
                                  db::CallDatabase::configuredPassword(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return makeFrmMassages(c.app.site(), db::CallDatabase::configuredPath(),
                                   db::CallDatabase::configuredPassword(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * { return makeFrmNepoznati(c.app.site(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return new FrmAlarmi(c.app, &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return new FrmAlarmPravila(c.app, &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return makeFrmIgnorisani(c.app.site(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmExport(c.app.site(), db::CallDatabase::configuredPath(),
                                 db::CallDatabase::configuredPassword(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // This builder and the next pass identical arguments to two different factory
            // functions.
            return makeFrmIntervalCOLine(c.app.site(), db::CallDatabase::configuredPath(),
                                         db::CallDatabase::configuredPassword(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return makeFrmIntervalBusy(c.app.site(), db::CallDatabase::configuredPath(),
                                       db::CallDatabase::configuredPassword(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmIzvestajZbirni(c.app.site(), db::CallDatabase::configuredPath(),
                                         db::CallDatabase::configuredPassword(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmIzvestajGrupni(c.app.site(), db::CallDatabase::configuredPath(),
                                         db::CallDatabase::configuredPassword(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // The argument is a brace-initialised aggregate: path, password, then two fixed
            // strings passed exactly as written.
            return makeFrmCOOdabir({db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                    QStringLiteral("ZbirniIzvestaj"),
                                    QStringLiteral("Odaberite Tel. Linije za prikaz")},
                                   &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return makeFrmEXTOdabir({db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                     QStringLiteral("LokaliKnjizenje"), QStringLiteral("Lokali za knjiženje")},
                                    &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * { return new FrmLinije(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            // Opens on today's date, so what this picture shows depends on the day the list is
            // run.
            return new FrmKalendar(*c.app.mainConnection(), QDate::currentDate(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // Also seeded with today's date, like the calendar above.
            return new FrmSaobracaj(*c.app.mainConnection(), QDate::currentDate(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * { return new FrmTarifneZone(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return new FrmUpdate(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return new FrmCenovnikGateWay(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            // What an import of a small price list would change in the demo's.
            db::Connection &conn = *c.app.mainConnection();
            // Collects the idTar of every tariff zone, to be passed below as the zone codes the
            // import may refer to.
            QStringList codes;
            for (const TariffZone &zone : TariffZones(conn).all())
                codes << zone.idTar;
            // The table is read twice below: once for its current rows, and once for the widths of
            // its prefix and name columns.
            PriceListTable table(conn);
            // The import text is a header line and four semicolon-separated rows. One start value
            // uses a decimal comma ("0,5"). The rows are read against the table's current rows, so
            // the preview shows differences, not a plain listing.
            const PriceListImport import = PriceListImport::read(
                QStringLiteral("Pozivni;Naziv;Zona;Start\n0033;Francuska;Z3;0\n0039;Italija;Z4;0,5\n"
                               "00381;Srbija;Z9;0\n0049;Nemačka;Z3;0\n"),
                table.allRows(), codes, table.prefixWidth(), table.nameWidth());
            // Only the parsed import reaches the preview; the price list table itself is left
            // unchanged here.
            return new PriceListPreview(import, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // Only the Application pointer is captured. The callback below therefore depends on
            // the application, not on the ShotContext reference passed to this lambda.
            Application *app = &c.app;
            // Pricing is computed by pipelinePricing each time the window calls the callback, not
            // once when the window is built.
            return new FrmRetroaktivno(
                *app->mainConnection(), [app] { return pipelinePricing(*app); }, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            Application *app = &c.app;
            // Same callback pattern as the retroactive window: pricing is built lazily from the
            // captured application.
            return new FrmTest(
                *app->mainConnection(), [app] { return pipelinePricing(*app); }, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // A line need as a busy month gives it.
            return new FormGrafikon({412, 305, 188, 74, 21, 3}, {41.1f, 30.4f, 18.7f, 7.4f, 2.1f, 0.3f},
                                    QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"), nullptr, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * { return new FrmAccountCode(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            // The frame as it stands in the main window, pictured on its own.
            auto *frame = new FrameBrisanjePodataka(*c.app.mainConnection());
            // open() runs before the frame is returned, so the picture is taken of the frame in
            // its opened state.
            frame->open();
            return frame;
        }},
        {[](ShotContext &c) -> QWidget * {
            // Only the serial link is set; every other field of DataPortLinks keeps its default
            // value.
            DataPortLinks links;
            links.serial = c.app.serialReader();
            return new DataPort(links, 2, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // Only the connection is filled in; the remaining SetupLinks fields are left at their
            // defaults.
            SetupLinks links;
            links.conn = c.app.mainConnection();
            return new FrmSetup(links, &c.mainWindow);
        }},
    };
}

} // namespace velmora
