#include "shotlist.h"

#include "alarms/frmalarmi.h"
#include "alarms/frmalarmpravila.h"
#include "db/calldatabase.h"
#include "desk/application.h"
#include "desk/framebrisanjepodataka.h"
#include "desk/frameoperater.h"
#include "desk/framepassword.h"
#include "desk/frmaccountcode.h"
#include "desk/frmgovornice.h"
#include "desk/frmlogin.h"
#include "desk/frmlokalsoba.h"
#include "desk/frmnenaplaceno.h"
#include "desk/frmsmena.h"
#include "desk/frmstanje.h"
#include "desk/roomcommands.h"
#include "foundation/appfolder.h"
#include "foundation/dataport.h"
#include "foundation/frmmain.h"
#include "foundation/frmnovabaza.h"
#include "foundation/frmsetup.h"
#include "foundation/splash.h"
#include "records/frmparametri.h"
#include "records/recordlayout.h"
#include "reports/choicepicker.h"
#include "reports/formgrafikon.h"
#include "reports/frmexport.h"
#include "reports/frmizvestaj.h"
#include "reports/frmizvestajdolazni.h"
#include "reports/frmizvestajgrupni.h"
#include "reports/frmizvestajzbirni.h"
#include "reports/listreports.h"
#include "reports/listreportwindow.h"
#include "reports/logfilewindow.h"
#include "reports/occupancywindow.h"
#include "tariff/frmcenovnikgateway.h"
#include "tariff/frmkalendar.h"
#include "tariff/frmlinije.h"
#include "tariff/frmretroaktivno.h"
#include "tariff/frmsaobracaj.h"
#include "tariff/frmtarifnezone.h"
#include "tariff/frmtest.h"
#include "tariff/frmupdate.h"
#include "tariff/pricelistpreview.h"
#include "tariff/pricelisttable.h"
#include "tariff/repricingcommands.h"
#include "tariff/tariffzones.h"

#include <QDate>
#include <QFileInfo>
#include <QMessageBox>

namespace velmora {

namespace {

QWidget *parametri(ShotContext &c)
{
    // The dialog as a never-saved layout opens it: on a record of the feed.
    LayoutFlags &flags = c.app.layoutState().flags();
    flags.SampleLine = c.sampleRecord;
    auto *dialog = new FrmParametri(c.app.mainConnection(), c.app.layoutState(), &c.mainWindow);
    dialog->PretpostaviParametre();
    flags.SampleLine.clear();
    return dialog;
}

} // namespace

std::vector<Shot> shotList()
{
    return {
        {[](ShotContext &) -> QWidget * { return new FrmSplash(false); }},
        {[](ShotContext &c) -> QWidget * { return new FrmGovornice(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return &c.mainWindow; }},
        {parametri},
        {[](ShotContext &c) -> QWidget * { return FrmMain::createAboutBox(&c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmNovaBaza(db::CallDatabase::configuredPath(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            // As the instance that reads the exchange shows it: with "Izlaz".
            return new FrmLogin(*c.app.mainConnection(), c.app.operatorSession(), &c.mainWindow,
                                FrmLogin::OnFailure::StartOver);
        }},
        {[](ShotContext &c) -> QWidget * {
            const QString path = db::CallDatabase::configuredPath();
            return new FrmIzvestaj(path, db::CallDatabase::configuredPassword(), QFileInfo(path).absolutePath(),
                                   &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            const QString path = db::CallDatabase::configuredPath();
            return new FrmSmena(path, db::CallDatabase::configuredPassword(), QFileInfo(path).absolutePath(),
                                &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * { return new FrmLokalSoba(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            // The frame as it stands in the main window, pictured on its own.
            return new FrameStampaRacuna(*c.app.mainConnection(), roomBillOptions(c.app));
        }},
        // The operator and password frames of the main window, on their own.
        {[](ShotContext &c) -> QWidget * {
            return new FrameOperater(*c.app.mainConnection(), c.app.operatorSession());
        }},
        {[](ShotContext &c) -> QWidget * {
            return new FramePassword(*c.app.mainConnection(), c.app.operatorSession());
        }},
        {[](ShotContext &c) -> QWidget * {
            auto *window = new FrmStanje(*c.app.mainConnection(), roomBillOptions(c.app), &c.mainWindow);
            window->showRoom(QString());
            return window;
        }},
        {[](ShotContext &c) -> QWidget * {
            const QString path = db::CallDatabase::configuredPath();
            return new FrmNenaplaceno(path, db::CallDatabase::configuredPassword(), QFileInfo(path).absolutePath(),
                                      false, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmIzvestajDolazni(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                          &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return makeFrmInterni(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                  &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return makeFrmMassages(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                   &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * { return makeFrmNepoznati(&c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return new FrmAlarmi(c.app, &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return new FrmAlarmPravila(c.app, &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return makeFrmIgnorisani(&c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmExport(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                 &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return makeFrmIntervalCOLine(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                         &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return makeFrmIntervalBusy(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                       &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmIzvestajZbirni(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                         AppFolder::path(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmIzvestajGrupni(db::CallDatabase::configuredPath(), db::CallDatabase::configuredPassword(),
                                         AppFolder::path(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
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
            return new FrmKalendar(*c.app.mainConnection(), QDate::currentDate(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            return new FrmSaobracaj(*c.app.mainConnection(), QDate::currentDate(), &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * { return new FrmTarifneZone(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return new FrmUpdate(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * { return new FrmCenovnikGateWay(*c.app.mainConnection(), &c.mainWindow); }},
        {[](ShotContext &c) -> QWidget * {
            // What an import of a small price list would change in the demo's.
            db::Connection &conn = *c.app.mainConnection();
            QStringList codes;
            for (const TariffZone &zone : TariffZones(conn).all())
                codes << zone.idTar;
            PriceListTable table(conn);
            const PriceListImport import = PriceListImport::read(
                QStringLiteral("Pozivni;Naziv;Zona;Start\n0033;Francuska;Z3;0\n0039;Italija;Z4;0,5\n"
                               "00381;Srbija;Z9;0\n0049;Nemačka;Z3;0\n"),
                table.allRows(), codes, table.prefixWidth(), table.nameWidth());
            return new PriceListPreview(import, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            Application *app = &c.app;
            return new FrmRetroaktivno(
                *app->mainConnection(), [app] { return pipelinePricing(*app); }, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            Application *app = &c.app;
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
            frame->open();
            return frame;
        }},
        {[](ShotContext &c) -> QWidget * {
            DataPortLinks links;
            links.serial = c.app.serialReader();
            return new DataPort(links, 2, &c.mainWindow);
        }},
        {[](ShotContext &c) -> QWidget * {
            SetupLinks links;
            links.conn = c.app.mainConnection();
            return new FrmSetup(links, &c.mainWindow);
        }},
    };
}

} // namespace velmora
