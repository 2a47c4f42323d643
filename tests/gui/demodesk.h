#pragma once

// The desk as a user starts it on a demo folder: the application started,
// its network input and the main window bound to it, error boxes caught by
// a quiet sink.  For the suites that look at every window of the program.

#include "core/app/application.h"
#include "core/app/demofolder.h"
#include "core/app/networkinput.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/foundation/mainwindowbinding.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <memory>

namespace velmora::test {

class QuietSink final : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

struct DemoDesk
{
    QuietSink sink;
    std::unique_ptr<Site> site;
    std::unique_ptr<Application> app;
    std::unique_ptr<NetworkInput> net;
    std::unique_ptr<ApplicationDeskHost> host;
    std::unique_ptr<FrmMain> main;

    // A demo folder in `dir`; then, unless `language` is empty,
    // that interface language.  Fails the running test when either cannot
    // be made (check QTest::currentTestFailed()).
    void prepareFolder(const QTemporaryDir &dir, const QString &language)
    {
        QVERIFY(dir.isValid());
        app.reset();
        site = std::make_unique<Site>(dir.filePath(QStringLiteral("Velmora")), dir.path());
        QString log;
        QTextStream out(&log);
        QCOMPARE(initDemoFolder(*site, QStringLiteral(VELMORA_SOURCE_DIR "/data/tariffs/sample-tariffs.csv"), QString(),
                                200, out),
                 0);
        if (!language.isEmpty()) {
            QString error;
            QVERIFY2(chooseLanguage(language, &error), qPrintable(error));
        }
    }

    // Starts the program on the prepared folder and shows its main window.
    void start()
    {
        installInterfaceTexts();
        setErrorSink(&sink);
        app = std::make_unique<Application>(*site);
        app->context().DecimalSeparator = u',';
        net = std::make_unique<NetworkInput>(*app);
        net->install();
        host = std::make_unique<ApplicationDeskHost>(*app, *net);
        main = std::make_unique<FrmMain>(*host);
        bindMainWindow(*app, *net, *main);
        QCOMPARE(app->startUp(), Application::StartResult::Running);
        app->context().ShowErrorBoxes = false;
    }

    void stop()
    {
        if (app)
            app->shutDown(0);
        main.reset();
        host.reset();
        net.reset();
        app.reset();
        site.reset();
        setErrorSink(nullptr);
    }
};

} // namespace velmora::test
