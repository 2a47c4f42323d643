#pragma once

#include "core/db/calldatabase.h"
#include "core/foundation/operatorsession.h"
#include "core/foundation/recordbuffer.h"
#include "core/foundation/site.h"
#include "core/records/recordlayout.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace velmora {

class BillingLink;
class Cabins;
class RecordPipeline;
class SerialLineReader;
class Timer1;

namespace alarms {
class AlarmService;
}

// The life of one running instance: the start-up sequence of the main
// window (settings into shared values, database, schema upgrade, outside
// lines, shift, record input, record layout, timers, start line), the
// service-mode end and the closing sequence.  It owns everything the main
// window owns for the whole run except the window's own controls, and runs
// headless under QCoreApplication exactly as under the window.
//
// The window (FrmMain) creates one Application, connects to its signals,
// calls startUp() in its load and shutDown() when it closes.  Steps that
// touch only the window (system menu, colours, picture, menus, tray icon)
// are announced through windowStep() at their place in the sequence, so
// the window performs them in order; headless, nobody listens.
class Application final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    // The closing sequence reads what the exchange already sent for at most
    // this long before it closes the input.
    static constexpr int FinalReadMs = 1000;

    // Steps of the start-up and closing sequence that belong to the window.
    enum class WindowStep {
        RemoveSystemClose, // IzlazPotvrda is "1": only the Exit menu closes
        Colours,           // BojaDefault on window, buttons, labels, status line
        InterfaceTexts,    // language.ini present: apply texts to the window
        Picture,           // random "PhoneGirl<n>.gif" into Image2
        Menus,             // MnuUpdate/MnuSaobracaj/MnuTarifne, Nepoznati/Ignorisani
        TrayIcon,          // add the notification-area icon ("Velmora ")
        HotelMenus,        // Hotel is not "1": hide/disable the room menus
        ReportMenus,       // incoming/internal report menus by booked flags
        RemoveTrayIcon,    // closing sequence, before the stop lines
    };
    Q_ENUM(WindowStep)

    // How start-up ended.
    enum class StartResult {
        Running, // the instance runs (some steps may have failed)
        MustEnd, // 3045/3356: the program ends
    };

    // The run lives on the site: its folder, settings and run context.
    explicit Application(Site &site, QObject *parent = nullptr);
    ~Application() override;

    // Headless: no window; start-up errors that leave the database closed
    // end the program with a non-zero exit code.  Its passes are longer.
    void setHeadless(bool headless);
    bool headless() const { return m_headless; }

    // A windowed start whose database file is missing asks the window what
    // to do: create a new database there, choose another file, or quit.
    // The handler gets the path and returns true when a database is there
    // now (`lokacija` may name another file): start-up opens it and goes
    // on.  False ends the program.  Headless it is never asked: the missing
    // file is reported and the run ends.
    using MissingDatabaseHandler = std::function<bool(const QString &path)>;
    void setMissingDatabaseHandler(MissingDatabaseHandler handler) { m_missingDatabase = std::move(handler); }

    // Runs the start-up sequence in order.  Each step runs under the
    // start-up error handler: a failed step is reported and the next runs.
    StartResult startUp();
    // Closing sequence: input closed, database closed, tray icon removed,
    // stop lines in "LogCentrala.txt"; then finished(exitCode).  Safe to
    // call more than once (only the first call acts).
    void shutDown(int exitCode = 0);
    bool isRunning() const { return m_running; }

    // Exit confirmation (the window asks the question).  Empty = no question.
    // fromMainMenu: the "Kucna centrala" Exit (interface message 172).
    QString exitQuestion(bool fromMainMenu) const;

    // Service mode: seconds since the end of start-up (monotonic clock, so a
    // run across midnight counts right); true when the run length is over.
    qint64 elapsedSeconds() const;
    bool serviceTimeUp() const;
    // Ends a service run when its time is up and the status hold count is
    // zero.  Returns true when it ended the run.  A service run checks it on
    // its own clock (the record timer's period), which keeps going while the
    // record timer is stopped (no G1 tariff, layout unset, no port): a run
    // whose processing stopped must still end.
    bool checkServiceEnd();
    // "Ugasiću se u" time, "H:M" without leading zeros.
    QString plannedEndText() const;
    // Caption: operator, "-Client", " (service mode) Ugasiću se u H:M".
    QString caption() const;

    // Status hold: the pipeline sets it after it emptied the buffer, the
    // service clock counts it down; the service end waits for zero.
    int statusHold() const { return m_statusHold; }
    void setStatusHold(int count) { m_statusHold = count; }

    // State owned for the run and handed to whoever needs it.
    Site &site() { return m_site; }
    RunContext &context() { return m_site.editContext(); }
    OperatorSession &operatorSession() { return m_operator; }
    RecordBuffer &received() { return m_received; }
    RecordLayoutState &layoutState() { return m_layout; }
    db::CallDatabase &database() { return m_db; }
    db::Connection *mainConnection() { return &m_db.main(); }
    db::Connection *secondConnection() { return &m_db.second(); }
    bool databaseOpen() const { return m_db.isOpen(); }
    QTimer *housekeepingTimer() { return &m_timerSuma; }
    Timer1 *timer1() { return m_timer1.get(); }
    SerialLineReader *serialReader() { return m_serial.get(); }
    RecordPipeline *pipeline() { return m_pipeline.get(); }
    // The run's pay-phone cabins, over the main connection.
    Cabins &cabins() { return *m_cabins; }
    // The billing link, once start-up made it (null before and without it).
    BillingLink *billingLink() const { return m_billingLink; }
    // The run's alarms (made on first use).
    alarms::AlarmService &alarmService();
    // Seconds since midnight at the end of start-up (service mode caption).
    int serviceStart() const { return m_serviceStart; }
    bool serialInputOn() const { return m_serialInput; }
    bool hotel() const { return m_hotel; }
    bool bookIncoming() const { return m_bookIncoming; }
    bool bookInternal() const { return m_bookInternal; }
    bool processingStopped() const { return m_processingStopped; }
    // The database is an encrypted file still keyed with the key built into
    // the program: start-up logs it once, the window shows it (message 440)
    // until the key is renewed.
    bool databaseKeyBuiltIn() const { return m_db.usesBuiltInKey(); }
    static QString builtInKeyText();
    // Setup's "Novi ključ baze podataka": the database gets a new random
    // key (the old one kept in a dated settings line).  False, with the
    // error logged, when another connection has the file open or the
    // settings cannot be written; the file keeps its key then.
    bool renewDatabaseKey();

    // Subsystem steps of the sequence.  Each is optional: a missing one is
    // skipped.  The defaults installed by the constructor call the
    // subsystems; tests replace single steps.
    struct Steps
    {
        std::function<void(Application &)> loadPipelineSettings; // steps 5, 10, 12, 13
        std::function<void(Application &)> openBillingLink;      // step 18
        std::function<void(Application &)> loadTestFeed;         // step 19
        std::function<void(Application &)> deleteStaleCalls;     // step 20
        std::function<void(Application &)> upgradeSchema;        // step 21
        std::function<bool(Application &)> buildOutsideLines;    // step 22
        std::function<void(Application &)> readColumnWidths;     // steps 23, 24
        std::function<void(Application &)> openShift;            // step 25
        std::function<void(Application &)> setUpCabins;          // step 26
        std::function<void(Application &)> showTotals;           // step 28
        std::function<void(Application &)> openNetworkInput;     // step 29, network
        std::function<void(Application &)> openSerialInput;      // step 29, serial
        std::function<void(Application &)> loadRecordLayout;     // steps 29, 30
        std::function<void(Application &)> startRecordTimer;     // step 31
        std::function<void(Application &)> setReportPassword;    // step 34
        std::function<void(Application &)> closeInput;           // closing step 1
        std::function<void(Application &)> housekeepingTick;     // TimerSuma
    };
    Steps &steps() { return m_steps; }

    // Banner of the status line (interface message 144 or the vendor line).
    QString bannerText() const { return m_banner; }
    // Record timer interval, milliseconds (`Periodocitavanja` x 1000).
    int recordTimerInterval() const { return m_timer1Interval; }
    // Reading instance with serial input: clear when no port exists.
    void setSerialInput(bool on) { m_serialInput = on; }
    void setBookFlags(bool incoming, bool internal)
    {
        m_bookIncoming = incoming;
        m_bookInternal = internal;
    }
    // The record layout says processing must stop (or may go on again).
    void setProcessingStopped(bool stopped, const QString &reason);
    // After the layout dialog closed: loads the layout again and, when it is
    // complete now, reopens the input and restarts the record timer.
    void resumeProcessing();
    // Running version "major.minor.revision".
    static QString version();
    // The journal of received text in the application folder.
    QString receiveJournalPath() const;

    // Number and description of a start-up error; thrown by steps.
    struct StepError
    {
        int number;
        QString description;
    };
    // Map of a failed database open to the engine error numbers start-up
    // knows (3045 in use, ...).
    static StepError openErrorToStep(db::OpenError error, const QString &detail);
    // The start-up handler's message for an error (Serbian built-in texts,
    // interface messages when available) and whether the program ends.
    static QString startupMessage(const StepError &error, const QString &portNumber, bool texts, bool *mustEnd);

signals:
    void windowStep(velmora::Application::WindowStep step);
    void statusText(const QString &text); // LblLog
    void notice(const QString &text);     // LblObavestenje
    void captionChanged(const QString &caption);
    // The record layout is unset (G1 missing): processing stays stopped.
    void processingStoppedChanged(bool stopped, const QString &reason);
    // Record-timer tick: the window refreshes its status line and rights.
    void refreshStatusRequested();
    // The layout was never saved: the window opens FrmParametri on the
    // sample line (headless: processing stays stopped, error log entry).
    void layoutDialogRequested(const QString &sampleLine);
    // The closing sequence closed the input and is about to close the
    // database: the last writes of what a service keeps in memory.
    void closingDatabase();
    // The closing sequence has run; the program ends with exitCode.
    void finished(int exitCode);
    // The database's key was renewed (databaseKeyBuiltIn may have changed).
    void databaseKeyChanged();

private:
    void installDefaultSteps();
    void wireTimer1();
    void runStep(const std::function<void()> &step);
    void runHook(const std::function<void(Application &)> &hook);
    void readRunSettings();
    void readDatabasePath();
    void openDatabase();
    void openShiftRow();
    void startTimers();
    void writeStartLine();
    void writeStopLines();
    void serviceClockTick();
    void attachReceiveJournal();
    void finishReceivedText();

    bool m_headless = false;
    bool m_running = false;
    bool m_closed = false;
    bool m_mustEnd = false;
    bool m_serialInput = false;
    bool m_hotel = false;
    bool m_writeHotel = false; // the Hotel key is absent: written once the database opens
    bool m_bookIncoming = false;
    bool m_bookInternal = false;
    bool m_processingStopped = false;
    int m_statusHold = 0;
    int m_timer1Interval = 3000;
    int m_housekeepingTicks = 0;
    bool m_databaseFailed = false;
    QString m_banner;
    Steps m_steps;
    MissingDatabaseHandler m_missingDatabase;
    int m_serviceStart = 0; // seconds since midnight at the end of start-up
    QElapsedTimer m_sinceStart;
    Site &m_site;
    OperatorSession m_operator;
    RecordBuffer m_received;
    RecordLayoutState m_layout;
    db::CallDatabase m_db;
    QTimer m_timerSuma;
    QTimer m_serviceClock;
    std::unique_ptr<Timer1> m_timer1;
    std::unique_ptr<SerialLineReader> m_serial;
    std::unique_ptr<RecordPipeline> m_pipeline;
    Cabins *m_cabins = nullptr;               // a child: lives as long as the application
    BillingLink *m_billingLink = nullptr;     // a child, made by the openBillingLink step
    alarms::AlarmService *m_alarms = nullptr; // a child, made on first use
};

} // namespace velmora
