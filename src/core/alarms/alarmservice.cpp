#include "core/alarms/alarmservice.h"

#include "core/acquisition/networksession.h"
#include "core/db/calldatabase.h"
#include "core/desk/application.h"
#include "core/desk/networkinput.h"
#include "core/foundation/errors.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/eventrecords.h"
#include "core/records/recordpipeline.h"

namespace velmora::alarms {

AlarmService::AlarmService(Application &app) : QObject(&app), m_app(app)
{
    setObjectName(QStringLiteral("AlarmService"));
    m_silenceTimer.setInterval(60 * 1000);
    connect(&m_silenceTimer, &QTimer::timeout, this, [this] {
        if (AlarmEngine *e = engine())
            e->checkSilence();
    });
    m_silenceTimer.start();
    connect(&app, &Application::closingDatabase, this, [this] {
        // The engine's connection closes now; a database opened again gets
        // an engine that starts from what was stored.
        if (m_engine)
            m_engine->saveState();
        m_engine.reset();
    });
    connect(&app, &Application::finished, this, &AlarmService::stop);
}

AlarmService::~AlarmService()
{
    stop();
}

AlarmService &AlarmService::of(Application &app)
{
    auto *service = app.findChild<AlarmService *>(QStringLiteral("AlarmService"), Qt::FindDirectChildrenOnly);
    return service ? *service : *new AlarmService(app);
}

AlarmService &AlarmService::install(Application &app, NetworkInput *network)
{
    AlarmService &s = of(app);
    s.connectPipeline();
    if (network) {
        connect(&network->events(), &EventRecords::passCommitted, &s,
                [&s](int records) {
                    if (AlarmEngine *e = s.engine()) {
                        if (records > 0)
                            e->recordsReceived();
                        e->evaluateBooked();
                    }
                },
                Qt::QueuedConnection);
        connect(&network->events(), &EventRecords::unknownNumbersAvailable, &s, [&s] {
            if (AlarmEngine *e = s.engine())
                e->unknownNumberMet();
        });
        connect(&network->session(), &NetworkSession::connectionStateChanged, &s, [&s](bool connected) {
            if (AlarmEngine *e = s.engine())
                e->linkChanged(connected);
        });
    }
    return s;
}

void AlarmService::connectPipeline()
{
    if (m_pipelineConnected || !m_app.pipeline())
        return;
    m_pipelineConnected = true;
    RecordPipeline *pipeline = m_app.pipeline();
    // Queued: the pass has returned before the rules look at what it booked.
    connect(pipeline, &RecordPipeline::passCommitted, this,
            [this](int records) {
                if (AlarmEngine *e = engine()) {
                    if (records > 0)
                        e->recordsReceived();
                    e->evaluateBooked();
                }
            },
            Qt::QueuedConnection);
    connect(pipeline, &RecordPipeline::unknownNumbersAvailable, this, [this] {
        if (AlarmEngine *e = engine())
            e->unknownNumberMet();
    });
}

AlarmEngine *AlarmService::engine()
{
    if (m_engine)
        return m_engine.get();
    if (!m_app.databaseOpen() || !runContext().ReadingInstance)
        return nullptr;
    m_engine = std::make_unique<AlarmEngine>(*m_app.mainConnection());
    if (m_clock)
        m_engine->setClock(m_clock);
    connect(m_engine.get(), &AlarmEngine::raised, this, &AlarmService::raised);
    connect(m_engine.get(), &AlarmEngine::mailQueued, &m_mail, &MailWorker::wake);
    try {
        m_engine->start();
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Alarmi"), e.code(), e.message());
    }
    reload();
    m_mail.start(m_app.database().path(), db::CallDatabase::configuredPassword(),
                 keys::startup::DatabaseServerPassword.text());
    return m_engine.get();
}

void AlarmService::reload()
{
    const MailSettings settings = MailSettings::fromSettings();
    m_mail.setSettings(settings);
    if (!m_engine)
        return;
    m_engine->setMailRecipients(settings.recipients.join(QStringLiteral(", ")));
    try {
        if (m_engine->started())
            m_engine->reloadRules();
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Alarmi"), e.code(), e.message());
    }
    m_mail.wake();
}

void AlarmService::stop()
{
    m_silenceTimer.stop();
    m_mail.stop();
}

} // namespace velmora::alarms
