// Entry routine: command line, locale values, settings file, run mode, one
// instance per application folder, then the splash and the main window, or
// the headless reading instance.
#include "core/acquisition/networksession.h"
#include "core/acquisition/seriallinereader.h"
#include "core/acquisition/timer1.h"
#include "core/alarms/alarmservice.h"
#include "core/app/application.h"
#include "core/app/commandline.h"
#include "core/app/copydatabase.h"
#include "core/app/demofolder.h"
#include "core/app/instancelock.h"
#include "core/app/networkinput.h"
#include "core/app/newdatabase.h"
#include "core/app/stopsignals.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/records/recordpipeline.h"
#include "gui/alarms/alarmcommands.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/frmnovabaza.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/foundation/mainwindowbinding.h"
#include "gui/foundation/splash.h"
#include "gui/reports/reportcommand.h"
#include "web/webservice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace velmora;

namespace {

// The sample tariff set: installed beside the program, or in the source tree
// of a development build.
QString sampleTariffFile(const Site &site)
{
    const QString name = QStringLiteral("tariffs/sample-tariffs.csv");
    const QStringList candidates = {
        site.executableFolder() + QStringLiteral("/../share/velmora/") + name,
        site.executableFolder() + QStringLiteral("/data/") + name,
        QStringLiteral(VELMORA_SOURCE_DATA_DIR "/") + name,
    };
    for (const QString &c : candidates) {
        if (QFileInfo::exists(c))
            return QDir::cleanPath(c);
    }
    return candidates.last();
}

void readEntryValues(const CommandLine &cl, RunContext &s)
{
    s.DecimalSeparator = QLocale().decimalPoint();
    s.ServiceMode = cl.serviceMode;
    s.ServiceSeconds = cl.serviceMode ? cl.serviceSeconds : CommandLine::DefaultServiceSeconds;
}

// Starts the application behind a new main window over `host`.  False when
// start-up ended the program; the window then stays closed.
bool startWindow(Application &app, NetworkInput &net, DeskHost &host, std::unique_ptr<FrmMain> &window)
{
    window = std::make_unique<FrmMain>(host);
    bindMainWindow(app, net, *window);
    bindAlarmNotices(app.alarmService(), *window);
    QObject::connect(&app, &Application::finished, qApp,
                     [](int code) { QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); }); });
    app.setMissingDatabaseHandler(
        [&window](const QString &path) { return FrmNovaBaza::ask(path, window.get()) != FrmNovaBaza::Choice::Quit; });
    if (app.startUp() != Application::StartResult::Running)
        return false;
    window->show();
    return true;
}

// The web view beside a running program, when the settings enable it: on
// its own thread, started once the program's start-up has run.
void startWebView(web::WebService &service, const Site &site)
{
    if (!keys::web::Enabled.on() || service.isRunning())
        return;
    QString error;
    web::WebConfig config = web::WebConfig::fromSettings(&error);
    if (!error.isEmpty())
        UpisiGresku(error);
    config.readingInstance = site.context().ReadingInstance;
    config.applicationFolder = site.folder();
    service.start(config);
}

void installWebView(Application &app, NetworkInput &net, web::WebService &service)
{
    auto &steps = app.steps();
    steps.startRecordTimer = [previous = steps.startRecordTimer, &service](Application &a) {
        if (previous)
            previous(a);
        startWebView(service, a.site());
    };
    QObject::connect(&net.session(), &NetworkSession::connectionStateChanged, &service,
                     &web::WebService::setLinkConnected);
}

// --serve: the web view alone, until SIGTERM or SIGINT.
int serveCommand(const Site &site, QTextStream &err)
{
    QString error;
    web::WebConfig config = web::WebConfig::fromSettings(&error);
    config.applicationFolder = site.folder();
    if (!error.isEmpty()) {
        err << error << "\n";
        return 2;
    }
    web::WebService service;
    error = service.start(config);
    if (!error.isEmpty()) {
        err << error << "\n";
        return 1;
    }
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopRequested, qApp, [] { QCoreApplication::exit(0); });
    const int rc = QCoreApplication::exec();
    service.stop();
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    // Whatever the program creates is for its owner only: the settings hold
    // the database key and the exchange password, the logs dialled numbers.
    umask(0077);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine cl = CommandLine::parse(args);
    const QString exeName = QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (cl.help) {
        out << CommandLine::helpText(exeName);
        return 0;
    }
    if (!cl.errors.isEmpty()) {
        err << cl.errors.join(u'\n') << "\n\n" << CommandLine::helpText(exeName);
        return 2;
    }

    const bool noWindow =
        cl.headless || cl.serve || cl.initDemo || cl.reportSummary || cl.newDatabase || !cl.copyDatabaseTo.isEmpty();
    const bool report = !cl.report.name.isEmpty();
    // Made once the application object exists (it names the program's
    // folder), and gone only after it: what the application logs while it
    // ends still finds the site.
    std::optional<Site> siteHolder;
    std::unique_ptr<QCoreApplication> qapp;
    if (report || cl.headless || cl.serve) {
        // A report (and a PDF of the web view) is painted, but shown
        // nowhere: no display is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qapp = std::make_unique<QGuiApplication>(argc, argv);
    } else if (noWindow) {
        qapp = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // Qt would end the process in its own words (and a core dump).
        const QString noDisplay = CommandLine::missingDisplay();
        if (!noDisplay.isEmpty()) {
            err << noDisplay;
            return 1;
        }
        qapp = std::make_unique<QApplication>(argc, argv);
        installInterfaceTexts();
    }
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    Site &site = siteHolder.emplace(QString::fromLocal8Bit(argv[0]), cl.home);

    if (!cl.language.isEmpty()) {
        QString error;
        QStringList notes;
        if (!chooseLanguage(cl.language, &error, &notes)) {
            err << error << "\n";
            return 2;
        }
        for (const QString &note : notes)
            out << note << "\n";
    } else {
        keepLanguageCurrent();
    }
    if (cl.initDemo)
        return initDemoFolder(site, sampleTariffFile(site), cl.demoFeed, 3000, out);
    if (cl.newDatabase)
        return newDatabaseCommand(site, out, err, cl.force);
    if (!cl.copyDatabaseTo.isEmpty())
        return copyDatabaseCommand(site, cl.copyDatabaseTo, out, err);
    if (report) {
        RunContext &run = site.editContext();
        run.ShowErrorBoxes = false;
        run.TextsAvailable = QFileInfo::exists(site.file(QStringLiteral("language.ini")));
        run.DecimalSeparator = QLocale().decimalPoint();
        return runReportCommand(site, cl.report, out, err);
    }
    if (cl.reportSummary)
        return printBookingSummary(out);
    if (cl.serve) {
        RunContext &run = site.editContext();
        run.ShowErrorBoxes = false;
        run.TextsAvailable = QFileInfo::exists(site.file(QStringLiteral("language.ini")));
        run.DecimalSeparator = QLocale().decimalPoint();
        return serveCommand(site, err);
    }

    InstanceLock lock(site);
    const bool locked = lock.tryLock();
    if (!locked && !lock.isLocked() && !QFileInfo(site.folder()).isWritable()) {
        err << "Cannot write in the application folder " << site.folder() << "\n";
        return 1;
    }
    Application app(site);
    readEntryValues(cl, app.context());
    NetworkInput networkInput(app);
    networkInput.install();
    app.alarmService().install(&networkInput.events(), &networkInput.session());
    web::WebService webService;
    installWebView(app, networkInput, webService);
    if (cl.headless) {
        // A second start ends silently.
        if (!locked)
            return 0;
        return runHeadless(app);
    }
    ApplicationDeskHost host(app, networkInput);
    std::unique_ptr<FrmMain> window;
    if (cl.serviceMode) {
        if (!locked)
            return 0;
        if (!startWindow(app, networkInput, host, window))
            return 1;
    } else {
        if (locked && keys::startup::Number.isMissing())
            keys::startup::Number.write(QStringLiteral("1"));
        auto *splash = new FrmSplash(!locked);
        QObject::connect(splash, &FrmSplash::done, qApp, [&app, &networkInput, &host, &window, locked, splash] {
            splash->deleteLater();
            if (!locked || !startWindow(app, networkInput, host, window))
                QCoreApplication::exit(locked ? 1 : 0);
        });
        splash->show();
    }
    const int rc = QCoreApplication::exec();
    webService.stop();
    app.shutDown(rc);
    window.reset();
    return rc;
}
