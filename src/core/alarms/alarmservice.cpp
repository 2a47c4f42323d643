/*
 * Ties the alarm engine to the program's run and builds the engine lazily. engine() creates it the
 * first time it is asked, once the database is open on the reading instance. Pipeline, network and
 * timer handlers all go through engine(), so the first such event after the database opens builds
 * the engine, and events before that are dropped. closeDatabase() discards the engine after it has
 * saved its state, and the next event builds a fresh one. Mail goes out through the owned
 * MailWorker: engine() starts it and reload() hands it the settings.
 */
#include "core/alarms/alarmservice.h"

#include "core/acquisition/networksession.h"
#include "core/db/calldatabase.h"
#include "core/foundation/errors.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/records/eventrecords.h"
#include "core/records/recordpipeline.h"

namespace velmora::alarms {

AlarmService::AlarmService(db::CallDatabase &database, RecordPipeline &pipeline, QObject *parent)
    : QObject(parent), m_database(database), m_pipeline(pipeline)
{
    setObjectName(QStringLiteral("AlarmService"));
    // The timer runs from construction; a tick with no engine does nothing.
    m_silenceTimer.setInterval(60 * 1000);
    connect(&m_silenceTimer, &QTimer::timeout, this, [this] {
        if (AlarmEngine *e = engine())
            e->checkSilence();
    });
    m_silenceTimer.start();
}

AlarmService::~AlarmService()
{
    stop();
}

void AlarmService::install(EventRecords *events, NetworkSession *session)
{
    connectPipeline();
    if (events) {
        connect(events, &EventRecords::passCommitted, this,
                [this](int records) {
                    if (AlarmEngine *e = engine()) {
                        if (records > 0)
                            e->recordsReceived();
                        e->evaluateBooked();
                    }
                },
                Qt::QueuedConnection);
        connect(events, &EventRecords::unknownNumbersAvailable, this, [this] {
            if (AlarmEngine *e = engine())
                e->unknownNumberMet();
        });
    }
    if (session) {
        connect(session, &NetworkSession::connectionStateChanged, this, [this](bool connected) {
            if (AlarmEngine *e = engine())
                e->linkChanged(connected);
        });
    }
}

void AlarmService::closeDatabase()
{
    if (m_engine)
        m_engine->saveState();
    m_engine.reset();
}

void AlarmService::connectPipeline()
{
    // Guards against a second install() connecting twice, which would evaluate every pass twice.
    if (m_pipelineConnected)
        return;
    m_pipelineConnected = true;
    RecordPipeline *pipeline = &m_pipeline;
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
    // Null, and nothing is built, until the database is open and the site is the reading instance.
    if (!m_database.isOpen() || !m_pipeline.site().context().ReadingInstance)
        return nullptr;
    m_engine = std::make_unique<AlarmEngine>(m_database.main());
    if (m_clock)
        m_engine->setClock(m_clock);
    connect(m_engine.get(), &AlarmEngine::raised, this, &AlarmService::raised);
    connect(m_engine.get(), &AlarmEngine::mailQueued, &m_mail, &MailWorker::wake);
    // A failed start is reported, but the engine is kept and returned, so its rules are still
    // loaded and the mail sender still started.
    try {
        m_engine->start();
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Alarmi"), e.code(), e.message());
    }
    reload();
    // MailWorker::start() returns at once when its thread already runs, so an engine rebuilt after
    // closeDatabase() keeps the running sender.
    m_mail.start(m_database.path(), db::CallDatabase::configuredPassword(),
                 keys::startup::DatabaseServerPassword.text());
    return m_engine.get();
}

void AlarmService::reload()
{
    // The mail worker gets the settings even with no engine, and uses them at its next round.
    const MailSettings settings = MailSettings::fromSettings();
    m_mail.setSettings(settings);
    if (!m_engine)
        return;
    m_engine->setMailRecipients(settings.recipients.join(QStringLiteral(", ")));
    try {
        // Rules are read only into an engine whose start succeeded.
        if (m_engine->started())
            m_engine->reloadRules();
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Alarmi"), e.code(), e.message());
    }
    // A round now, so mail held back under the old settings can go out.
    m_mail.wake();
}

void AlarmService::stop()
{
    // The destructor calls this too; stop() on a worker already stopped returns at once.
    m_silenceTimer.stop();
    m_mail.stop();
}

} // namespace velmora::alarms
