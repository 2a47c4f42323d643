/*
 * Drives one instance's run from start to close. startUp() reads the settings into the run
 * context, opens the database, runs the optional subsystem steps held in m_steps, and starts the
 * housekeeping timer and, in service mode, the service clock; shutDown() takes them down again.
 * Every step goes through runStep(), which turns a thrown StepError, database error or standard
 * exception into a startup message and may raise m_mustEnd. startUp() checks m_mustEnd after the
 * database opens and again before the start line. Work that belongs to the window is only
 * announced through windowStep() at its place in the order, and the service clock with
 * checkServiceEnd() ends a timed run once its seconds are over and the status hold is zero.
 */
#include "application.h"

#include "core/acquisition/dataport.h"
#include "core/acquisition/seriallinereader.h"
#include "core/acquisition/timer1.h"
#include "core/alarms/alarmservice.h"
#include "core/db/schema.h"
#include "core/desk/cabins.h"
#include "core/desk/login.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/recordpipeline.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace velmora {

namespace {

// Prefix of every error-log source written here, joined with the routine name, e.g. "FrmMain
// Form_Load".
const QString Window = QStringLiteral("FrmMain");

int secondsSinceMidnight(const QTime &t)
{
    // Rounds to the nearest second rather than truncating: 43200600 ms (12:00:00.600) gives
    // 43200.6 and so 43201.
    return int(std::lround(t.msecsSinceStartOfDay() / 1000.0));
}

} // namespace

// Members are built in declaration order, so m_received, m_layout and m_db already exist when the
// timer, reader and pipeline take references to them; moving those fields below the unique_ptrs
// would hand over unconstructed objects. Cabins is a QObject child and is deleted with the
// application.
Application::Application(Site &site, QObject *parent)
    : QObject(parent), m_site(site), m_timer1(std::make_unique<Timer1>(m_received, m_site)),
      m_serial(std::make_unique<SerialLineReader>(m_received, m_site)),
      m_pipeline(std::make_unique<RecordPipeline>(m_site, m_db.main(), m_received, m_layout)),
      m_cabins(new Cabins(m_db.main(), this))
{
    // The defaults go in before any caller can replace single steps through steps(); wireTimer1
    // then connects the record timer.
    installDefaultSteps();
    wireTimer1();
    m_timerSuma.setObjectName(QStringLiteral("TimerSuma"));
    // Setting the interval inside the handler spaces every later tick 65.535 s apart. With no
    // housekeepingTick step, a reading instance rotates logs on each 720th tick, the first at
    // 0.535 + 719 × 65.535 ≈ 47120 s, about 13.1 hours after start.
    connect(&m_timerSuma, &QTimer::timeout, this, [this] {
        // First tick 535 ms after start-up, then every 65.535 s.
        m_timerSuma.setInterval(65535);
        ++m_housekeepingTicks;
        // The notice line is cleared on every tick, whatever the step does.
        emit notice(QString());
        if (m_steps.housekeepingTick)
            runHook(m_steps.housekeepingTick);
        else if (m_housekeepingTicks % 720 == 0 && m_site.context().ReadingInstance)
            RotateLogs();
    });
    m_serviceClock.setObjectName(QStringLiteral("ServiceClock"));
    connect(&m_serviceClock, &QTimer::timeout, this, &Application::serviceClockTick);
}

// Made on the first call only, so the two connections exist once. closingDatabase lets the service
// write what it keeps in memory while the database is still open, and finished stops it.
alarms::AlarmService &Application::alarmService()
{
    if (!m_alarms) {
        m_alarms = new alarms::AlarmService(m_db, *m_pipeline, this);
        connect(this, &Application::closingDatabase, m_alarms, &alarms::AlarmService::closeDatabase);
        connect(this, &Application::finished, m_alarms, &alarms::AlarmService::stop);
    }
    return *m_alarms;
}

void Application::setHeadless(bool headless)
{
    m_headless = headless;
    // The pipeline's time budget per pass follows the mode; a later call switches it back.
    m_pipeline->setPassBudget(headless ? RecordPipeline::ServicePassMs : RecordPipeline::DeskPassMs);
}

Application::~Application()
{
    // Input stops first so nothing new arrives, and the pipeline, which holds the main connection,
    // goes before the database closes.
    m_timer1->stop();
    m_serial->close();
    m_pipeline.reset();
    m_db.close();
}

QString Application::version()
{
    const QString v = QCoreApplication::applicationVersion();
    // An application that never set a version reports this fixed string, which is also what the
    // schema-upgrade check compares with the settings.
    return v.isEmpty() ? QStringLiteral("1.0.0") : v;
}

void Application::runHook(const std::function<void(Application &)> &hook)
{
    // A missing hook is skipped silently; a present one runs under the same error handling as any
    // other step.
    if (hook)
        runStep([&] { hook(*this); });
}

void Application::runStep(const std::function<void()> &step)
{
    // Only these three exception kinds are caught, and anything else leaves runStep to its caller.
    // A plain std::exception is reported as number 5 with its what() text.
    StepError error{0, {}};
    try {
        step();
        return;
    } catch (const StepError &e) {
        error = e;
    } catch (const db::DbError &e) {
        error = StepError{e.code(), e.message()};
    } catch (const std::exception &e) {
        error = StepError{5, QString::fromUtf8(e.what())};
    }
    bool mustEnd = false;
    // The port shown in a message is read from the settings at that moment, not from the run
    // context.
    const QString port = keys::startup::Port.text();
    const QString text = startupMessage(error, port, m_site.context().TextsAvailable, &mustEnd);
    ShowMessage(text, m_site.executableName());
    // With interface texts, 3356 shows its message line and then a second box with the raw number
    // and description, and startupMessage lets such a run go on.
    if (error.number == 3356 && m_site.context().TextsAvailable) {
        ShowMessage(QStringLiteral("FormLoad %1 %2").arg(error.number).arg(error.description), m_site.executableName());
    }
    // m_mustEnd is only ever raised here, never cleared, so one fatal step decides the whole
    // start; startUp resets it at its beginning.
    if (mustEnd)
        m_mustEnd = true;
}

Application::StepError Application::openErrorToStep(db::OpenError error, const QString &detail)
{
    // Each known open failure gets its fixed number and English text with the detail appended.
    // Other, and any value not listed, falls through to 3051.
    switch (error) {
    case db::OpenError::None:
        return {0, {}};
    case db::OpenError::Locked:
        return {3045, QStringLiteral("Could not use the database; file already in use. ") + detail};
    case db::OpenError::FileMissing:
        return {3024, QStringLiteral("Could not find file. ") + detail};
    case db::OpenError::WrongKey:
        return {3031, QStringLiteral("Not a valid password. ") + detail};
    case db::OpenError::NotADatabase:
        return {3343, QStringLiteral("Unrecognized database format. ") + detail};
    case db::OpenError::Other:
        break;
    }
    return {3051, QStringLiteral("The database engine could not open the file. ") + detail};
}

QString Application::startupMessage(const StepError &error, const QString &portNumber, bool texts, bool *mustEnd)
{
    *mustEnd = false;
    // Only 3045 always ends the program; 3356 ends it only without interface texts, and every
    // other number lets start-up go on. A number without a case shows as "FormLoad <number>
    // <description>".
    switch (error.number) {
    case 3045:
        *mustEnd = true;
        return MessageOr(1, QStringLiteral("Nedostupna baza podataka")) + u'\n' +
               MessageOr(2, QStringLiteral("Potrazite aplikaciju u status baru"));
    case 3356:
        *mustEnd = !texts;
        return MessageOr(1, QStringLiteral("Nedostupna baza podataka"));
    case 8005:
    case 8012:
        return MessageOr(3, QStringLiteral("Ne mogu da otvorim serijski port ")) + portNumber + u'\n' +
               MessageOr(4, QStringLiteral(" Probajte sa drugim portom Options -> DataSource"));
    case 8002:
        // With interface texts, messages 5 and 6 are used with no built-in fallback; without them
        // the fixed lines below are shown.
        if (texts)
            return MessageText(5) + u' ' + portNumber + u'\n' + MessageText(6);
        return QStringLiteral("Ne postoji port ") + portNumber + u'\n' +
               QStringLiteral("Unesite oznaku serijskog porta Options -> DataSource");
    default:
        return QStringLiteral("FormLoad %1 %2").arg(error.number).arg(error.description);
    }
}

void Application::setProcessingStopped(bool stopped, const QString &reason)
{
    // Repeating the current state does nothing, so the signal and the headless log entry come once
    // per change.
    if (stopped == m_processingStopped)
        return;
    m_processingStopped = stopped;
    if (stopped && m_headless)
        UpisiGresku(Window + QStringLiteral(" Subroutine ObradaRazgovora"), reason);
    emit processingStoppedChanged(stopped, reason);
}

void Application::readRunSettings()
{
    // Each runStep block fails on its own: a failure while reading the operator does not skip the
    // separators and the price.
    RunContext &s = m_site.editContext();
    // Database path, organisation, serial port and terminator settings, operator.
    runStep([&] {
        readDatabasePath();
        s.OrganisationName = keys::startup::Owner.text();
        m_operator.set(keys::startup::UserName.text(), int(keys::startup::Rights.number()));
    });
    // Off-peak option, record markers, port time-out, time separators, pulse price.
    runStep([&] {
        const QString sep1 = keys::centrala::TimeSeparatorFirst.text();
        const QString sep2 = keys::centrala::TimeSeparatorSecond.text();
        RecordLayout &layout = m_layout.layout();
        // An empty key gives the defaults ':' and '\''; otherwise only the first character counts,
        // so "::" gives ':'.
        layout.TimeSep1 = sep1.isEmpty() ? QChar(u':') : sep1.at(0);
        layout.TimeSep2 = sep2.isEmpty() ? QChar(u'\'') : sep2.at(0);
        const auto price = keys::startup::PulsePrice.money();
        // A price that is absent, or that money() does not return, becomes 0.0.
        s.PulsePrice = price ? price->toDouble() : 0.0;
    });
    runHook(m_steps.loadPipelineSettings);
    // The picture at the top right.
    emit windowStep(WindowStep::Picture);
    // The international prefix (the off-peak periods are read by pricing,
    // from the settings as they are then).
    s.IntlPrefix = keys::startup::IntlPrefix.text().trimmed();
    // Hotel mode (written as "0" when absent, once the start has its
    // database: a start that fails writes nothing).
    runStep([&] {
        // "X" marks a missing key.
        const QString hotel = keys::startup::Hotel.textOr(QStringLiteral("X"));
        // A present key with any value other than "1" turns hotel mode off and is not rewritten;
        // only the "X" sentinel schedules the write that startUp makes after the database opens.
        m_writeHotel = hotel == QLatin1String("X");
        m_hotel = hotel == QLatin1String("1");
    });
    // Record terminator.
    s.RecordTerminator = dataport::terminatorFor(keys::startup::NewLine.text());
}

void Application::readDatabasePath()
{
    // Read again on each pass of the missing-file loop, since the handler may have pointed the
    // settings at another file.
    m_site.editContext().DatabasePath = db::CallDatabase::configuredPath();
}

void Application::openDatabase()
{
    // Reset on each call so that a second start does not keep an earlier failure.
    m_databaseFailed = false;
    runStep([&] {
        QString path = m_site.context().DatabasePath;
        db::OpenError e = m_db.open(path, db::CallDatabase::configuredPassword());
        // Asked again while the answer still leaves no file at the path.
        while (e == db::OpenError::FileMissing && !m_headless && m_missingDatabase) {
            // Declining returns from the step without throwing, so no startup message is shown and
            // start-up ends on m_mustEnd.
            if (!m_missingDatabase(path)) {
                m_databaseFailed = true;
                m_mustEnd = true;
                return;
            }
            readDatabasePath();
            path = m_site.context().DatabasePath;
            e = m_db.open(path, db::CallDatabase::configuredPassword());
        }
        if (e != db::OpenError::None) {
            m_databaseFailed = true;
            // The engine's own text is preferred; the path is shown only when the engine gave
            // none.
            const QString detail = m_db.lastErrorText().isEmpty() ? path : m_db.lastErrorText();
            StepError error = openErrorToStep(e, detail);
            // Headless nobody is asked; a new file is never made on its own,
            // since a share that is not mounted would split the data.
            if (e == db::OpenError::FileMissing && m_headless) {
                // The hint names this run's executable and folder, so the command it shows makes
                // an empty database in the right place.
                error.description += QStringLiteral(" Nova prazna baza: %1 --home %2 --new-database")
                                         .arg(m_site.executableName(), m_site.folder());
            }
            // Thrown inside runStep, so it becomes a startup message; a Locked open maps to 3045,
            // which also raises m_mustEnd there.
            throw error;
        }
        // A server database is empty the first time: its tables come
        // before any step reads them.
        if (m_db.main().engine() == db::Engine::PostgreSql && m_db.main().tables().isEmpty())
            db::createSchema(m_db.main());
        // Once per start; the key itself never goes into a log.
        if (m_db.usesBuiltInKey())
            UpisiGresku(Window + QStringLiteral(" Form_Load"), builtInKeyText());
    });
    // The settings are written only when the mode was on: a start that
    // fails leaves the file as it was.
    if (keys::run::EarlierData.on())
        keys::run::EarlierData.write(false);
}

QString Application::builtInKeyText()
{
    return MessageOr(440, QStringLiteral("Baza podataka je zaštićena ključem ugrađenim u program, koji zna svako ko "
                                         "ima program: dajte joj novi ključ"));
}

bool Application::renewDatabaseKey()
{
    // Only a SqlCipher file can take a new key; a closed database or another engine returns false
    // and emits nothing.
    if (!m_db.isOpen() || m_db.main().engine() != db::Engine::SqlCipher)
        return false;
    const QString key = db::CallDatabase::newRandomKey();
    // An empty key means no random source was available, and nothing is changed.
    if (key.isEmpty()) {
        UpisiGresku(Window + QStringLiteral(" renewDatabaseKey"),
                    QStringLiteral("Ne mogu da napravim ključ baze podataka (nema izvora slučajnih brojeva)."));
        return false;
    }
    // A billing database that shares the call database's key keeps the one
    // it was made with.
    if (!keys::run::ExtraConnection.isMissing() && keys::run::ExtraConnectionKey.isMissing() &&
        !keys::run::ExtraConnectionKey.write(db::CallDatabase::configuredPassword())) {
        // The billing key is written before the call database's key changes, so a write failure
        // returns with both keys as they were.
        UpisiGresku(Window + QStringLiteral(" renewDatabaseKey"),
                    QStringLiteral("Ne mogu da upišem podešavanja: ") + m_site.settingsFilePath());
        return false;
    }
    const bool changed = m_db.changePassword(key);
    if (changed)
        UpisiGresku(Window + QStringLiteral(" renewDatabaseKey"),
                    MessageOr(445, QStringLiteral("Baza podataka ima novi ključ.")));
    // Emitted whether or not changePassword succeeded, so listeners recheck databaseKeyBuiltIn()
    // either way.
    emit databaseKeyChanged();
    return changed;
}

void Application::openShiftRow()
{
    // A database without the smena table is left alone, with no error.
    if (!m_db.main().isOpen() || !m_db.main().PostojiTabela(QStringLiteral("smena")))
        return;
    // Keeps one open shift. With none open, a row dated now is inserted; with two or more, only
    // the oldest open row (lowest rowid) is deleted per start, so three open rows become two and
    // the next start removes another. Exactly one open row is left untouched.
    runStep([&] {
        db::Statement open = m_db.main().prepare(QStringLiteral("SELECT COUNT(*) FROM smena WHERE zakljucena = 0"));
        const qint64 count = open.next() ? open.integer(0) : 0;
        if (count == 0) {
            m_db.main()
                .prepare(QStringLiteral("INSERT INTO smena (datum1, zakljucena) VALUES (?, 0)"))
                .bind(1, QDateTime::currentDateTime())
                .run();
        } else if (count >= 2) {
            m_db.main().exec(QStringLiteral("DELETE FROM smena WHERE rowid = (SELECT rowid FROM smena "
                                            "WHERE zakljucena = 0 ORDER BY rowid LIMIT 1)"));
        }
    });
}

void Application::startTimers()
{
    // Timers and the notification-area icon.
    runStep([&] {
        // The setting is in seconds: 2.5 gives 2500 ms, while zero, a negative value or anything
        // under 0.0005 s gives the 1 ms floor. If the read throws, the previous interval (3000 by
        // default) stays.
        const double period = keys::startup::ReadPeriod.number();
        m_timer1Interval = std::max(1, int(std::lround(period * 1000.0)));
    });
    // The counter restarts with the 535 ms first tick, so log rotation counts from this start.
    m_housekeepingTicks = 0;
    m_timerSuma.setInterval(535);
    m_timerSuma.start();
    emit windowStep(WindowStep::TrayIcon);
}

Application::StartResult Application::startUp()
{
    RunContext &s = m_site.editContext();
    // Cleared so that a repeated startUp is not ended by an earlier run's flags.
    m_mustEnd = false;
    m_closed = false;

    // Instance kind, error boxes, earlier-data mode off.
    s.ClientInstance = m_site.executableName().contains(QStringLiteral("Client"), Qt::CaseSensitive);
    s.ShowErrorBoxes = keys::startup::ShowErrorBoxes.on();
    // The earlier-data mode is switched off, written only when it was on;
    // a settings file that no write could reach is reported all the same.
    const QFileInfo ini(m_site.settingsFilePath());
    // An existing path must be a writable regular file; a missing one counts as writable when its
    // folder is.
    const bool writable = ini.exists() ? ini.isFile() && ini.isWritable() : QFileInfo(ini.absolutePath()).isWritable();
    // With the mode on, the write itself is the test; with it off, nothing is written and only
    // writability is checked. Either failure is logged, and only a headless run ends on it.
    if (keys::run::EarlierData.on() ? !keys::run::EarlierData.write(false) : !writable) {
        UpisiGresku(Window + QStringLiteral(" Form_Load"),
                    QStringLiteral("Ne mogu da upišem podešavanja: ") + m_site.settingsFilePath());
        if (m_headless)
            return StartResult::MustEnd;
    }
    // Only the Exit menu closes the window when the exit is confirmed.
    if (keys::startup::ExitConfirm.on())
        emit windowStep(WindowStep::RemoveSystemClose);
    // Colours.
    emit windowStep(WindowStep::Colours);
    // Interface texts.
    s.TextsAvailable = QFileInfo::exists(m_site.file(QStringLiteral("language.ini")));
    if (s.TextsAvailable)
        emit windowStep(WindowStep::InterfaceTexts);
    // Reading instance, serial or network input.
    s.ReadingInstance = keys::startup::Server.on() && !s.ClientInstance;
    // Serial input needs a reading instance, so a client never opens the port.
    m_serialInput = s.ReadingInstance && keys::startup::ServerSerialPort.on();
    // Notice and banner.
    emit notice(QString());
    // Without interface texts the banner is a fixed line.
    m_banner = s.TextsAvailable ? MessageText(144) : QStringLiteral("Rasmet doo Beograd");
    emit statusText(m_banner);
    // Shared values from the settings.
    readRunSettings();
    // The database.
    openDatabase();
    // A windowed run goes on with a failed database unless a step demanded the end; headless, any
    // failed open ends the run.
    if (m_mustEnd || (m_headless && m_databaseFailed))
        return StartResult::MustEnd;
    // Runs only after the database step has passed, so a start that ended earlier leaves the key
    // absent.
    if (m_writeHotel)
        runStep([&] { keys::startup::Hotel.write(false); });
    // On a database server one instance reads the exchange for the whole
    // site, whatever machine it runs on: the lock lives in the database.
    if (s.ReadingInstance && !m_databaseFailed && m_db.main().engine() == db::Engine::PostgreSql) {
        // Stays false when holdReaderLock throws, so an error there also demotes this instance to
        // a client.
        bool held = false;
        runStep([&] { held = m_db.main().holdReaderLock(); });
        if (!held) {
            UpisiGresku(Window + QStringLiteral(" Form_Load"),
                        QStringLiteral("Druga instanca već čita centralu za ovu bazu; ova radi kao klijent"));
            // Demoted for the rest of the run: the receive journal, the input opening and the
            // schema upgrade below are skipped.
            s.ReadingInstance = false;
            m_serialInput = false;
            if (m_headless)
                return StartResult::MustEnd;
        }
    }
    // Billing link, test feed, stale calls.
    if (!keys::run::ExtraConnection.isMissing())
        runHook(m_steps.openBillingLink);
    runHook(m_steps.loadTestFeed);
    runHook(m_steps.deleteStaleCalls);
    // Schema upgrade when the program version changed.
    if (s.ReadingInstance) {
        runStep([&] {
            // The new version is written before the upgrade runs, so an upgrade that throws is
            // reported once and is not tried again on the next start.
            if (keys::startup::ProgramVersion.text() != version()) {
                keys::startup::ProgramVersion.write(version());
                if (m_steps.upgradeSchema)
                    m_steps.upgradeSchema(*this);
            }
        });
    }
    // Outside-line tables.
    if (m_steps.buildOutsideLines) {
        // Stays false when the step throws, so a thrown error is reported both by runStep and by
        // the lines below.
        bool built = false;
        runStep([&] { built = m_steps.buildOutsideLines(*this); });
        if (!built) {
            // A message box needs both the setting and an error sink; otherwise the failure goes
            // to the error log only.
            if (s.ShowErrorBoxes && errorSink())
                ShowMessage(MessageOr(142, QStringLiteral("Greska")), m_site.executableName());
            else
                UpisiGresku(Window + QStringLiteral(" Form_Load"), QStringLiteral("Greska Direktne u niz"));
        }
    }
    // Column widths, shift, cabins, menus, totals.
    runHook(m_steps.readColumnWidths);
    // The operator list: a fresh install starts as the built-in Supervisor.
    runStep([&] { startOperator(m_db.main(), m_operator); });
    // A replaced openShift step takes the place of the built-in openShiftRow, which then does not
    // run.
    if (m_steps.openShift)
        runHook(m_steps.openShift);
    else
        openShiftRow();
    runHook(m_steps.setUpCabins);
    emit windowStep(WindowStep::Menus);
    runHook(m_steps.showTotals);
    if (s.ReadingInstance)
        attachReceiveJournal();
    // Record input and record layout.
    if (s.ReadingInstance) {
        // Follows m_serialInput as it stands now, which the reader-lock demotion or setSerialInput
        // in earlier steps can have cleared.
        if (m_serialInput)
            runHook(m_steps.openSerialInput);
        else
            runHook(m_steps.openNetworkInput);
    }
    runHook(m_steps.loadRecordLayout);
    // Timers, hotel and report menus, report password.
    startTimers();
    runHook(m_steps.startRecordTimer);
    if (!keys::startup::Hotel.on())
        emit windowStep(WindowStep::HotelMenus);
    emit windowStep(WindowStep::ReportMenus);
    runHook(m_steps.setReportPassword);
    // Steps after the database open can still raise m_mustEnd through runStep. Such a run ends
    // before the start line and the clocks, so shutDown writes no stop lines for it.
    if (m_mustEnd)
        return StartResult::MustEnd;
    // Start line and the service clock.
    writeStartLine();
    // Wall-clock seconds feed only the caption and the planned end; the service end measures
    // elapsed time on the monotonic m_sinceStart.
    m_serviceStart = secondsSinceMidnight(QTime::currentTime());
    m_sinceStart.start();
    m_running = true;
    if (s.ServiceMode) {
        // The service clock ticks at the record timer's interval but runs on its own, so it keeps
        // going while the record timer is stopped.
        m_serviceClock.setInterval(m_timer1Interval);
        m_serviceClock.start();
    }
    emit captionChanged(caption());
    return StartResult::Running;
}

void Application::writeStartLine()
{
    const QString mode = m_site.context().ServiceMode ? QStringLiteral(" u service modu") : QString();
    WriteRawLog(QStringLiteral("LogCentrala.txt"), u'\t' + m_site.executableName() + mode +
                                                       QStringLiteral(" započeo sa radom ") +
                                                       logDateTime(QDateTime::currentDateTime()));
}

void Application::writeStopLines()
{
    const bool service = m_site.context().ServiceMode;
    const QString mode = service ? QStringLiteral(" u service modu") : QString();
    WriteRawLog(QStringLiteral("LogCentrala.txt"), u'\t' + m_site.executableName() + mode +
                                                       QStringLiteral(" Prekinuo sa radom ") +
                                                       logDateTime(QDateTime::currentDateTime()));
    // A service run records its planned seconds against the measured ones; a windowed run closes
    // its entry with an empty line.
    if (service) {
        WriteRawLog(QStringLiteral("LogCentrala.txt"), QStringLiteral("\t Predvidjeno Trajanje: %1  Trajanje:  %2")
                                                           .arg(m_site.context().ServiceSeconds)
                                                           .arg(elapsedSeconds()));
    } else {
        WriteRawLog(QStringLiteral("LogCentrala.txt"), QString());
    }
}

void Application::shutDown(int exitCode)
{
    // m_closed is set before any work, so a handler that calls shutDown again while it runs
    // returns at once.
    if (m_closed)
        return;
    m_closed = true;
    // Timers stop first so no tick runs during closing. The input closes and the received text is
    // finished before closingDatabase is emitted, which happens while the database is still open.
    m_timerSuma.stop();
    m_serviceClock.stop();
    runHook(m_steps.closeInput);
    finishReceivedText();
    emit closingDatabase();
    m_db.close();
    emit windowStep(WindowStep::RemoveTrayIcon);
    // Stop lines are written only for a run that completed startUp, matching its start line.
    if (m_running)
        writeStopLines();
    m_running = false;
    emit finished(exitCode);
}

QString Application::exitQuestion(bool fromMainMenu) const
{
    return velmora::exitQuestion(fromMainMenu ? ExitCommand::MenuExit : ExitCommand::TrayMenuExit);
}

qint64 Application::elapsedSeconds() const
{
    // Whole seconds, truncated; 0 before startUp has completed.
    return m_sinceStart.isValid() ? m_sinceStart.elapsed() / 1000 : 0;
}

bool Application::serviceTimeUp() const
{
    // The comparison is strict: with ServiceSeconds 3600 the run ends from an elapsed value of
    // 3601, i.e. at least 3601000 ms.
    return m_site.context().ServiceMode && m_running && elapsedSeconds() > m_site.context().ServiceSeconds;
}

bool Application::checkServiceEnd()
{
    // A nonzero status hold puts the end off to a later tick, however late it is.
    if (m_statusHold != 0 || !serviceTimeUp())
        return false;
    shutDown(0);
    return true;
}

void Application::serviceClockTick()
{
    // As on a record-timer tick: the end test first, then the status
    // refresh counts the hold down.
    if (checkServiceEnd())
        return;
    // The hold only counts down to zero here, never below.
    if (m_statusHold > 0)
        --m_statusHold;
}

QString Application::plannedEndText() const
{
    return plannedEndTime(m_serviceStart, m_site.context().ServiceSeconds);
}

QString Application::caption() const
{
    const RunContext &run = m_site.context();
    // Built fresh from the current operator and run context on each call; this file emits
    // captionChanged only at the end of startUp.
    CaptionInput in;
    in.operatorName = m_operator.name();
    in.clientInstance = run.ClientInstance;
    in.serviceMode = run.ServiceMode;
    in.serviceStart = m_serviceStart;
    in.serviceSeconds = run.ServiceSeconds;
    return mainCaption(in);
}

} // namespace velmora
