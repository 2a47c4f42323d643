// The subsystem steps of the start-up sequence and the record timer's work,
// as the reading instance runs them.
#include "application.h"

#include "core/acquisition/seriallinereader.h"
#include "core/acquisition/timer1.h"
#include "core/db/calldatabase.h"
#include "core/db/schema.h"
#include "core/desk/billinglink.h"
#include "core/desk/cabins.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/parametri.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"

namespace velmora {

void Application::installDefaultSteps()
{
    m_steps.loadPipelineSettings = [](Application &app) { app.pipeline()->armDiagnosisFromSettings(); };
    m_steps.openBillingLink = [](Application &app) {
        if (!app.mainConnection()->isOpen())
            return;
        db::Connection &calls = *app.mainConnection();
        BillingLinkOptions options = BillingLinkOptions::fromSettings(db::CallDatabase::configuredPassword());
        RecordLayoutState &layout = app.layoutState();
        options.separators = [&layout] {
            return std::pair<QChar, QChar>(layout.layout().TimeSep1, layout.layout().TimeSep2);
        };
        auto *link = new BillingLink(calls, std::move(options), &app);
        app.m_billingLink = link;
        if (link->OtvoriVezu() && keys::run::ExtraConnectionRefreshData.on()) {
            const int count = link->PosaljiNeposlate();
            if (count >= 0) {
                const QString n = QString::number(count);
                ShowMessage(app.site().context().TextsAvailable
                                ? QStringLiteral("written %1 records in the extra connectivity").arg(n)
                                : QStringLiteral("Upisano %1 Zapisa u Extra konekciju").arg(n));
                keys::run::ExtraConnectionRefreshData.write(false);
            }
        }
        // Set even while the outside database is down: the calls wait for it.
        app.pipeline()->setBillingLink(link->seam());
        app.cabins().setBillingLink(link->seam());
    };
    m_steps.loadTestFeed = [](Application &app) { app.serialReader()->loadSettings(); };
    m_steps.upgradeSchema = [](Application &app) {
        if (app.mainConnection()->isOpen())
            db::UpdateTables(*app.mainConnection());
    };
    m_steps.buildOutsideLines = [](Application &app) {
        return !app.mainConnection()->isOpen() || app.pipeline()->booking().COInArray();
    };
    m_steps.setUpCabins = [](Application &app) {
        if (!app.mainConnection()->isOpen())
            return;
        app.pipeline()->loadCabins();
        Cabins &cabins = app.cabins();
        cabins.load(app.pipeline()->cabins());
        app.pipeline()->setCabinCharge([&cabins](const CabinCharge &call) { cabins.charge(call); });
        // A client follows the reading instance's cabin rows from Temp.
        if (app.site().context().ClientInstance && cabins.count() > 0)
            app.timer1()->OsveziGovornice = [&cabins] { cabins.OsveziGovornice(); };
    };
    m_steps.openSerialInput = [](Application &app) {
        SerialLineReader *reader = app.serialReader();
        // The recorded test feed stands in for the port: the instance keeps
        // reading it, and a missing port is no news to the user (the port
        // only echoes the feed).
        const bool testFeed = reader->testFeed().enabled();
        if (!reader->VerifyPorts()) {
            if (testFeed)
                return;
            ShowMessage(QStringLiteral("There are no registered serial ports on this computer"),
                        app.site().executableName());
            app.context().ReadingInstance = false;
            app.setSerialInput(false);
            return;
        }
        const SerialOpenResult result = reader->open();
        if (!result.ok() && result.number != 0 && !testFeed)
            throw StepError{result.number, result.description};
    };
    m_steps.loadRecordLayout = [](Application &app) {
        db::Connection *conn = app.mainConnection()->isOpen() ? app.mainConnection() : nullptr;
        const ParametriResult r = Parametri(conn, app.layoutState());
        const HandlingSwitches &switches = app.layoutState().switches();
        app.setBookFlags(switches.IncomingCalls, switches.InterniPozivi);
        if (r.tariffMissing)
            app.setProcessingStopped(true, QStringLiteral("Nema tarife G1: obrada zapisa je zaustavljena"));
    };
    m_steps.startRecordTimer = [](Application &app) {
        app.timer1()->setIntervalSeconds(app.recordTimerInterval() / 1000.0);
        if (app.site().context().ReadingInstance || app.timer1()->OsveziGovornice)
            app.timer1()->start();
    };
    m_steps.closeInput = [](Application &app) {
        app.timer1()->stop();
        app.serialReader()->drain(FinalReadMs);
        app.serialReader()->close();
    };
}

void Application::resumeProcessing()
{
    if (!m_running)
        return;
    const bool wasStopped = m_processingStopped;
    m_processingStopped = false;
    runHook(m_steps.loadRecordLayout);
    if (m_processingStopped || m_layout.flags().LayoutUnset)
        return;
    if (wasStopped)
        emit processingStoppedChanged(false, QString());
    if (!m_site.context().ReadingInstance)
        return;
    if (m_serialInput && !m_serial->isOpen() && !m_serial->availablePorts().isEmpty())
        m_serial->open();
    m_timer1->start();
}

void Application::wireTimer1()
{
    m_timer1->serialPoll = [this] {
        if (m_serialInput && m_site.context().ReadingInstance)
            m_serial->pollTick();
    };
    // An exhausted test feed delivers a bare terminator on every read; such
    // a buffer holds no record and must not hold the status line (which
    // would keep a service run from ever ending).
    const auto runPipeline = [this] {
        RecordBuffer &buffer = m_received;
        if (m_processingStopped || buffer.isEmpty())
            return;
        if (buffer.text().trimmed().isEmpty()) {
            buffer.clear();
            return;
        }
        m_pipeline->ObradaRazgovora();
    };
    m_timer1->ObradaRazgovora = runPipeline;
    // Timer1 runs the file exchange only while "Razmena"/"Folder" is set.
    m_timer1->billingExchange = [this] {
        if (m_db.main().isOpen())
            ObradiUpite(m_db.main(), ExchangeOptions::fromSettings());
    };
    // The service end and the hold it waits for run on the service clock
    // (startUp), not here: this timer stops with the processing.
    m_timer1->RefreshStatus = [this] { emit refreshStatusRequested(); };
    m_serial->setRecordPipeline(runPipeline);
    m_serial->setStatusText([this](const QString &text) { emit statusText(text); });
    connect(m_pipeline.get(), &RecordPipeline::statusHold, this, [this](int ticks) { m_statusHold = ticks; });
    connect(m_pipeline.get(), &RecordPipeline::notice, this, &Application::notice);
    connect(m_pipeline.get(), &RecordPipeline::layoutDialogRequested, this, [this](const QString &sample) {
        // The layout was never saved: no record can be read until it is.
        m_timer1->stop();
        m_serial->close();
        setProcessingStopped(true, QStringLiteral("Format zapisa nije podešen (Options -> Centrala); "
                                                  "obrada zapisa je zaustavljena"));
        emit layoutDialogRequested(sample);
    });
    connect(&m_layout, &RecordLayoutState::stopProcessingTimer, this,
            [this] { setProcessingStopped(true, QStringLiteral("Nema tarife G1: obrada zapisa je zaustavljena")); });
}

} // namespace velmora
