// The web view over a real server on 127.0.0.1 (on its own thread, as the
// program runs it) and a real call database: the access rule of every page,
// the session cookie, the login log and its slowing, escaping of call data,
// parameters that cannot be used, the live data and the downloads.

#include "../core/support/testsite.h"
#include "core/alarms/alarmlog.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/operators.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/dates.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/reports/summaryreport.h"
#include "web/webaccess.h"
#include "web/webconfig.h"
#include "web/webserver.h"
#include "web/webservice.h"
#include "web/websessions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace velmora;

namespace {

// A jar that keeps nothing: every request names its cookie itself.
class NoCookies : public QNetworkCookieJar
{
public:
    // Returning false means nothing is kept, so a session never carries from one request to the
    // next by itself.
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// What one request got back: the status, the whole body, and the reply for reading headers
// afterwards.
struct Answer
{
    // Left at 0 when the reply carries no HTTP status.
    int status = 0;
    // The full body, read once when the request finished.
    QByteArray body;
    QNetworkReply *raw = nullptr; // headers only; owned by the test
    // A header the reply does not carry gives an empty array.
    QByteArray header(const char *name) const { return raw->rawHeader(name); }
};

// Uses the PostgreSQL test server when the environment names it. Otherwise a database file is
// used.
bool onServer()
{
    // Any value other than "postgresql" means a database file.
    return qgetenv("VELMORA_TEST_ENGINE") == "postgresql";
}

// The call database: a file, or a schema of its own on the test server.
QString databaseLocation(const QString &file)
{
    // The file path is used as it is.
    if (!onServer())
        return file;
    // The connection comes from the standard PostgreSQL environment variables.
    const QString base = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                             .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"),
                                  qEnvironmentVariable("PGDATABASE"), qEnvironmentVariable("PGUSER"));
    // The schema name joins the process id and 24 random bits, so parallel runs do not share
    // tables. For example, pid 4242 and 0x1a2b3c give "w_4242_1715004".
    const QString schema = QStringLiteral("w_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->generate() & 0xffffff);
    db::Connection admin;
    // An empty location tells initTestCase the server did not answer.
    if (admin.open(base, QString()) != db::OpenError::None)
        return QString();
    // The result of creating the schema is not checked.
    admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    // The search_path option puts every table this connection makes or reads into the new schema.
    return base + QStringLiteral(" options=-csearch_path=") + schema;
}

// Markup stored as a dialled number, to check that pages escape call data.
const QString ScriptNumber = QStringLiteral("<script>alert(1)</script>");
// SQL text stored as a dialled number, to check that it is shown as text and runs nothing.
const QString SqlNumber = QStringLiteral("'; DROP TABLE Log;--");

} // namespace

// Starts one web service over a seeded call database, then checks it page by page through a real
// network client. Some functions start services of their own.
class WebServerTest : public QObject
{
    Q_OBJECT

private:
    // The application folder where ErrorLog.txt and the database file live.
    test::TestSite m_home;
    // The file path, or the PostgreSQL connection text, used by both the test and the services.
    QString m_location;
    // The test's own connection, used for seeding rows and counting them.
    db::Connection m_db;
    // The main service, started in initTestCase with hotel mode off.
    web::WebService m_service;
    // The client for all requests. Its jar keeps no cookies.
    QNetworkAccessManager m_net;
    // Every reply is kept until cleanupTestCase, because each Answer reads its headers through it.
    QList<QNetworkReply *> m_replies;
    // The first login of each operator is reused by later tests.
    QHash<QString, QByteArray> m_cookies; // operator -> cookie

    // Every service in these tests starts from this configuration. Port 0 lets the system choose a
    // free port, read back through port(). The key matches the one the database is created with.
    web::WebConfig config(bool hotel = false) const
    {
        web::WebConfig c;
        c.enabled = true;
        c.address = QHostAddress::LocalHost;
        c.port = 0;
        c.databasePath = m_location;
        c.databaseKey = QStringLiteral("k");
        c.hotel = hotel;
        c.readingInstance = true;
        c.applicationFolder = m_home.folder();
        return c;
    }

    QUrl url(quint16 port, const QString &path, const QString &scheme = QStringLiteral("http"),
             const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port) + path);
    }

    // A custom verb wins over a form, and a form wins over a plain GET. The call waits up to 30
    // seconds for the answer.
    Answer send(const QUrl &target, const QByteArray &cookie = {}, const QByteArray *form = nullptr,
                const QByteArray &verb = {})
    {
        QNetworkRequest request(target);
        // Redirects are not followed, so 303 answers and their Location header can be checked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The session cookie, when given, is sent by hand under the server's cookie name.
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", QByteArray(web::WebServer::CookieName) + '=' + cookie);
        QNetworkReply *reply = nullptr;
        if (!verb.isEmpty()) {
            // Used for methods other than GET and POST.
            reply = m_net.sendCustomRequest(request, verb);
        } else if (form) {
            // A form is sent as URL-encoded fields.
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = m_net.post(request, *form);
        } else {
            // A plain GET is used when there is no verb and no form.
            reply = m_net.get(request);
        }
        // The TLS test uses a self-signed certificate, so its errors are ignored.
        reply->ignoreSslErrors(); // the test's own certificate
        // The spy is made before waiting. The isFinished check covers replies already done.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(30000);
        // The reply is kept because the Answer points at it for headers.
        m_replies.append(reply);
        // A reply that never finished leaves status 0 and whatever body arrived.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply};
    }
    // A request to the main service.
    Answer get(const QString &path, const QByteArray &cookie = {}) { return send(url(m_service.port(), path), cookie); }

    // Logs in and returns the session cookie's value.
    QByteArray login(quint16 port, const QString &name, const QString &password, int *status = nullptr,
                     QByteArray *setCookie = nullptr, const QString &scheme = QStringLiteral("http"),
                     const QString &host = QStringLiteral("127.0.0.1"))
    {
        // Name and password are percent-encoded so any characters survive the form.
        const QByteArray form =
            "name=" + QUrl::toPercentEncoding(name) + "&password=" + QUrl::toPercentEncoding(password);
        const Answer a = send(url(port, QStringLiteral("/login"), scheme, host), {}, &form);
        if (status)
            *status = a.status;
        // Only the first Set-Cookie header is read.
        const QByteArray cookie = a.header("Set-Cookie");
        if (setCookie)
            *setCookie = cookie;
        const QByteArray prefix = QByteArray(web::WebServer::CookieName) + '=';
        // Any other cookie, or none, means the login gave no session.
        if (!cookie.startsWith(prefix))
            return {};
        // The value runs from after "<name>=" to the first ";". For example, "<name>=abc123;
        // HttpOnly" gives "abc123". With no ";" the rest of the header is taken.
        return cookie.mid(prefix.size(), cookie.indexOf(';') - prefix.size());
    }

    // The built-in Supervisor has its own password. Operators use "<name>-lozinka", as seeded in
    // initTestCase.
    QByteArray cookieOf(const QString &name)
    {
        // A failed login is cached too, as an empty cookie.
        if (!m_cookies.contains(name)) {
            const QString password =
                name == QLatin1String("Supervisor") ? QStringLiteral("nadzor-1") : name + "-lozinka";
            // Logs in to the main service and keeps the cookie.
            m_cookies.insert(name, login(m_service.port(), name, password));
        }
        return m_cookies.value(name);
    }

    // Impuls, naplaceno and stampa are fixed. The price is given in Money units.
    void addCall(const QDateTime &when, const QString &line, const QString &ext, const QString &room,
                 const QString &number, const QString &duration, qint64 priceUnits)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, CO, Lokal, Soba, Broj, Trajanje, Impuls, Cena, naplaceno, "
                                    "stampa) VALUES (?, ?, ?, ?, ?, ?, '1', ?, 0, 0)"))
            .bind(1, when)
            .bind(2, line)
            .bind(3, ext)
            .bind(4, room)
            .bind(5, number)
            .bind(6, duration)
            .bind(7, Money::fromUnits(priceUnits))
            .run();
    }

    // Counts every booked call. -1 means the count could not be read.
    qint64 logCount()
    {
        db::Statement q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM Log"));
        // Returns -1 when the query gives no row.
        return q.next() ? q.integer(0) : -1;
    }

private slots:
    // Seeds two operators, the Supervisor password, a named line, three calls today, a missed
    // incoming call and an alarm with markup, then starts the main service.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // No error boxes may block the run.
        m_home.run().ShowErrorBoxes = false;
        // The network manager takes the jar over.
        m_net.setCookieJar(new NoCookies);

        // The location stays empty when the PostgreSQL server does not answer.
        m_location = databaseLocation(m_home.path(QStringLiteral("telefon.mdb")));
        // Fails with a message when there is no database location.
        QVERIFY2(!m_location.isEmpty(), "the PostgreSQL test server does not answer");
        // The key "k" matches the one config() gives every service.
        QVERIFY(db::createDatabase(m_location, QStringLiteral("k")));
        // The test's own connection to the new database.
        QCOMPARE(m_db.open(m_location, QStringLiteral("k")), db::OpenError::None);

        // The fourth field is the supervisor flag: the first operator is plain, the second is a
        // supervisor.
        Operators ops(m_db);
        QCOMPARE(ops.save({QString(), QStringLiteral("ana"), QStringLiteral("ana-lozinka"), false}),
                 Operators::SaveResult::Saved);
        // The second operator gets the supervisor rights used for the CSV and XLSX downloads.
        QCOMPARE(ops.save({QString(), QStringLiteral("sef"), QStringLiteral("sef-lozinka"), true}),
                 Operators::SaveResult::Saved);
        // The built-in Supervisor's password, used by cookieOf.
        QVERIFY(setSupervisorPassword(QStringLiteral("nadzor-1")));

        m_db.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('3', '0113334444', 0)"));
        // 00:05 today, so every seeded call falls inside a page's default period.
        const QDateTime today(QDate::currentDate(), QTime(0, 5));
        // The three calls are a minute apart. Extension 101 has two of them and room 12 has the
        // first two.
        addCall(today, QStringLiteral("3"), QStringLiteral("101"), QStringLiteral("12"), ScriptNumber,
                QStringLiteral("00:01:10"), 125000);
        addCall(today.addSecs(60), QStringLiteral("3"), QStringLiteral("102"), QStringLiteral("12"), SqlNumber,
                QStringLiteral("00:00:30"), 20000);
        addCall(today.addSecs(120), QStringLiteral("3"), QStringLiteral("101"), QString(), QStringLiteral("0641234567"),
                QStringLiteral("00:05:00"), 300000);
        // An incoming call with no duration, which the incoming page lists as missed.
        m_db.prepare(QStringLiteral("INSERT INTO Incoming (Datum, CO, Lokal, Broj, Trajanje, Transfer) "
                                    "VALUES (?, '3', '101', '0119998877', '00:00:00', 'NA')"))
            .bind(1, today.addSecs(200))
            .run();
        // An alarm whose text contains markup, to check escaping on the alarms page.
        alarms::AlarmEntry alarm;
        alarm.time = today.addSecs(300);
        alarm.ruleName = QStringLiteral("Skupi poziv");
        alarm.extension = QStringLiteral("101");
        alarm.text = QStringLiteral("<b>Lokal 101</b> premašio limit");
        alarms::alarmlog::record(m_db, alarm);

        // An empty answer from start means the service is running.
        QCOMPARE(m_service.start(config()), QString());
        // A port above 0 shows the system chose one.
        QVERIFY(m_service.port() > 0);
    }

    // The service stops before the replies are deleted and the connection is closed.
    void cleanupTestCase()
    {
        // Stops the main service.
        m_service.stop();
        // Deletes every reply kept by send.
        qDeleteAll(m_replies);
        m_replies.clear();
        // Closes the test's own connection.
        m_db.close();
    }

    // The rule of each page: who may see it, what an outsider gets.
    void accessRules_data()
    {
        // An empty "who" means no login.
        QTest::addColumn<QString>("who"); // "" nobody logged in
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");

        // Pages without a login redirect to the login form.
        QTest::newRow("live without login") << ""
                                            << "/live" << 303 << QByteArray("/login");
        QTest::newRow("report without login") << ""
                                              << "/outgoing?from=2020-01-01" << 303 << QByteArray("/login");
        QTest::newRow("pdf without login") << ""
                                           << "/outgoing.pdf" << 303 << QByteArray("/login");
        // An unknown path is 404 even without a login.
        QTest::newRow("unknown path without login") << ""
                                                    << "/etc/passwd" << 404 << QByteArray();
        // The live data answer 401 rather than redirecting.
        QTest::newRow("live data without login") << ""
                                                 << "/live/data" << 401 << QByteArray();
        // The login form is open to everyone.
        QTest::newRow("login form") << ""
                                    << "/login" << 200 << QByteArray();
        // Only listed assets are served. Other files, paths going up, encoded or not, resource
        // paths and the folder itself are all 404.
        QTest::newRow("stylesheet") << ""
                                    << "/assets/style.css" << 200 << QByteArray();
        QTest::newRow("asset outside the list") << ""
                                                << "/assets/layout.html" << 404 << QByteArray();
        QTest::newRow("asset path up") << ""
                                       << "/assets/../web/webserver.cpp" << 404 << QByteArray();
        QTest::newRow("asset path up encoded") << ""
                                               << "/assets/%2e%2e/%2e%2e/Velmora.ini" << 404 << QByteArray();
        QTest::newRow("asset resource path") << ""
                                             << "/assets/:/web/login.html" << 404 << QByteArray();
        QTest::newRow("asset folder") << ""
                                      << "/assets/" << 404 << QByteArray();
        // A logged-in root redirects to the live page.
        QTest::newRow("operator: root") << "ana"
                                        << "/" << 303 << QByteArray("/live");
        QTest::newRow("operator: live") << "ana"
                                        << "/live" << 200 << QByteArray();
        QTest::newRow("operator: outgoing") << "ana"
                                            << "/outgoing" << 200 << QByteArray();
        QTest::newRow("operator: pdf") << "ana"
                                       << "/outgoing.pdf" << 200 << QByteArray();
        // A plain operator may download the PDF but not CSV or XLSX.
        QTest::newRow("operator: csv refused") << "ana"
                                               << "/outgoing.csv" << 403 << QByteArray();
        QTest::newRow("operator: xlsx refused") << "ana"
                                                << "/outgoing.xlsx" << 403 << QByteArray();
        QTest::newRow("operator: incoming") << "ana"
                                            << "/incoming" << 200 << QByteArray();
        QTest::newRow("operator: internal") << "ana"
                                            << "/internal" << 200 << QByteArray();
        QTest::newRow("operator: summary") << "ana"
                                           << "/summary" << 200 << QByteArray();
        QTest::newRow("operator: alarms") << "ana"
                                          << "/alarms" << 200 << QByteArray();
        // The hotel page is 403 while hotel mode is off, even for a supervisor.
        QTest::newRow("operator: hotel without hotel mode") << "ana"
                                                            << "/hotel" << 403 << QByteArray();
        // A page that does not exist is 404 even after login.
        QTest::newRow("operator: unknown page") << "ana"
                                                << "/setup" << 404 << QByteArray();
        QTest::newRow("supervisor operator: csv") << "sef"
                                                  << "/outgoing.csv" << 200 << QByteArray();
        QTest::newRow("built-in supervisor: xlsx") << "Supervisor"
                                                   << "/outgoing.xlsx" << 200 << QByteArray();
        QTest::newRow("supervisor: hotel without hotel mode") << "sef"
                                                              << "/hotel" << 403 << QByteArray();
    }
    // Requests each path as each user and checks the status, the redirect target, and the headers
    // every answer must carry.
    void accessRules()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        // The login happens on first use and is cached.
        const QByteArray cookie = who.isEmpty() ? QByteArray() : cookieOf(who);
        // A named user without a cookie means the login itself failed.
        QVERIFY(who.isEmpty() || !cookie.isEmpty());
        // Every row requests the main service.
        const Answer a = get(path, cookie);
        QCOMPARE(a.status, status);
        // The redirect target is checked only for rows that give one.
        if (!location.isEmpty())
            QCOMPARE(a.header("Location"), location);
        // Downloads that succeed come as attachments.
        if (status == 200 && path.startsWith(QLatin1String("/outgoing.")))
            QVERIFY(a.header("Content-Disposition").startsWith("attachment"));
        // Never cached, never framed, scripts from the program only.
        QCOMPARE(a.header("Cache-Control"), QByteArray("no-store"));
        QVERIFY(a.header("Content-Security-Policy").contains("script-src 'self'"));
    }

    // What the menu does not offer, the page does not link either.
    void menuFollowsRights()
    {
        // The plain operator's report page offers only the PDF download and no hotel link.
        const QByteArray operatorPage = get(QStringLiteral("/outgoing"), cookieOf(QStringLiteral("ana"))).body;
        QVERIFY(operatorPage.contains("id=\"downloadPdf\""));
        QVERIFY(!operatorPage.contains("id=\"downloadCsv\""));
        QVERIFY(!operatorPage.contains("href=\"/hotel\""));
        // The supervisor's page offers CSV and XLSX.
        const QByteArray supervisorPage = get(QStringLiteral("/outgoing"), cookieOf(QStringLiteral("sef"))).body;
        QVERIFY(supervisorPage.contains("id=\"downloadCsv\""));
        QVERIFY(supervisorPage.contains("id=\"downloadXlsx\""));
    }

    // Parameters a page cannot use: 400 and a message naming them.
    void badParameters_data()
    {
        // The path, and the parameter the 400 message must name.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("named");
        // Every path below carries exactly one bad parameter.
        QTest::newRow("date that is none") << "/outgoing?from=2024-13-45"
                                           << "from";
        QTest::newRow("date text") << "/outgoing?to=sutra"
                                   << "to";
        QTest::newRow("range backwards") << "/outgoing?from=2024-05-02&to=2024-05-01"
                                         << "to";
        QTest::newRow("unknown parameter") << "/outgoing?drop=1"
                                           << "drop";
        QTest::newRow("parameter twice") << "/outgoing?ext=101&ext=102"
                                         << "ext";
        QTest::newRow("page not a number") << "/outgoing?page=abc"
                                           << "page";
        QTest::newRow("page zero") << "/outgoing?page=0"
                                   << "page";
        QTest::newRow("sort not offered") << "/outgoing?sort=Cena%3B%20DROP"
                                          << "sort";
        QTest::newRow("hours not offered") << "/outgoing?hours=night"
                                           << "hours";
        QTest::newRow("prefix with SQL") << "/outgoing?dialled=06'--"
                                         << "dialled";
        QTest::newRow("extension too long") << "/outgoing?ext=1234567"
                                            << "ext";
        QTest::newRow("control character") << "/outgoing?room=1%0A2"
                                           << "room";
        QTest::newRow("pdf bad date") << "/outgoing.pdf?from=x"
                                      << "from";
        QTest::newRow("live after negative") << "/live/data?after=-1"
                                             << "after";
        QTest::newRow("incoming kind") << "/incoming?kind=all'"
                                       << "kind";
        QTest::newRow("summary year") << "/summary?year=20x4"
                                      << "year";
        QTest::newRow("room statement without room") << "/hotel/room"
                                                     << "room";
    }
    // Requests each bad path as the Supervisor and expects a 400 that names the parameter. Hotel
    // paths only get the hotel-mode refusal.
    void badParameters()
    {
        QFETCH(QString, path);
        QFETCH(QString, named);
        // The hotel page needs hotel mode; every other page is the operator's.
        const Answer a = get(path, cookieOf(QStringLiteral("Supervisor")));
        // The main service has hotel mode off, so the room-statement row only checks the 403
        // refusal.
        if (path.startsWith(QLatin1String("/hotel"))) {
            QCOMPARE(a.status, 403);
            return;
        }
        // Every other row must be refused as a bad parameter.
        QCOMPARE(a.status, 400);
        // The message must name the parameter. The body is printed when it does not.
        QVERIFY2(QString::fromUtf8(a.body).contains(QStringLiteral("Pogrešan parametar: ") + named),
                 a.body.constData());
    }

    // Markup and SQL text in call data are shown as text; a filter value
    // with SQL in it finds nothing and changes nothing.
    void callDataIsText()
    {
        // Checks escaping on the report and alarms pages, SQL in filter values, and raw call data
        // in the live JSON.
        const QByteArray cookie = cookieOf(QStringLiteral("ana"));
        // Opens the outgoing report, which lists every call booked today.
        const Answer page = get(QStringLiteral("/outgoing"), cookie);
        QCOMPARE(page.status, 200);
        // The raw markup must not appear anywhere in the page.
        QVERIFY(!page.body.contains(ScriptNumber.toUtf8()));
        // The markup number appears escaped, and the quote of the SQL number is written as &apos;.
        QVERIFY(page.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
        QVERIFY(page.body.contains("&apos;; DROP TABLE Log;--"));
        // The three prices add up to 125000 + 20000 + 300000 = 445000 units, shown as 44,50 or
        // 44.50 depending on the decimal separator.
        QVERIFY(page.body.contains("Ukupno poziva: 3, iznos: 44,50") ||
                page.body.contains("Ukupno poziva: 3, iznos: 44.50"));

        // The alarm's markup is escaped too.
        const Answer alarms = get(QStringLiteral("/alarms"), cookie);
        QVERIFY(alarms.body.contains("&lt;b&gt;Lokal 101&lt;/b&gt; premašio limit"));
        // An unacknowledged alarm's row is marked strong.
        QVERIFY(alarms.body.contains("<tr class=\"strong\">")); // not acknowledged

        // Quote characters in filter values give a normal page with no rows.
        const Answer injected = get(QStringLiteral("/outgoing?room=") + QUrl::toPercentEncoding("'--") +
                                        QStringLiteral("&account=") + QUrl::toPercentEncoding("' OR 1=1"),
                                    cookie);
        // The quoted filter values are accepted, so the status is 200.
        QCOMPARE(injected.status, 200);
        // No calls match the quoted values.
        QVERIFY(injected.body.contains("Ukupno poziva: 0"));
        // The Log table still holds its three rows.
        QCOMPARE(logCount(), 3);

        // The live data are JSON: the number as it is, for the page to set as text.
        const Answer live = get(QStringLiteral("/live/data?after=0"), cookie);
        // The calls array of the live JSON.
        const QJsonArray calls = QJsonDocument::fromJson(live.body).object().value(QStringLiteral("calls")).toArray();
        // All three booked calls come in the first poll.
        QCOMPARE(calls.size(), 3);
        // The first call's number is the raw markup text, unescaped.
        QCOMPARE(calls.at(0).toObject().value(QStringLiteral("number")).toString(), ScriptNumber);
        // The live data are sent as JSON.
        QCOMPARE(live.header("Content-Type"), QByteArray("application/json"));
    }

    // The filters narrow the report as the desk's window does.
    void outgoingFilters_data()
    {
        // The query and the number of calls it must leave.
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        // Each count follows from the three seeded calls: extension 101 and room 12 have two each,
        // only one number starts with 064, and excluding that number leaves two.
        QTest::newRow("everything today") << "" << 3;
        QTest::newRow("extension") << "ext=101" << 2;
        QTest::newRow("room") << "room=12" << 2;
        QTest::newRow("line") << "line=3" << 3;
        QTest::newRow("line without calls") << "line=9" << 0;
        QTest::newRow("dialled prefix") << "dialled=064" << 1;
        QTest::newRow("except a number") << "except=0641234567" << 2;
        // A period before the seeded calls finds nothing.
        QTest::newRow("earlier period") << "from=2020-01-01&to=2020-01-31" << 0;
        // A different order and sort still show all three calls on one page.
        QTest::newRow("longest first, one page") << "order=duration&sort=price" << 3;
    }
    // Runs each query as the plain operator and checks the total line against the number of data
    // rows.
    void outgoingFilters()
    {
        QFETCH(QString, query);
        QFETCH(int, count);
        // Each query runs on the outgoing report.
        const Answer a = get(QStringLiteral("/outgoing?") + query, cookieOf(QStringLiteral("ana")));
        QCOMPARE(a.status, 200);
        // The total line must name the count.
        QVERIFY2(a.body.contains(QStringLiteral("Ukupno poziva: %1,").arg(count).toUtf8()), a.body.constData());
        // Counts table rows that open with a data cell. Their number must equal the total line.
        QCOMPARE(int(a.body.count("<tr><td>")), count);
    }

    // A login: the cookie's flags, the log, the logout.
    void loginSessionAndLog()
    {
        // A wrong password gets 401 and no cookie.
        int status = 0;
        QByteArray setCookie;
        // The wrong password gives no cookie.
        QVERIFY(login(m_service.port(), QStringLiteral("ana"), QStringLiteral("pogresno"), &status).isEmpty());
        QCOMPARE(status, 401);
        // The name in capitals logs in with the right password.
        const QByteArray token =
            login(m_service.port(), QStringLiteral("ANA"), QStringLiteral("ana-lozinka"), &status, &setCookie);
        // A successful login redirects with 303.
        QCOMPARE(status, 303);
        // The session token is at least 40 characters long.
        QVERIFY(token.size() >= 40);
        // The cookie must be HttpOnly, SameSite=Strict and Path=/.
        QVERIFY(setCookie.contains("HttpOnly"));
        QVERIFY(setCookie.contains("SameSite=Strict"));
        QVERIFY(setCookie.contains("Path=/"));
        // Over plain HTTP on the loopback the cookie has no Secure flag.
        QVERIFY(!setCookie.contains("Secure")); // plain HTTP on the loopback
        // The new token opens the live page.
        QCOMPARE(get(QStringLiteral("/live"), token).status, 200);

        // An empty form makes send use POST for the logout.
        const QByteArray logout = QByteArray();
        // Logging out is a POST carrying the token.
        const Answer out = send(url(m_service.port(), QStringLiteral("/logout")), token, &logout);
        // The logout redirects with 303.
        QCOMPARE(out.status, 303);
        // The logout clears the cookie with Max-Age=0, and the old token then only gets a redirect
        // to the login form.
        QVERIFY(out.header("Set-Cookie").contains("Max-Age=0"));
        // The old token no longer opens the live page.
        QCOMPARE(get(QStringLiteral("/live"), token).status, 303);
        // A page is never changed by a GET of /logout, nor a page by a POST.
        QCOMPARE(get(QStringLiteral("/logout")).status, 405);
        // An empty form so send uses POST.
        const QByteArray none;
        QCOMPARE(
            send(url(m_service.port(), QStringLiteral("/outgoing")), cookieOf(QStringLiteral("ana")), &none).status,
            405);
        QCOMPARE(send(url(m_service.port(), QStringLiteral("/live")), {}, nullptr, "DELETE").status, 405);

        // Reads the error log, where the server records logins.
        QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
        // The log must exist after the logins.
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The whole log as text.
        const QString text = QString::fromUtf8(log.readAll());
        // The failed login, the login and the logout are logged with the lower-case name and the
        // address.
        QVERIFY(text.contains(QStringLiteral("Web: neuspela prijava: \"ana\" sa 127.0.0.1")));
        QVERIFY(text.contains(QStringLiteral("Web: prijava: \"ana\" sa 127.0.0.1")));
        QVERIFY(text.contains(QStringLiteral("Web: odjava: \"ana\"")));
        // Neither password may appear in the log.
        QVERIFY(!text.contains(QStringLiteral("pogresno")));
        QVERIFY(!text.contains(QStringLiteral("ana-lozinka")));
    }

    // The live data: a call booked after the page opened comes with the next
    // poll, and only that call.
    void liveDataFollowsBooking()
    {
        // Polls the live data, books a new call, polls again from the last id and expects only the
        // new call. The new call is then deleted.
        const QByteArray cookie = cookieOf(QStringLiteral("ana"));
        // The first poll asks for everything after 0.
        const QJsonObject first =
            QJsonDocument::fromJson(get(QStringLiteral("/live/data?after=0"), cookie).body).object();
        // "last" is the value the next poll passes as "after".
        const qint64 last = first.value(QStringLiteral("last")).toInteger();
        QVERIFY(last > 0);
        // The count is sent as a string.
        QCOMPARE(first.value(QStringLiteral("count")).toString(), QStringLiteral("3"));
        QCOMPARE(
            first.value(QStringLiteral("lines")).toArray().at(0).toObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("0113334444"));

        // The new call is booked now, after the first poll.
        addCall(QDateTime::currentDateTime(), QStringLiteral("3"), QStringLiteral("105"), QString(),
                QStringLiteral("0217654321"), QStringLiteral("00:00:12"), 10000);
        // The second poll asks only for what came after the first.
        const QJsonObject next =
            QJsonDocument::fromJson(get(QStringLiteral("/live/data?after=%1").arg(last), cookie).body).object();
        const QJsonArray calls = next.value(QStringLiteral("calls")).toArray();
        // Exactly one call is new.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).toObject().value(QStringLiteral("number")).toString(), QStringLiteral("0217654321"));
        // The new call's line is named by that same number.
        QCOMPARE(calls.at(0).toObject().value(QStringLiteral("line")).toString(), QStringLiteral("0113334444"));
        // The count now includes the new call.
        QCOMPARE(next.value(QStringLiteral("count")).toString(), QStringLiteral("4"));
        // "last" moves past the new call.
        QVERIFY(next.value(QStringLiteral("last")).toInteger() > last);
        // Deleting the added call leaves three calls for the later tests.
        m_db.prepare(QStringLiteral("DELETE FROM Log WHERE Broj = '0217654321'")).run();
    }

    // The downloads show what the page shows: the PDF through the report
    // template (read back with pdftotext), CSV and XLSX through the writers.
    void downloads()
    {
        // The supervisor operator may use every download format.
        const QByteArray cookie = cookieOf(QStringLiteral("sef"));
        // The PDF is filtered to extension 101.
        const Answer pdf = get(QStringLiteral("/outgoing.pdf?ext=101"), cookie);
        QCOMPARE(pdf.status, 200);
        // The PDF comes with its own content type.
        QCOMPARE(pdf.header("Content-Type"), QByteArray("application/pdf"));
        // The PDF is written to a temporary file so pdftotext can read it.
        QTemporaryDir dir;
        const QString pdfPath = dir.filePath(QStringLiteral("r.pdf"));
        QFile f(pdfPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pdf.body);
        f.close();
        QProcess p;
        // Needs pdftotext on the PATH. -layout keeps the report's columns, and "-" writes the text
        // to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
        // Waits up to 30 seconds for pdftotext.
        QVERIFY(p.waitForFinished(30000));
        // The PDF's text as pdftotext wrote it.
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The template's title must appear.
        QVERIFY2(text.contains(QStringLiteral("Detaljni izveštaj")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("<script>alert(1)</"))); // a narrow column wraps it
        QVERIFY(text.contains(QStringLiteral("0641234567")));
        // The SQL number belongs to extension 102, which the filter leaves out.
        QVERIFY(!text.contains(SqlNumber)); // extension 102
        // The total counts the two calls of extension 101.
        QVERIFY(text.contains(QStringLiteral("Ukupno poziva: 2")));

        // The same filter for the CSV download.
        const Answer csv = get(QStringLiteral("/outgoing.csv?ext=101"), cookie);
        // The CSV download succeeds.
        QCOMPARE(csv.status, 200);
        // The lines of the CSV, with trailing space trimmed.
        const QList<QByteArray> lines = csv.body.trimmed().split('\n');
        // One header line and the two calls of extension 101.
        QCOMPARE(lines.size(), 3); // the header and two calls
        // The header starts with Datum, CO and Lokal.
        QVERIFY(lines.at(0).startsWith("Datum,CO,Lokal"));
        QVERIFY(csv.body.contains("0641234567"));
        // The markup number is written raw in the CSV.
        QVERIFY(csv.body.contains(ScriptNumber.toUtf8()));
        // The call at 00:07 is the newest of extension 101, so it comes first.
        QVERIFY(lines.at(1).contains("0641234567")); // newest first, as the page shows them

        // The XLSX download has no filter.
        const Answer xlsx = get(QStringLiteral("/outgoing.xlsx"), cookie);
        QCOMPARE(xlsx.status, 200);
        // An XLSX file is a ZIP archive, so it starts with "PK".
        QVERIFY(xlsx.body.startsWith("PK"));
        // Nothing was marked for the desk's printing.
        db::Statement marked = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM LogStampa"));
        // The count query must give a row.
        QVERIFY(marked.next());
        // No rows were marked.
        QCOMPARE(marked.integer(0), 0);
    }

    // Incoming with the call-back list; the hotel pages in hotel mode.
    void otherPages()
    {
        // Checks the incoming page with its call-back list, the summary page, and the hotel pages
        // in hotel mode.
        const QByteArray cookie = cookieOf(QStringLiteral("ana"));
        // Only the missed calls of the incoming page.
        const Answer incoming = get(QStringLiteral("/incoming?kind=missed"), cookie);
        QCOMPARE(incoming.status, 200);
        // The missed call shows the call-back list.
        QVERIFY(incoming.body.contains("id=\"callBack\""));
        // The missed number appears in both lists.
        QCOMPARE(int(incoming.body.count("0119998877")), 2); // the list and the call-back list
        const Answer summary = get(QStringLiteral("/summary"), cookie);
        // The summary shows the current month's name.
        QVERIFY(summary.body.contains(reports::MonthText(QDate::currentDate().month()).toUtf8()));

        // A second service with hotel mode on, on a port of its own.
        web::WebService hotel;
        QCOMPARE(hotel.start(config(true)), QString());
        // Logs in to the hotel service directly, not through the cache.
        const QByteArray token = login(hotel.port(), QStringLiteral("ana"), QStringLiteral("ana-lozinka"));
        // The hotel page lists the rooms.
        const Answer rooms = send(url(hotel.port(), QStringLiteral("/hotel")), token);
        QCOMPARE(rooms.status, 200);
        // Room 12 links to its statement.
        QVERIFY(rooms.body.contains("href=\"/hotel/room?room=12\""));
        // Room 12's two calls add up to 125000 + 20000 = 145000 units, shown as 14,50 or 14.50.
        QVERIFY(rooms.body.contains("14,50") || rooms.body.contains("14.50"));
        // The room statement for room 12.
        const Answer room = send(url(hotel.port(), QStringLiteral("/hotel/room?room=12")), token);
        QCOMPARE(room.status, 200);
        // The room statement escapes the markup number too.
        QVERIFY(room.body.contains("&lt;script&gt;"));
        // Stops the hotel service.
        hotel.stop();
    }

    // A password never goes over plain HTTP to another address, unless a
    // proxy in front terminates TLS.
    void plainHttpOffTheLoopback()
    {
        // Takes the last non-loopback IPv4 address found. Without one the test is skipped.
        QHostAddress outside;
        for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                outside = a;
        }
        if (outside.isNull())
            QSKIP("this machine has no address besides the loopback");
        // Without proxyTls, a login over plain HTTP to that address is refused with 403 and no
        // cookie. With proxyTls it succeeds with a Secure cookie.
        for (const bool proxy : {false, true}) {
            // Each round starts from the shared configuration.
            web::WebConfig c = config();
            // Listens on the outside address instead of the loopback.
            c.address = outside;
            c.proxyTls = proxy;
            web::WebService service;
            // The service must start on that address.
            QCOMPARE(service.start(c), QString());
            int status = 0;
            QByteArray setCookie;
            // The login goes to the outside address over plain HTTP.
            const QByteArray token = login(service.port(), QStringLiteral("ana"), QStringLiteral("ana-lozinka"),
                                           &status, &setCookie, QStringLiteral("http"), outside.toString());
            // Refused without the proxy, accepted with it.
            QCOMPARE(status, proxy ? 303 : 403);
            // A cookie is given only when the login is accepted.
            QCOMPARE(token.isEmpty(), !proxy);
            // With the proxy the cookie is Secure.
            if (proxy)
                QVERIFY(setCookie.contains("; Secure"));
            // Each round stops its own service.
            service.stop();
        }
    }

    // Over TLS: the cookie is Secure and the browser told to stay on HTTPS.
    void tls()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("c.pem"));
        const QString key = dir.filePath(QStringLiteral("k.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        // Waits up to 60 seconds for openssl.
        QVERIFY(openssl.waitForFinished(60000));
        // openssl must succeed.
        QCOMPARE(openssl.exitCode(), 0);
        // The same service configuration plus the new certificate and key.
        web::WebConfig c = config();
        c.certificate = cert;
        c.key = key;
        web::WebService service;
        // The service must start with TLS.
        QCOMPARE(service.start(c), QString());
        int status = 0;
        QByteArray setCookie;
        // The login goes over HTTPS.
        const QByteArray token = login(service.port(), QStringLiteral("ana"), QStringLiteral("ana-lozinka"), &status,
                                       &setCookie, QStringLiteral("https"));
        // The login succeeds over TLS.
        QCOMPARE(status, 303);
        // Over TLS the cookie is Secure.
        QVERIFY(setCookie.contains("; Secure"));
        // The live page over HTTPS with the new token.
        const Answer page = send(url(service.port(), QStringLiteral("/live"), QStringLiteral("https")), token);
        QCOMPARE(page.status, 200);
        // The answer tells the browser to stay on HTTPS.
        QVERIFY(page.header("Strict-Transport-Security").startsWith("max-age="));
        // Stops the TLS service.
        service.stop();
    }

    // Failed logins slow the next tries of that address and that name.
    void failedLoginsAreSlowed()
    {
        // A service of its own, started apart from the main one.
        web::WebService service;
        QCOMPARE(service.start(config()), QString());
        int status = 0;
        // The first FreeTries wrong passwords are simply refused with 401.
        for (int i = 0; i < web::LoginThrottle::FreeTries; ++i) {
            // Each try uses a wrong password for the supervisor operator.
            login(service.port(), QStringLiteral("sef"), QStringLiteral("krivo"), &status);
            QCOMPARE(status, 401);
        }
        // Even the right password waits now, for this name and this address.
        QVERIFY(login(service.port(), QStringLiteral("sef"), QStringLiteral("sef-lozinka"), &status).isEmpty());
        QCOMPARE(status, 429);
        // Another name from the same address waits too.
        QVERIFY(login(service.port(), QStringLiteral("ana"), QStringLiteral("ana-lozinka"), &status).isEmpty());
        QCOMPARE(status, 429);
        // Stops this service.
        service.stop();
    }

    // The session and throttle clocks, without a server.
    void sessionsExpireWhenIdle()
    {
        // The clock restarts at each touch. Touches at 19 and 38 minutes keep the session. At
        // 58:01 it has been idle 20:01 since the last touch, so the session ends, which fits a
        // limit of 20 minutes.
        web::WebSessions sessions(20);
        const QDateTime t0 = QDateTime::currentDateTimeUtc();
        // The session opens at t0.
        const QByteArray token = sessions.open({QStringLiteral("ana"), 0}, t0);
        QVERIFY(sessions.touch(token, t0.addSecs(19 * 60)).has_value()); // the clock starts again
        QVERIFY(sessions.touch(token, t0.addSecs(38 * 60)).has_value());
        QVERIFY(!sessions.touch(token, t0.addSecs(58 * 60 + 1)).has_value());
        // An ended session stays gone, even for an earlier time.
        QVERIFY(!sessions.touch(token, t0.addSecs(38 * 60 + 1)).has_value()); // dropped
        // An empty token has no session.
        QVERIFY(!sessions.touch(QByteArray(), t0).has_value());
        // Two opens for the same user at the same time give different tokens.
        QVERIFY(sessions.open({QStringLiteral("ana"), 0}, t0) != sessions.open({QStringLiteral("ana"), 0}, t0));

        // Checks the throttle's waits directly, with no server.
        web::LoginThrottle throttle;
        // An address used only here.
        const QString addr = QStringLiteral("10.0.0.9");
        // The first FreeTries failures need no wait before each try.
        for (int i = 0; i < web::LoginThrottle::FreeTries; ++i) {
            QCOMPARE(throttle.waitSeconds(addr, QStringLiteral("x"), t0), 0);
            throttle.failed(addr, QStringLiteral("x"), t0);
        }
        // After those failures the same address and name wait 1 second, and so do the same name
        // from another address and another name from the same address.
        QCOMPARE(throttle.waitSeconds(addr, QStringLiteral("X"), t0), 1);
        QCOMPARE(throttle.waitSeconds(QStringLiteral("10.0.0.8"), QStringLiteral("x"), t0), 1); // the name
        QCOMPARE(throttle.waitSeconds(addr, QStringLiteral("y"), t0), 1);                       // the address
        // A second later there is no wait.
        QCOMPARE(throttle.waitSeconds(addr, QStringLiteral("x"), t0.addSecs(1)), 0);
        // One more failure at that time.
        throttle.failed(addr, QStringLiteral("x"), t0.addSecs(1));
        // One more failure raises the wait to 2 seconds.
        QCOMPARE(throttle.waitSeconds(addr, QStringLiteral("x"), t0.addSecs(1)), 2);
        // Twenty more failures at t0.
        for (int i = 0; i < 20; ++i)
            throttle.failed(addr, QStringLiteral("x"), t0);
        // The wait stops growing at MaxWaitSeconds.
        QCOMPARE(throttle.waitSeconds(addr, QStringLiteral("x"), t0), web::LoginThrottle::MaxWaitSeconds);
    }
};

// Creates the application object the services and the network client need, and runs the test
// functions in declaration order.
QTEST_MAIN(WebServerTest)
#include "webserver_test.moc"
