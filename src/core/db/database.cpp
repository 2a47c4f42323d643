/*
 * Provides the database layer for both engines. Connection opens either an encrypted SQLCipher
 * file or a PostgreSQL session from one location string, Statement wraps a prepared query on
 * whichever is open, and Transaction nests through savepoints. Most Connection and Statement
 * methods check for a server session first and forward to it, otherwise they use the raw engine
 * handle, and failures are thrown as DbError. Opening a file sorts failures into missing, locked,
 * wrong key and not a database using the file's size, the engine's result and a signature read.
 * Each connection's statement cache is dropped on close and on rekey.
 */
#include "core/db/database.h"

#include "core/db/keyedopen.h"
#include "core/db/pgengine.h"

#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace velmora::db {

namespace {

// Every SQLCipher file has a whole number of pages; the smallest page is 512.
constexpr qint64 MinPageSize = 512;

// Each embedded double quote is doubled before the name is wrapped in quotes: a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// What the file's size says before any key is tried: every encrypted file
// is a whole number of pages.  Only stat() here: opening and closing the
// file through a descriptor of our own would drop every POSIX lock this
// process holds on it, those of a connection already open included, and
// another process could then delete our journal under us.
OpenError classifyBySize(const QFileInfo &info)
{
    // Example: a 4096-byte file passes, while a 1000-byte file (not a multiple of 512) or an empty
    // file is NotADatabase.
    const qint64 size = info.size();
    if (size == 0 || size % MinPageSize != 0)
        return OpenError::NotADatabase;
    return OpenError::None;
}

// The engine reads the file without a key: a plain SQLite database opens,
// an encrypted one does not.  Called only after the key failed; the engine
// keeps its descriptors open while this process holds locks on the file.
bool isPlainDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    bool plain = false;
    // The file is opened read-only with no key. If the schema can be read, the file is plain
    // SQLite. close_v2 accepts null, so it runs on every outcome.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        plain = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return plain;
}

// Application functions the statements call under the same names on both
// engines.  velmora_val(x): the leading number of a text, 0 when there is
// none (the server has the same function in SQL).
void leadingNumber(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // The function is registered with exactly one argument, so only argv[0] is read.
    Q_UNUSED(argc);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The longest leading "[+-]digits[.digits][e[+-]digits]" after blanks.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    // Example: "  -12.5e3xyz" skips two blanks, reads the sign, 12, .5 and e3, and gives -12500.
    // ".5" gives 0.5, and "abc" gives 0.0.
    int i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    const int start = i;
    const auto digits = [&] {
        const int from = i;
        while (i < size && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < size && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool any = digits();
    if (i < size && text[i] == '.') {
        ++i;
        any = digits() || any;
    }
    if (!any) {
        sqlite3_result_double(context, 0.0);
        return;
    }
    // end stays before an exponent that has no digits, so "5e" and "5e+" both read as 5.
    int end = i;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits())
            end = i;
    }
    sqlite3_result_double(context, QByteArray(text + start, end - start).toDouble());
}

} // namespace

OpenError keyedOpenFailure(int resultCode, const QString &path)
{
    // Masking with 0xff reduces an extended result code to its primary code; SQLITE_BUSY_SNAPSHOT,
    // for example, is handled as SQLITE_BUSY.
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
        // A wrong key and a foreign file both give NOTADB. A file that opens without a key, or
        // whose size is not whole pages, is NotADatabase; anything else counts as a wrong key.
        if (isPlainDatabase(path) || classifyBySize(QFileInfo(path)) != OpenError::None)
            return OpenError::NotADatabase;
        return OpenError::WrongKey;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenError::Locked;
    default:
        return OpenError::Other;
    }
}

bool isServerLocation(const QString &location)
{
    // Examples: "host=db1 dbname=calls" is a server location, while a path beginning with a slash
    // is not, because the pattern is anchored at the start.
    const QString text = location.trimmed();
    if (text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return true;
    // "key=value" pairs: a file path never starts with one of the keys.
    static const QRegularExpression pairs(QStringLiteral("^(host|hostaddr|dbname|port|user|service)\\s*=\\s*\\S"));
    return pairs.match(text).hasMatch();
}

struct Connection::Cache
{
    std::map<QString, std::unique_ptr<Statement>> statements;
    int versionTable = -1; // server: whether the change counter exists (-1 not asked)
};

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

// Example: "calls.db" gives "calls.db.compact.lock", the lock that compactDatabase holds for its
// whole run.
QString Connection::compactionLockPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".compact.lock");
}

namespace {

// The earlier program kept its calls in an Access (Jet/ACE) file; its pages
// are as large as ours, so only its signature tells it apart from a file
// that the key does not open.  Read only where no connection of this process
// can have the file open (a closed descriptor drops the engine's locks).
bool isAccessFile(const QString &path)
{
    QFile file(path);
    // Bytes 4 onwards of the first 32 are compared with the two signatures. A file that cannot be
    // read gives an empty head and matches neither.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(32).mid(4) : QByteArray();
    return head.startsWith("Standard Jet DB") || head.startsWith("Standard ACE DB");
}

QString notACallDatabase(const QString &path)
{
    if (isAccessFile(path))
        return QStringLiteral("A database of the earlier program (Microsoft Access): this version does not read its "
                              "data: %1")
            .arg(path);
    return QStringLiteral("Not an encrypted call database: %1").arg(path);
}

} // namespace

OpenError Connection::open(const QString &path, const QString &key, bool create)
{
    // Any earlier handle or session is closed first, so open() also serves to reopen. m_path is
    // kept even when this attempt fails.
    close();
    m_lastError.clear();
    m_path = path;

    if (isServerLocation(path)) {
        // The session is stored only after it opened, so a failed server open leaves the
        // connection closed with the session's text in m_lastError. A progress handler set earlier
        // is passed on.
        auto session = std::make_shared<pg::Session>();
        if (!session->open(path, m_serverPassword, m_busyTimeoutMs, &m_lastError))
            return OpenError::Other;
        m_pg = std::move(session);
        m_pg->setProgress(m_keepGoing);
        m_cache = std::make_unique<Cache>();
        return OpenError::None;
    }

    const QFileInfo info(path);
    if (!info.exists() && !create) {
        m_lastError = QStringLiteral("Database file not found: %1").arg(path);
        return OpenError::FileMissing;
    }
    if (info.exists() && !info.isFile()) {
        m_lastError = QStringLiteral("Not a file: %1").arg(path);
        return OpenError::Other;
    }
    // The lock is probed only when its file exists. A failed tryLock(0) means a compaction holds
    // it; a successful one is released at once so compaction can still take it.
    if (QFileInfo::exists(compactionLockPath(path))) {
        QLockFile marker(compactionLockPath(path));
        if (!marker.tryLock(0)) {
            m_lastError = QStringLiteral("The database is being compacted");
            return OpenError::Locked;
        }
        marker.unlock();
    }
    // Size is not judged when creating on a zero-byte file, because that empty file is the start
    // of a new database.
    if (info.exists() && !(create && info.size() == 0)) {
        const OpenError shape = classifyBySize(info);
        if (shape != OpenError::None) {
            m_lastError = notACallDatabase(path);
            return shape;
        }
    }
    // The key is tested after the size checks, so a foreign file opened with an empty key still
    // reports NotADatabase.
    if (key.isEmpty()) {
        // An empty key would make SQLCipher read and write plain files.
        m_lastError = QStringLiteral("No database password");
        return OpenError::WrongKey;
    }

    sqlite3 *db = nullptr;
    // Without CREATE, the engine refuses a missing file; the check above has already reported that
    // case as FileMissing.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        m_lastError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        return OpenError::Other;
    }
    const QByteArray keyBytes = key.toUtf8();
    sqlite3_key(db, keyBytes.constData(), int(keyBytes.size()));
    sqlite3_busy_timeout(db, m_busyTimeoutMs);
    // velmora_val is registered on every file connection as deterministic, so the engine may reuse
    // its result for equal inputs.
    sqlite3_create_function_v2(db, "velmora_val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, leadingNumber,
                               nullptr, nullptr, nullptr);

    // The first read decrypts page 1: a wrong key fails here and nothing
    // has been written to the file yet.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            rc = (rc == SQLITE_ROW || rc == SQLITE_DONE) ? SQLITE_OK : rc;
        }
        sqlite3_finalize(stmt);
    }
    if (rc != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        // The failing code, whether from the key read or the journal switch, is classified only
        // after the handle is closed.
        OpenError error = keyedOpenFailure(rc, path);
        // Read only now: no connection of this process can hold a file the
        // key does not open, so this descriptor drops nobody's locks.
        if (error == OpenError::WrongKey && isAccessFile(path))
            error = OpenError::NotADatabase;
        if (error == OpenError::NotADatabase)
            m_lastError = notACallDatabase(path);
        return error;
    }
    // A call table with its nine indexes outgrows SQLite's 2 MB default at
    // once: every booking and report then reads and decrypts the same pages
    // again.  The cache is filled only as pages are used.
    sqlite3_exec(db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    // cache_size -65536 counts in KiB, a limit of 64 MiB for this connection. The handle is stored
    // only after every check passed, so isOpen() never sees a half-opened file.
    m_db = db;
    m_cache = std::make_unique<Cache>();
    return OpenError::None;
}

bool Connection::isOpen() const
{
    return m_db != nullptr || m_pg != nullptr;
}

void Connection::close()
{
    // Cached statements are finalized before the handle closes, so close_v2 has none of them left
    // to wait for.
    m_cache.reset();
    if (m_pg) {
        m_pg->close();
        m_pg.reset();
    }
    if (m_db) {
        // close_v2 waits for statements still held by callers.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// The function is kept even while closed, so a later server open passes it on. On a file, the
// engine calls back every `steps` virtual-machine instructions.
void Connection::setProgressHandler(std::function<bool()> keepGoing, int steps)
{
    m_keepGoing = std::move(keepGoing);
    if (m_pg) {
        m_pg->setProgress(m_keepGoing);
        return;
    }
    if (!m_db)
        return;
    if (!m_keepGoing) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        return;
    }
    // The callback holds this connection's address, so the connection must not move while the
    // handler is installed. Returning 1 interrupts the running statement.
    sqlite3_progress_handler(
        m_db, steps,
        [](void *self) -> int {
            const auto *conn = static_cast<const Connection *>(self);
            return conn->m_keepGoing && !conn->m_keepGoing() ? 1 : 0;
        },
        this);
}

void Connection::exec(const QString &sql)
{
    if (m_pg) {
        m_pg->exec(sql);
        return;
    }
    if (!m_db)
        throw DbError(SQLITE_MISUSE, QStringLiteral("The database is not open"));
    char *message = nullptr;
    // The engine's own message is copied and then freed. Without one, the generic text for the
    // result code is used.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        m_lastError = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw DbError(rc, m_lastError);
    }
}

Statement Connection::prepare(const QString &sql)
{
    if (m_pg)
        return Statement(this, std::make_unique<pg::Query>(m_pg, sql));
    if (!m_db)
        throw DbError(SQLITE_MISUSE, QStringLiteral("The database is not open"));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed, and only the first statement of the text is prepared. SQL that
    // holds only blanks or comments yields a null stmt, which is refused below.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        throw DbError(rc, m_lastError);
    }
    if (!stmt)
        throw DbError(SQLITE_MISUSE, QStringLiteral("Empty statement"));
    return Statement(this, stmt);
}

Statement &Connection::cached(const QString &sql)
{
    if (!isOpen())
        throw DbError(SQLITE_MISUSE, QStringLiteral("The database is not open"));
    // Statements are keyed by their exact SQL text. A reused one is reset and its bindings
    // cleared, and the reference stays valid until close or rekey clears the cache.
    auto &slot = m_cache->statements[sql];
    if (!slot)
        slot = std::make_unique<Statement>(prepare(sql));
    else
        slot->reset();
    return *slot;
}

qint64 Connection::lastInsertId() const
{
    if (m_pg)
        return m_pg->lastInsertId();
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Only a server session reports lost writes; a file connection always returns an empty list.
QList<Connection::LostWrite> Connection::takeLostWrites()
{
    QList<LostWrite> lost;
    if (m_pg) {
        for (const pg::Session::LostWrite &w : m_pg->takeLostWrites())
            lost.append(LostWrite{w.label, w.code, w.message});
    }
    return lost;
}

int Connection::changes() const
{
    if (m_pg)
        return m_pg->changes();
    return m_db ? sqlite3_changes(m_db) : 0;
}

QString Connection::quoteName(const QString &name) const
{
    // The server folds unquoted names to lower case, so a name is lowered before quoting to match
    // tables that were created unquoted.
    return quoteIdentifier(m_pg ? name.toLower() : name);
}

bool Connection::inTransaction() const
{
    if (m_pg)
        return m_pg->inTransaction();
    // The engine leaves autocommit only while a transaction is open.
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::beginTransaction()
{
    // On a file, BEGIN IMMEDIATE takes the write lock at once, so a busy database fails at the
    // start rather than partway through the work.
    if (m_pg)
        m_pg->begin();
    else
        exec(QStringLiteral("BEGIN IMMEDIATE"));
}

int Connection::schemaVersion()
{
    if (m_pg) {
        // The server keeps the version in a table of its own; without that table the version is 0.
        if (!m_pg->hasTable(QStringLiteral("velmora_schema")))
            return 0;
        Statement q = prepare(QStringLiteral("SELECT max(version) FROM velmora_schema"));
        return q.next() ? int(q.integer(0)) : 0;
    }
    Statement q = prepare(QStringLiteral("PRAGMA user_version"));
    return q.next() ? int(q.integer(0)) : 0;
}

void Connection::setSchemaVersion(int version)
{
    if (m_pg) {
        // The table holds a single row: the old row is deleted and the new one inserted.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS velmora_schema (version INTEGER NOT NULL)"));
        exec(QStringLiteral("DELETE FROM velmora_schema"));
        prepare(QStringLiteral("INSERT INTO velmora_schema (version) VALUES (?)")).bind(1, version).run();
        return;
    }
    // The step number is ours, never outside text.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool Connection::holdReaderLock()
{
    // A file connection needs no reader lock, so the answer is always true there.
    return m_pg ? m_pg->tryHoldLock(QStringLiteral("reader")) : true;
}

QStringList Connection::tables()
{
    if (m_pg)
        return m_pg->tables();
    QStringList names;
    // With ESCAPE, the underscore is literal, so only names starting with "sqlite_" are excluded.
    // Without it, "_" would match any character.
    Statement q = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                         "'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (q.next())
        names << q.text(0);
    return names;
}

bool Connection::PostojiTabela(const QString &table)
{
    // Names are compared in upper case, so "Calls" and "CALLS" match.
    const QString wanted = table.toUpper();
    const QStringList names = tables();
    return std::any_of(names.begin(), names.end(), [&](const QString &n) { return n.toUpper() == wanted; });
}

bool Connection::NedostajeKolona(const QString &table, const QString &column)
{
    if (!PostojiTabela(table))
        ShowMessage(table + QLatin1Char(' ') + MessageOr(143, QStringLiteral("Kreirajte Tabelu")));
    // A missing table makes the query fail, which goes to the caller's handler.
    Statement q = prepare(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(quoteName(table)));
    // Returns false as soon as a column name matches without regard to case, and true when none
    // does. LIMIT 1 is there because only the column list is needed.
    for (int i = 0; i < q.columnCount(); ++i) {
        if (q.columnName(i).compare(column, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

QString Connection::declaredType(const QString &table, const QString &column)
{
    if (m_pg)
        return m_pg->declaredType(table, column);
    // Rows of table_info carry the column name at index 1 and the declared type at index 2.
    // Unknown tables or columns give an empty string.
    Statement q = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (q.next()) {
        if (q.text(1).compare(column, Qt::CaseInsensitive) == 0)
            return q.text(2);
    }
    return QString();
}

int Connection::declaredWidth(const QString &table, const QString &column)
{
    // Example: "VARCHAR(40)" gives 40, while "INTEGER" or an empty type gives 0.
    static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto match = width.match(declaredType(table, column));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void Connection::rekey(const QString &newKey)
{
    if (m_pg)
        throw DbError(SQLITE_MISUSE, QStringLiteral("A database server keeps its own passwords"));
    if (!m_db)
        throw DbError(SQLITE_MISUSE, QStringLiteral("The database is not open"));
    if (newKey.isEmpty())
        throw DbError(SQLITE_MISUSE, QStringLiteral("The database password must not be empty"));
    // Cached statements are finalized before the journal switch and the re-encryption, so none is
    // left pending on the handle.
    m_cache->statements.clear();
    // Re-encryption rewrites every page in place, which the WAL journal does
    // not allow; the file goes through rollback mode and back.
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    const QByteArray keyBytes = newKey.toUtf8();
    const int rc = sqlite3_rekey(m_db, keyBytes.constData(), int(keyBytes.size()));
    if (rc != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        // On failure the connection is put back into WAL mode before the error is thrown, so it
        // keeps working under the old key.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        throw DbError(rc, m_lastError);
    }
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

qint64 Connection::dataVersion()
{
    // Asked before every priced call: keep the statement prepared, and reset
    // it at once so it never holds a read snapshot open between calls.  A
    // server counts the changes to the price lists in a table of its own.
    if (m_pg && m_cache->versionTable < 0)
        m_cache->versionTable = m_pg->hasTable(QStringLiteral("velmora_data_version")) ? 1 : 0;
    // versionTable is asked of the server only once per cache: -1 means not yet asked, and 0 means
    // the counter table is absent, so the version is always 0.
    if (m_pg && m_cache->versionTable == 0)
        return 0;
    Statement &q =
        cached(m_pg ? QStringLiteral("SELECT n FROM velmora_data_version") : QStringLiteral("PRAGMA data_version"));
    const qint64 version = q.next() ? q.integer(0) : 0;
    q.reset();
    return version;
}

// ---------------------------------------------------------------- Statement

Statement::Statement() = default;

Statement::Statement(Connection *conn, sqlite3_stmt *stmt) : m_conn(conn), m_stmt(stmt) {}

Statement::Statement(Connection *conn, std::unique_ptr<pg::Query> query) : m_conn(conn), m_pg(std::move(query)) {}

Statement::~Statement()
{
    // Only an owned handle is finalized, and a moved-from statement holds null.
    if (m_stmt && m_ownsStmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_conn(other.m_conn), m_stmt(other.m_stmt), m_pg(std::move(other.m_pg)), m_ownsStmt(other.m_ownsStmt)
{
    // The source's handle is nulled so only one of the two ever finalizes it.
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        if (m_stmt && m_ownsStmt)
            sqlite3_finalize(m_stmt);
        m_conn = other.m_conn;
        m_stmt = other.m_stmt;
        m_pg = std::move(other.m_pg);
        m_ownsStmt = other.m_ownsStmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::check(int rc) const
{
    if (rc == SQLITE_OK)
        return;
    // The message comes from the statement's database when one exists, otherwise from the generic
    // text for the code.
    sqlite3 *db = m_stmt ? sqlite3_db_handle(m_stmt) : nullptr;
    throw DbError(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
}

Statement &Statement::bind(int index, const QString &text)
{
    // A null QString binds SQL NULL, while an empty but non-null string binds empty text.
    if (text.isNull())
        return bindNull(index);
    return bindText(index, text.toUtf8());
}

Statement &Statement::bindText(int index, const QByteArray &utf8)
{
    if (m_pg) {
        m_pg->bind(index, utf8);
        return *this;
    }
    // SQLITE_TRANSIENT makes the engine copy the bytes, so the temporary UTF-8 array may go right
    // after.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    if (m_pg) {
        m_pg->bind(index, QByteArray::number(value));
        return *this;
    }
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    if (m_pg) {
        // 17 significant digits are enough to read the same double back on the server.
        m_pg->bind(index, QByteArray::number(value, 'g', 17));
        return *this;
    }
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, Money value)
{
    // Money is bound as its integer count of units.
    return bind(index, value.units());
}

Statement &Statement::bind(int index, const QDateTime &value)
{
    // An invalid date-time binds NULL; a valid one binds ISO text.
    if (!value.isValid())
        return bindNull(index);
    return bind(index, toIsoText(value));
}

Statement &Statement::bindBool(int index, bool value)
{
    return bind(index, qint64(value ? 1 : 0));
}

Statement &Statement::bindNull(int index)
{
    if (m_pg) {
        m_pg->bind(index, std::nullopt);
        return *this;
    }
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

static int parameterIndex(const Statement &st, sqlite3_stmt *stmt, const pg::Query *query, const char *name)
{
    Q_UNUSED(st);
    // Index 0 means the statement has no parameter of that name, which is thrown as SQLITE_RANGE.
    const int index = query ? query->parameterIndex(QByteArray(name)) : sqlite3_bind_parameter_index(stmt, name);
    if (index == 0)
        throw DbError(SQLITE_RANGE, QStringLiteral("No parameter %1").arg(QString::fromUtf8(name)));
    return index;
}

Statement &Statement::bind(const char *name, const QString &text)
{
    return bind(parameterIndex(*this, m_stmt, m_pg.get(), name), text);
}

Statement &Statement::bind(const char *name, qint64 value)
{
    return bind(parameterIndex(*this, m_stmt, m_pg.get(), name), value);
}

Statement &Statement::bind(const char *name, Money value)
{
    return bind(parameterIndex(*this, m_stmt, m_pg.get(), name), value);
}

Statement &Statement::bind(const char *name, const QDateTime &value)
{
    return bind(parameterIndex(*this, m_stmt, m_pg.get(), name), value);
}

Statement &Statement::bindAll(const QVariantList &values)
{
    // Values bind to positions 1, 2, 3 in list order. Invalid or null variants bind NULL.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const int index = i + 1;
        if (!v.isValid() || v.isNull()) {
            bindNull(index);
            continue;
        }
        const int type = v.metaType().id();
        // Money is checked before the switch because its type id is not a fixed constant that a
        // case label could use.
        if (type == qMetaTypeId<Money>()) {
            bind(index, v.value<Money>());
            continue;
        }
        switch (type) {
        case QMetaType::Bool:
            bindBool(index, v.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            bind(index, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Unsigned values above the largest qint64 wrap to negative numbers in this cast.
            bind(index, qint64(v.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            bind(index, v.toDouble());
            break;
        case QMetaType::QDateTime:
            bind(index, v.toDateTime());
            break;
        case QMetaType::QDate:
            bind(index, toIsoText(v.toDate()));
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // The server receives the bytes in its hex input form: "\x" followed by hex digits.
            if (m_pg)
                m_pg->bind(index, QByteArray("\\x") + bytes.toHex());
            else
                check(sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
            break;
        }
        default:
            bind(index, v.toString());
            break;
        }
    }
    return *this;
}

bool Statement::next()
{
    if (m_pg)
        return m_pg->next();
    if (!m_stmt)
        throw DbError(SQLITE_MISUSE, QStringLiteral("Statement not prepared"));
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before the reset, and the reset lets the statement be stepped again
    // later.
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    sqlite3_reset(m_stmt);
    throw DbError(rc, message);
}

int Statement::run()
{
    if (m_pg)
        return m_pg->run();
    // Every result row is stepped through and discarded; the change count refers to the last
    // insert, update or delete.
    while (next()) {
    }
    const int changed = sqlite3_changes(sqlite3_db_handle(m_stmt));
    // A finished statement must not keep its read transaction open.
    sqlite3_reset(m_stmt);
    return changed;
}

void Statement::reset()
{
    if (m_pg) {
        m_pg->reset();
        m_pg->clearBindings();
        return;
    }
    if (!m_stmt)
        return;
    // Clearing the bindings lets a reused cached statement start with every parameter NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    if (m_pg)
        return m_pg->columnCount();
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int index) const
{
    if (m_pg)
        return m_pg->columnName(index);
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

int Statement::columnIndex(const QString &name) const
{
    const int count = columnCount();
    // The first column whose name matches without regard to case wins; -1 means none does.
    for (int i = 0; i < count; ++i) {
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Statement::indexOf(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw DbError(SQLITE_RANGE, QStringLiteral("No column %1").arg(name));
    return index;
}

bool Statement::isNull(int index) const
{
    if (m_pg)
        return m_pg->isNull(index);
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

QString Statement::text(int index) const
{
    if (m_pg)
        return m_pg->text(index);
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    // A NULL column gives a null QString. The byte count bounds the text that is read.
    if (!data)
        return QString();
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, index));
}

qint64 Statement::integer(int index) const
{
    if (m_pg)
        return m_pg->integer(index);
    return sqlite3_column_int64(m_stmt, index);
}

double Statement::real(int index) const
{
    if (m_pg)
        return m_pg->real(index);
    return sqlite3_column_double(m_stmt, index);
}

Money Statement::money(int index) const
{
    // Amounts are stored as ten-thousandths; arithmetic in SQL may turn them
    // into a real count of ten-thousandths, which rounds by the currency rule.
    if (m_pg) {
        if (m_pg->isFractional(index))
            return Money::fromUnits(qint64(roundHalfEven(m_pg->real(index), 0)));
        return Money::fromUnits(m_pg->integer(index));
    }
    // Example: a real 12345.5 units rounds half-even to 12346, and 12344.5 rounds to 12344.
    if (sqlite3_column_type(m_stmt, index) == SQLITE_FLOAT)
        return Money::fromUnits(qint64(roundHalfEven(sqlite3_column_double(m_stmt, index), 0)));
    return Money::fromUnits(sqlite3_column_int64(m_stmt, index));
}

QDateTime Statement::dateTime(int index) const
{
    // A NULL column gives an invalid QDateTime.
    if (isNull(index))
        return QDateTime();
    return fromIsoText(text(index));
}

bool Statement::truth(int index) const
{
    if (m_pg)
        return m_pg->integer(index) != 0;
    return sqlite3_column_int64(m_stmt, index) != 0;
}

QVariant Statement::value(int index) const
{
    if (m_pg)
        return m_pg->value(index);
    // A NULL column gives an invalid QVariant, and integers come back as qint64.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue(qint64(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant::fromValue(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT:
        return QVariant::fromValue(text(index));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, index));
        return QVariant::fromValue(QByteArray(data, sqlite3_column_bytes(m_stmt, index)));
    }
    default:
        return QVariant();
    }
}

QString Statement::declaredType(int index) const
{
    if (m_pg)
        return m_pg->declaredType(index);
    const char *type = sqlite3_column_decltype(m_stmt, index);
    return type ? QString::fromUtf8(type) : QString();
}

// -------------------------------------------------------------- Transaction

namespace {
// One counter serves every connection, so savepoint names are unique across the process.
int g_savepointCounter = 0;
}

Transaction::Transaction(Connection &conn, const QString &label) : m_conn(conn)
{
    // Example: the outer Transaction issues BEGIN; one nested inside it issues SAVEPOINT
    // velmora_sp1, and the next nested one velmora_sp2.
    if (!conn.inTransaction()) {
        conn.beginTransaction();
    } else {
        m_savepoint = QStringLiteral("velmora_sp%1").arg(++g_savepointCounter);
        conn.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
        if (conn.m_pg && !label.isEmpty())
            conn.m_pg->labelSavepoint(m_savepoint, label);
    }
}

Transaction::~Transaction()
{
    // Reached without commit(), the destructor undoes the work. A closed connection has nothing
    // left to undo.
    if (m_done || !m_conn.isOpen())
        return;
    try {
        // The transaction is checked first because the engine may already have rolled it back.
        if (m_savepoint.isEmpty()) {
            if (m_conn.inTransaction())
                m_conn.exec(QStringLiteral("ROLLBACK"));
        } else {
            // ROLLBACK TO keeps the savepoint open, so RELEASE follows to remove it, while the
            // outer transaction goes on.
            m_conn.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            m_conn.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        }
    } catch (const DbError &e) {
        // The engine may already have rolled the whole transaction back.
        UpisiGresku(QStringLiteral("Transaction rollback"), QString::number(e.code()), e.message());
    }
}

// For the transaction open now, until it ends: what runs after its commit
// (the alarms after a pass) is answered row by row again.
WriteBehind::WriteBehind(Connection &conn) : m_conn(conn)
{
    // Only a server session has a write-behind mode; on a file connection this object does
    // nothing.
    if (m_conn.m_pg)
        m_conn.m_pg->setWriteBehind(true);
}

WriteBehind::~WriteBehind()
{
    if (m_conn.m_pg)
        m_conn.m_pg->setWriteBehind(false);
}

void Transaction::commit()
{
    if (m_done)
        return;
    // An inner commit only releases its savepoint; the data is committed when the outermost
    // Transaction commits.
    if (m_savepoint.isEmpty())
        m_conn.exec(QStringLiteral("COMMIT"));
    else
        m_conn.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    // m_done is set only after the statement succeeded, so a throwing COMMIT still leaves the
    // destructor to roll back.
    m_done = true;
}

} // namespace velmora::db
