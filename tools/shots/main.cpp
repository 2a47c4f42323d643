// velmora_shots --home DIR --out DIR: starts the program's instance over the
// application folder DIR (a prepared demo folder), builds every window of
// shotList() the way the program does, and writes a PNG of each, named by
// its objectName.  Meant for QT_QPA_PLATFORM=offscreen.
#include "shotlist.h"

#include "core/acquisition/testfeedgenerator.h"
#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/site.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/foundation/mainwindowbinding.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <set>

using namespace velmora;

namespace {

// Messages of the start-up go to the terminal: a modal box would stop the
// tool.
class PrintSink final : public ErrorSink
{
public:
    void showMessage(const QString &caption, const QString &text) override
    {
        QTextStream(stderr) << "message: " << caption << ": " << text << "\n";
    }
};

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// An incoming record as the demo feed writes it: its "<I>" marker and its
// blanks show whether record text is shown plain.
QString sampleRecord()
{
    TestFeedGenerator feed(1);
    for (int i = 0; i < 1000; ++i) {
        const QString line = feed.nextLine();
        if (feed.lastKind() == TestFeedGenerator::Kind::Incoming)
            return line;
    }
    return QString();
}

int usage(QTextStream &err)
{
    err << "Usage: velmora_shots --home DIR --out DIR\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    installInterfaceTexts();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString home;
    QString outDir;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--home"))
            home = args[i + 1];
        else if (args[i] == QLatin1String("--out"))
            outDir = args[i + 1];
        else
            return usage(err);
    }
    if (home.isEmpty() || outDir.isEmpty() || args.size() % 2 != 0)
        return usage(err);
    if (!QDir().mkpath(outDir)) {
        err << "Cannot create " << outDir << "\n";
        return 1;
    }

    // The instance runs as "Velmora" so that it reads Velmora.ini.
    Site site(QDir(home).filePath(QStringLiteral("Velmora")), home);
    Application app(site);
    app.context().DecimalSeparator = QLocale().decimalPoint();
    NetworkInput net(app);
    net.install();
    ApplicationDeskHost host(app, net);
    FrmMain mainWindow(host);
    PrintSink sink;
    setErrorSink(&sink);
    bindMainWindow(app, net, mainWindow);
    if (app.startUp() != Application::StartResult::Running) {
        err << "The instance did not start over " << home << "\n";
        return 1;
    }
    mainWindow.show();
    // A few record-timer ticks: records shown, totals counted.
    settle(2500);

    ShotContext context{app, mainWindow, sampleRecord()};
    const QScreen *screen = QGuiApplication::primaryScreen();
    out << "screen " << screen->geometry().width() << "x" << screen->geometry().height() << "\n";
    std::set<QString> names;
    int failures = 0;
    for (const Shot &shot : shotList()) {
        QWidget *window = shot.build(context);
        window->show();
        window->raise();
        settle(300);
        const QString name = window->objectName();
        const QPixmap picture = window->grab();
        const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
        if (name.isEmpty() || !names.insert(name).second || picture.isNull() || !picture.save(path)) {
            err << "No picture of " << (name.isEmpty() ? QStringLiteral("(unnamed window)") : name) << "\n";
            ++failures;
        } else {
            out << path << " " << picture.width() << "x" << picture.height() << "\n";
        }
        if (window != &mainWindow) {
            window->hide();
            delete window;
        }
    }
    setErrorSink(nullptr);
    app.shutDown(0);
    return failures == 0 ? 0 : 1;
}
