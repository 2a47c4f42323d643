#pragma once

// A large call database for the report benchmarks: calls spread over three
// years (2022-2024) on eight registered outside lines and one line missing
// from Direktne, 240 extensions with their rooms, dialled numbers under the
// prefixes of Tarifiranje, account codes with holders in Account, a
// Kalendar row for every day, and one incoming call for every two outgoing
// ones.  Made once with the project's schema and kept:
// every report benchmark opens the same file.
//
// Where: "--report-db=PATH" on the command line, else VELMORA_REPORT_DB, else
// velmora-report-<calls>.mdb in the temporary folder.  How many calls:
// "--report-calls=N", else VELMORA_REPORT_CALLS, else 10,000,000.  A file
// that exists is used as it is; delete it to make a new one.  On a
// PostgreSQL server the same rows are kept in a schema of their own
// (reportdatabaseserver.h).

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/money.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace velmora::bench {

struct ReportDatabase
{
    QString path;
    QString key = QStringLiteral("k71-m");
    qint64 calls = 10000000;
    QDate first = QDate(2022, 1, 1);
    QDate last = QDate(2024, 12, 31);
};

namespace reportdb {

struct Prefix
{
    const char *prefix;
    const char *name;
    int digits; // digits after the prefix
    int centsPerMinute;
    int weight;
};

// Fixed network, mobile networks and abroad, roughly as an office dials.
inline const Prefix Prefixes[] = {
    {"011", "Beograd", 7, 3, 30},
    {"021", "Novi Sad", 6, 6, 6},
    {"018", "Niš", 6, 6, 4},
    {"034", "Kragujevac", 6, 6, 3},
    {"024", "Subotica", 6, 6, 2},
    {"031", "Užice", 6, 6, 1},
    {"060", "@Mobilna A1", 7, 12, 6},
    {"061", "@Mobilna A1", 7, 12, 4},
    {"062", "@Mobilna Telenor", 7, 12, 6},
    {"063", "@Mobilna Telenor", 7, 12, 8},
    {"064", "@Mobilna Telekom", 7, 12, 10},
    {"065", "@Mobilna Telekom", 7, 12, 6},
    {"066", "@Mobilna Telekom", 7, 12, 3},
    {"069", "@Mobilna Telenor", 7, 12, 2},
    {"0049", "Nemačka", 9, 40, 2},
    {"0043", "Austrija", 9, 40, 1},
    {"0039", "Italija", 9, 45, 1},
    {"0041", "Švajcarska", 9, 60, 1},
    {"001", "SAD i Kanada", 10, 50, 1},
    {"00387", "BiH", 8, 35, 2},
    {"00385", "Hrvatska", 8, 35, 1},
    {"00382", "Crna Gora", 8, 35, 1},
};

// Where the generated rows go: one implementation per engine.  The
// generator states each table's rows as an INSERT with "?" for the values
// it binds and constants for the rest.
class Rows
{
public:
    virtual ~Rows() = default;
    virtual void text(int i, const char *s, int n) = 0;
    virtual void integer(int i, qint64 v) = 0;
    virtual void null(int i) = 0;
    virtual void run() = 0;
    // Everything written is in the database (the server's rows go in batches).
    virtual void finish() {}
};

class Target
{
public:
    virtual ~Target() = default;
    virtual std::unique_ptr<Rows> rows(const char *insertSql) = 0;
};

// One table's rows, the values bound in order of the "?" placeholders.
class Insert
{
public:
    Insert(Target &target, const char *sql) : m_rows(target.rows(sql)) {}
    Insert &text(int i, const char *s, int n = -1)
    {
        m_rows->text(i, s, n);
        return *this;
    }
    Insert &integer(int i, qint64 v)
    {
        m_rows->integer(i, v);
        return *this;
    }
    Insert &null(int i)
    {
        m_rows->null(i);
        return *this;
    }
    void run() { m_rows->run(); }
    void finish() { m_rows->finish(); }

private:
    std::unique_ptr<Rows> m_rows;
};

// Bare SQLCipher statements: the generator binds millions of rows.
class SqliteRows final : public Rows
{
public:
    SqliteRows(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw db::DbError(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
        m_db = db;
    }
    ~SqliteRows() override { sqlite3_finalize(m_stmt); }
    void text(int i, const char *s, int n) override { sqlite3_bind_text(m_stmt, i, s, n, SQLITE_TRANSIENT); }
    void integer(int i, qint64 v) override { sqlite3_bind_int64(m_stmt, i, v); }
    void null(int i) override { sqlite3_bind_null(m_stmt, i); }
    void run() override
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            throw db::DbError(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

class SqliteTarget final : public Target
{
public:
    explicit SqliteTarget(sqlite3 *db) : m_db(db) {}
    std::unique_ptr<Rows> rows(const char *insertSql) override { return std::make_unique<SqliteRows>(m_db, insertSql); }

private:
    sqlite3 *m_db;
};

inline void exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        throw db::DbError(sqlite3_errcode(db), text);
    }
}

inline bool isHoliday(const QDate &d)
{
    const int md = d.month() * 100 + d.day();
    return md == 101 || md == 102 || md == 107 || md == 215 || md == 216 || md == 501 || md == 502 || md == 1111;
}

// Incoming calls, half as many as the outgoing ones, spread over the days
// the same way; from their own random source, so the outgoing calls stay
// what they were before incoming calls were added.
inline void writeIncoming(Target &db, const ReportDatabase &target, const std::vector<QDate> &days,
                          const std::vector<double> &weights, double weightSum)
{
    std::mt19937_64 rng(20240102);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::exponential_distribution<double> duration(1.0 / 180.0);
    std::normal_distribution<double> busyHour(10.5 * 3600, 2.5 * 3600);
    Insert call(db, "INSERT INTO Incoming (Datum, Lokal, Soba, CO, Transfer, Broj, Trajanje, Ring, Stampa, Vreme) "
                    "VALUES (?, ?, ?, ?, '', ?, ?, ?, 0, ?)");
    const qint64 total = target.calls / 2;
    qint64 written = 0;
    double carried = 0;
    std::vector<int> seconds;
    char buf[64];
    for (size_t di = 0; di < days.size(); ++di) {
        carried += double(total) * weights[di] / weightSum;
        qint64 count = qint64(carried) - written;
        if (di + 1 == days.size())
            count = total - written;
        seconds.clear();
        for (qint64 i = 0; i < count; ++i)
            seconds.push_back(int(std::clamp(busyHour(rng), 0.0, 86399.0)));
        std::sort(seconds.begin(), seconds.end());
        const QByteArray date = days[di].toString(u"yyyy-MM-dd").toLatin1();
        for (int s : seconds) {
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
            const QByteArray vreme(buf);
            const QByteArray datum = date + ' ' + vreme;
            const int ext = 100 + std::min(uniform(0, 239), uniform(0, 239));
            const QByteArray lokal = QByteArray::number(ext);
            const QByteArray soba = QByteArray::number(ext + 100);
            const QByteArray co = QByteArray::number(1 + std::min(uniform(0, 7), uniform(0, 7))).rightJustified(2, '0');
            QByteArray broj; // one call in ten without the caller's number
            if (uniform(0, 9) > 0) {
                broj = uniform(0, 1) ? "011" : "064";
                for (int d = 0; d < 7; ++d)
                    broj += char('0' + uniform(d == 0 ? 1 : 0, 9));
            }
            const int secs = std::min(int(duration(rng)) + 2, 4 * 3600);
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
            const QByteArray trajanje(buf);
            const int ring = uniform(1, 30);
            std::snprintf(buf, sizeof buf, "00:%02d", ring);
            call.text(1, datum.constData())
                .text(2, lokal.constData())
                .text(3, soba.constData())
                .text(4, co.constData())
                .text(5, broj.constData())
                .text(6, trajanje.constData())
                .text(7, buf)
                .text(8, vreme.constData())
                .run();
            ++written;
        }
    }
    call.finish();
}

// Writes every row of the database: the same rows, in the same order, on
// either engine.
inline void fill(Target &db, const ReportDatabase &target)
{
    std::mt19937_64 rng(20240101);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    {
        Insert line(db, "INSERT INTO Direktne (Linija, Broj, CenaImp, Start, Tarifiranje, FaktorCene, TarifniPaket, "
                        "Seconds_Ignore) VALUES (?, ?, 0, 0, 1, 1, 0, 0)");
        for (int l = 1; l <= 8; ++l) {
            const QByteArray code = QByteArray::number(l).rightJustified(2, '0');
            const QByteArray number = "01130010" + code;
            line.text(1, code.constData()).text(2, number.constData()).run();
        }
        line.finish();
        Insert prefix(db, "INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES (?, ?, 'G1', 0)");
        for (const Prefix &p : Prefixes)
            prefix.text(1, p.prefix).text(2, p.name).run();
        prefix.finish();
        Insert account(db, "INSERT INTO Account (Account, Korisnik) VALUES (?, ?)");
        for (int a = 1; a <= 30; ++a) {
            const QByteArray code = QByteArray::number(1000 + a);
            const QByteArray name = "Korisnik " + QByteArray::number(a);
            account.text(1, code.constData()).text(2, name.constData()).run();
        }
        account.finish();
        Insert day(db, "INSERT INTO Kalendar (VremeOd, VremeDo, Vikend, RadniDan, Datum, Naziv) "
                       "VALUES (?, ?, ?, ?, ?, ?)");
        for (QDate d = target.first; d <= target.last; d = d.addDays(1)) {
            const bool weekend = d.dayOfWeek() >= 6;
            const bool working = !weekend && !isHoliday(d);
            const QByteArray datum = d.toString(u"yyyy-MM-dd").toLatin1() + " 00:00:00";
            day.integer(1, working ? 480 : 0)
                .integer(2, working ? 960 : 0)
                .integer(3, weekend)
                .integer(4, working)
                .text(5, datum.constData())
                .text(6, working ? "Radni dan" : "Neradni dan")
                .run();
        }
        day.finish();
    }

    std::vector<int> prefixPick;
    for (int i = 0; i < int(std::size(Prefixes)); ++i)
        prefixPick.insert(prefixPick.end(), Prefixes[i].weight, i);

    // Weekdays get the most calls, weekends and holidays a fifth of them.
    std::vector<QDate> days;
    std::vector<double> weights;
    double weightSum = 0;
    for (QDate d = target.first; d <= target.last; d = d.addDays(1)) {
        const double w = (d.dayOfWeek() >= 6 || isHoliday(d)) ? 0.2 : 1.0;
        days.push_back(d);
        weights.push_back(w);
        weightSum += w;
    }

    Insert call(db, "INSERT INTO Log (Cena, Impuls, Datum, Lokal, Soba, CO, Transfer, Broj, Trajanje, AccCode, "
                    "Govornica, TarifaVrsta, ZapisPoslat, naplaceno, naplata, stampa, TrajanjeSek) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '0', 0, ?, ?, 0, ?)");
    std::exponential_distribution<double> duration(1.0 / 150.0);
    std::normal_distribution<double> busyHour(11.5 * 3600, 2.5 * 3600);
    qint64 written = 0;
    double carried = 0;
    std::vector<int> seconds;
    char buf[64];
    QElapsedTimer clock;
    clock.start();
    for (size_t di = 0; di < days.size(); ++di) {
        carried += double(target.calls) * weights[di] / weightSum;
        qint64 count = qint64(carried) - written;
        if (di + 1 == days.size())
            count = target.calls - written;
        const bool working = weights[di] > 0.5;
        seconds.clear();
        for (qint64 i = 0; i < count; ++i) {
            int s;
            if (uniform(0, 9) < (working ? 8 : 5))
                s = int(std::clamp(busyHour(rng), 6.0 * 3600, 20.0 * 3600));
            else
                s = uniform(0, 86399);
            seconds.push_back(s);
        }
        std::sort(seconds.begin(), seconds.end());
        const QByteArray date = days[di].toString(u"yyyy-MM-dd").toLatin1();
        for (int s : seconds) {
            std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", date.constData(), s / 3600, s / 60 % 60, s % 60);
            const QByteArray datum(buf);
            const int ext = 100 + std::min(uniform(0, 239), uniform(0, 239)); // lower numbers call more
            const QByteArray lokal = QByteArray::number(ext);
            const QByteArray soba = QByteArray::number(ext + 100);
            const int lineNo = uniform(0, 99) == 0 ? 9 : 1 + std::min(uniform(0, 7), uniform(0, 7));
            const QByteArray co = QByteArray::number(lineNo).rightJustified(2, '0');
            const Prefix &p = Prefixes[prefixPick[size_t(uniform(0, int(prefixPick.size()) - 1))]];
            QByteArray broj(p.prefix);
            for (int d = 0; d < p.digits; ++d)
                broj += char('0' + uniform(d == 0 ? 1 : 0, 9));
            const int secs = std::min(int(duration(rng)) + 3, 4 * 3600);
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
            const QByteArray trajanje(buf);
            const int minutes = (secs + 59) / 60;
            const qint64 price = qint64(minutes) * p.centsPerMinute * 100 + 500; // ten-thousandths
            const int accPick = uniform(0, 99);
            QByteArray acc;
            if (accPick < 30)
                acc = QByteArray::number(1001 + uniform(0, 29));
            else if (accPick < 32)
                acc = QByteArray::number(2001 + uniform(0, 9)); // codes nobody named
            const bool charged = uniform(0, 19) == 0;
            call.integer(1, price)
                .text(2, QByteArray::number(minutes).constData())
                .text(3, datum.constData())
                .text(4, lokal.constData())
                .text(5, soba.constData())
                .text(6, co.constData())
                .text(7, uniform(0, 49) == 0 ? QByteArray::number(100 + uniform(0, 239)).constData() : "")
                .text(8, broj.constData())
                .text(9, trajanje.constData())
                .text(10, acc.constData())
                .integer(11, charged);
            if (charged) {
                const int later = std::min(s + secs + 3600, 86399);
                std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", date.constData(), later / 3600, later / 60 % 60,
                              later % 60);
                call.text(12, buf);
            } else {
                call.null(12);
            }
            call.integer(13, secs);
            call.run();
            ++written;
            if (written % 1000000 == 0)
                std::fprintf(stderr, "  %lld calls written, %.0f s\n", static_cast<long long>(written),
                             double(clock.elapsed()) / 1000.0);
        }
    }
    call.finish();
    writeIncoming(db, target, days, weights, weightSum);
}

// Writes the whole file at `path`.
inline void generate(const ReportDatabase &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!db::createDatabase(path, target.key))
        throw db::DbError(0, QStringLiteral("cannot create %1").arg(path));
    db::Connection conn;
    if (conn.open(path, target.key) != db::OpenError::None)
        throw db::DbError(0, conn.lastErrorText());
    sqlite3 *db = conn.handle();
    // One pass, nothing to recover: no journal, no syncs, a large page cache.
    exec(db, "PRAGMA journal_mode = OFF");
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "PRAGMA cache_size = -2000000");
    exec(db, "BEGIN");
    SqliteTarget rows(db);
    fill(rows, target);
    exec(db, "COMMIT");
    // No ANALYZE: an installed file has no statistics either.
    exec(db, "PRAGMA journal_mode = WAL");
}

} // namespace reportdb

// Reads "--report-db=" and "--report-calls=" out of the arguments.
inline ReportDatabase reportDatabaseFromArguments(int &argc, char **argv)
{
    ReportDatabase target;
    const QByteArray calls = qgetenv("VELMORA_REPORT_CALLS");
    if (!calls.isEmpty())
        target.calls = calls.toLongLong();
    target.path = QString::fromLocal8Bit(qgetenv("VELMORA_REPORT_DB"));
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strncmp(a, "--report-db=", 12) == 0)
            target.path = QString::fromLocal8Bit(a + 12);
        else if (std::strncmp(a, "--report-calls=", 15) == 0)
            target.calls = QByteArray(a + 15).toLongLong();
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    target.calls = qMax<qint64>(1000, target.calls);
    if (target.path.isEmpty())
        target.path = QDir::temp().filePath(QStringLiteral("velmora-report-%1.mdb").arg(target.calls));
    return target;
}

// Runs the schema steps a database made by an earlier program lacks, and
// says how long they took: what an installation waits for once when the
// program is upgraded.
inline void upgradeReportSchema(const QString &location, const QString &key)
{
    db::Connection conn;
    if (conn.open(location, key) != db::OpenError::None)
        throw db::DbError(0, conn.lastErrorText());
    const int from = conn.schemaVersion();
    if (from >= db::SchemaVersion)
        return;
    QElapsedTimer clock;
    clock.start();
    db::createSchema(conn);
    std::fprintf(stderr, "Schema steps %d to %d on %s in %.1f s\n", from + 1, db::SchemaVersion, qPrintable(location),
                 double(clock.elapsed()) / 1000.0);
}

// Makes the file when it is missing, else brings its schema up to date;
// returns the seconds the making took (0 when it was there).
inline double ensureReportDatabase(const ReportDatabase &target)
{
    if (QFileInfo::exists(target.path)) {
        upgradeReportSchema(target.path, target.key);
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "Generating %lld calls into %s\n", static_cast<long long>(target.calls),
                 qPrintable(target.path));
    // Made under another name first, so a run stopped half-way leaves no
    // file that a later run would take for a whole one.
    const QString part = target.path + QStringLiteral(".part");
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(part + suffix);
    try {
        reportdb::generate(target, part);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "Generation failed: %s\n", e.what());
        throw;
    }
    if (!QFile::rename(part, target.path))
        throw db::DbError(0, QStringLiteral("cannot rename %1").arg(part));
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::fprintf(stderr, "Generated in %.1f s\n", seconds);
    return seconds;
}

} // namespace velmora::bench
