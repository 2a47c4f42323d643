#pragma once

#include "core/foundation/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::db {

namespace pg {
class Session;
class Query;
} // namespace pg

// Where the call database lives: an encrypted file (one machine) or a
// PostgreSQL server (several desks).
enum class Engine { SqlCipher, PostgreSql };

// True when the location is a PostgreSQL connection string
// ("postgresql://..." or "host=... dbname=...") rather than a file path.
bool isServerLocation(const QString &location);

// Why opening the call database failed; start-up maps these to its numbered
// messages (3045 locked/in use, 3356 opened exclusively elsewhere, ...).
enum class OpenError {
    None,
    FileMissing,  // no file at the path
    WrongKey,     // the password does not open the file
    NotADatabase, // the file is not a database at all
    Locked,       // another process holds the file exclusively
    Other,
};

// Thrown by the layer when a statement fails; every caller catches it in its
// own handler (log, optional box, go on).
class DbError : public std::exception
{
public:
    DbError(int code, QString message) : m_code(code), m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    int code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    int m_code;
    QString m_message;
    QByteArray m_utf8;
};

class Statement;

// One connection to the call database: the encrypted file or, when the
// location is a connection string, a PostgreSQL server.  The program's
// statements are written once; the differences stay in this layer.
class Connection final
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing file with the key (WAL journal, busy timeout).
    // create = true makes a new empty encrypted file when none exists.
    // The engine cannot tell a wrong key from a file that is no database, so
    // the file's shape decides first: an empty file, one that is not a whole
    // number of 512-byte pages, or a plain (unencrypted) SQLite file is
    // NotADatabase; a file of whole pages that the key does not decrypt is
    // WrongKey.  A lock held exclusively elsewhere (or a running compaction)
    // is Locked.  A failed open writes nothing to the file.
    // On a server the key is not used: the server's password comes from the
    // standard password file (or PGPASSWORD), or from setServerPassword().
    OpenError open(const QString &path, const QString &key, bool create = false);
    // The password for a server connection; never part of the location.
    void setServerPassword(const QString &password) { m_serverPassword = password; }
    Engine engine() const { return m_pg ? Engine::PostgreSql : Engine::SqlCipher; }
    // How long a statement waits for another connection's lock (default
    // 5000 ms); set before open() to bound the wait of the first access.
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    // Name of the marker that compaction holds while it replaces the file;
    // open() reports Locked while it is held.
    static QString compactionLockPath(const QString &databasePath);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    QString lastErrorText() const { return m_lastError; }

    // Runs statements without parameters (schema, pragmas).  Throws DbError.
    void exec(const QString &sql);
    Statement prepare(const QString &sql);
    // A statement prepared once and kept for the connection's life.
    Statement &cached(const QString &sql);

    // The key of the last inserted row ("Select @@IDENTITY").  Throws
    // DbError on a server when the insert was still waiting (WriteBehind).
    qint64 lastInsertId() const;
    // Rows changed by the last statement.
    int changes() const;

    // Table names (user tables only).
    QStringList tables();
    bool PostojiTabela(const QString &table);
    // True when the column is missing from the table.
    bool NedostajeKolona(const QString &table, const QString &column);
    // Declared type of a column ("TEXT(20)", "INTEGER", ...), empty if none.
    QString declaredType(const QString &table, const QString &column);
    // Declared text width of a column: "TEXT(20)" -> 20; 0 when none.
    int declaredWidth(const QString &table, const QString &column);

    // A name quoted for the statement text (a server folds unquoted names
    // to lower case, and so do we).
    QString quoteName(const QString &name) const;

    // True between BEGIN and COMMIT/ROLLBACK.
    bool inTransaction() const;
    // True when a failing statement inside a transaction undoes only
    // itself (the file engine).  On a server a failure spoils the whole
    // transaction, so work that must survive one failing statement takes a
    // savepoint (a nested Transaction) around it.
    bool statementFailureKeepsTransaction() const { return !m_pg; }
    // Starts a writing transaction: one writer at a time on either engine,
    // so what a transaction reads stays what it writes over.
    void beginTransaction();
    // The number of the last schema step applied to this database.
    int schemaVersion();
    void setSchemaVersion(int version);
    // The reading instance of a site holds this for its life.  On a server
    // it is a lock in the database (a lock file cannot guard other
    // machines); on a file it always succeeds (the instance lock file does).
    bool holdReaderLock();

    // Password change: re-encrypts the file with the new key.
    void rekey(const QString &newKey);
    // Counter that changes when another connection committed a change to the
    // price lists (on a file: to anything).
    qint64 dataVersion();

    // While set, a running statement calls keepGoing() about every `steps`
    // steps of the engine; false stops it, and the statement throws DbError
    // (SQLITE_INTERRUPT).  An empty function removes the handler.  Lets a
    // window keep its events going and offer a cancel during a long query.
    void setProgressHandler(std::function<bool()> keepGoing, int steps = 20000);

    // A work that failed on a server after its savepoint had ended
    // (WriteBehind): its savepoint was rolled back and the rest of the
    // transaction kept.  `label` is the savepoint's (Transaction's).
    struct LostWrite
    {
        QString label;
        int code = 0;
        QString message;
    };
    // The lost writes of the transaction so far (or of the one just
    // committed); taking them empties the list.  Always empty on a file.
    QList<LostWrite> takeLostWrites();

    // The file engine's handle (backup, compaction); null on a server.
    sqlite3 *handle() const { return m_db; }

private:
    friend class Statement;
    friend class Transaction;
    friend class WriteBehind;
    sqlite3 *m_db = nullptr;
    std::shared_ptr<pg::Session> m_pg;
    QString m_serverPassword;
    QString m_path;
    QString m_lastError;
    int m_busyTimeoutMs = 5000;
    std::function<bool()> m_keepGoing;
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

// A prepared statement with bound parameters.  Parameters are 1-based like
// SQLite's, or named (":name").  Values are always bound, never pasted into
// SQL text.
class Statement final
{
public:
    Statement();
    Statement(Connection *conn, sqlite3_stmt *stmt);
    Statement(Connection *conn, std::unique_ptr<pg::Query> query);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QString &text);
    Statement &bind(int index, const char *text) { return bind(index, QString::fromUtf8(text)); }
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, double value);
    Statement &bind(int index, Money value);            // integer ten-thousandths
    Statement &bind(int index, const QDateTime &value); // "YYYY-MM-DD HH:MM:SS"
    Statement &bindBool(int index, bool value);         // 0/1
    Statement &bindNull(int index);
    Statement &bind(const char *name, const QString &text);
    Statement &bind(const char *name, qint64 value);
    Statement &bind(const char *name, Money value);
    Statement &bind(const char *name, const QDateTime &value);
    // Binds the values in order to parameters 1..n (QString, integer, double,
    // Money via QVariant::fromValue, QDateTime, bool, invalid = null).
    Statement &bindAll(const QVariantList &values);

    // Steps once: true while a row is available.  Throws DbError.
    bool next();
    // Runs to completion (for INSERT/UPDATE/DELETE); returns changed rows.
    int run();
    // Resets for another execution with new bindings (bindings cleared).
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    int columnIndex(const QString &name) const; // -1 when absent
    bool isNull(int index) const;
    QString text(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    Money money(int index) const;
    QDateTime dateTime(int index) const;
    bool truth(int index) const;
    QVariant value(int index) const;
    // The same by column name (case-insensitive); throws DbError when absent.
    QString text(const QString &name) const { return text(indexOf(name)); }
    qint64 integer(const QString &name) const { return integer(indexOf(name)); }
    double real(const QString &name) const { return real(indexOf(name)); }
    Money money(const QString &name) const { return money(indexOf(name)); }
    QDateTime dateTime(const QString &name) const { return dateTime(indexOf(name)); }
    bool truth(const QString &name) const { return truth(indexOf(name)); }
    bool isNull(const QString &name) const { return isNull(indexOf(name)); }
    QVariant value(const QString &name) const { return value(indexOf(name)); }
    // Declared type of a result column ("TEXT(20)"), empty for expressions.
    QString declaredType(int index) const;

    bool isValid() const { return m_stmt != nullptr || m_pg != nullptr; }

private:
    int indexOf(const QString &name) const;
    void check(int rc) const;
    Statement &bindText(int index, const QByteArray &utf8);

    Connection *m_conn = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<pg::Query> m_pg;
    bool m_ownsStmt = true;
    friend class Connection;
};

// Scoped transaction: rolls back unless committed.  Nested use becomes a
// savepoint, so one failing record loses only its own rows.  A savepoint's
// label names its work in a lost write (WriteBehind).
class Transaction final
{
public:
    explicit Transaction(Connection &conn, const QString &label = QString());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_conn;
    QString m_savepoint; // empty for the outermost transaction
    bool m_done = false;
};

// While it lives, single-row inserts (INSERT ... VALUES) run inside a
// savepoint on a server do not wait for the server's answer: they go,
// with the savepoint commands around them, in one pipeline together with
// the next statement that needs an answer, a lastInsertId() or the commit.
// Statement::run() then returns 1.  An insert that fails there fails that
// later statement when its savepoint is still open; when the savepoint has
// ended, only the savepoint's work is undone and the failure is kept
// (Connection::takeLostWrites).  A storage fault is always thrown.  On a
// file it changes nothing: the file answers at once.
class WriteBehind final
{
public:
    explicit WriteBehind(Connection &conn);
    ~WriteBehind();
    WriteBehind(const WriteBehind &) = delete;
    WriteBehind &operator=(const WriteBehind &) = delete;

private:
    Connection &m_conn;
};

} // namespace velmora::db

Q_DECLARE_METATYPE(velmora::Money)
