#pragma once

// The PostgreSQL side of the database layer (libpq).  Only database.cpp and
// the rest of src/core/db use it; the program speaks to Connection and
// Statement and never sees which engine is underneath.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace velmora::db::pg {

// A statement written for the file engine, made ready for the server:
// "?", "?NNN" and ":name" parameters become "$n", LIKE becomes ILIKE (the
// file engine compares letters without regard to case), and a table
// definition's types become the server's.  Text in quotes and comments is
// left as it is.
struct Translated
{
    QByteArray sql;
    int parameterCount = 0;
    QHash<QByteArray, int> named; // ":name" -> 1-based number
};
Translated translate(const QString &sql);
// Column types of a CREATE TABLE / ALTER TABLE: TEXT(n) -> varchar(n),
// INTEGER -> bigint, REAL -> double precision, the counter key -> identity;
// a table without a key gets the "rowid" counter the file engine keeps
// implicitly, so "ORDER BY rowid" reads rows in the order they came.
QString translateDefinition(const QString &sql);

// Maps an SQLSTATE to the file engine's result code that callers already
// test for (busy, read-only, I/O, full, constraint, interrupted).
int resultCode(const QByteArray &sqlState, bool connectionLost);

class Session;

} // namespace velmora::db::pg

namespace velmora::db {
class DbError;
}

namespace velmora::db::pg {

// One statement on a session: bound values go as text and the server infers
// their types from the statement, as the file engine accepts any value in
// any column.  The whole result is fetched at once.
class Query final
{
public:
    Query(std::shared_ptr<Session> session, const QString &sql);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    int parameterIndex(const QByteArray &name) const; // 0 when absent
    void bind(int index, std::optional<QByteArray> value);
    void clearBindings();

    bool next(); // throws DbError
    int run();   // throws DbError
    void reset();
    // A single-row INSERT ... VALUES: while its session writes behind, its
    // runs may wait and go with the next statement that needs an answer.
    bool deferrable() const { return m_deferrable; }

    int columnCount() const;
    QString columnName(int index) const;
    bool isNull(int index) const;
    QString text(int index) const; // null when the value is
    QByteArray raw(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    bool isFractional(int index) const; // a numeric value with a fraction or a real
    QVariant value(int index) const;
    QString declaredType(int index) const;

private:
    void execute();
    void prepareOnServer();
    // The result's columns, or the statement's before it ran.
    const PGresult *shape() const;

    std::shared_ptr<Session> m_session; // statements may outlive their connection's close
    Translated m_translated;
    std::vector<std::optional<QByteArray>> m_values;
    bool m_returningKey = false; // "RETURNING <key>" appended for lastInsertId
    bool m_deferrable = false;
    QByteArray m_preparedName;   // the statement prepared on the server
    quint64 m_preparedGeneration = 0;
    PGresult *m_result = nullptr;
    mutable PGresult *m_description = nullptr;
    mutable QStringList m_names; // the result columns' names, worked out once
    int m_row = -1;
    bool m_executed = false;
};

class Session final : public std::enable_shared_from_this<Session>
{
public:
    Session() = default;
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Connects with the connection string (a "postgresql://" address or
    // "key=value" pairs).  The password comes from the standard password
    // file or PGPASSWORD, or from `password` when it is not empty; a
    // connection string that holds a password itself is refused.
    bool open(const QString &connection, const QString &password, int lockTimeoutMs, QString *error);
    void close();
    bool isOpen() const { return m_conn != nullptr; }

    void exec(const QString &sql); // throws DbError
    bool inTransaction() const;
    void begin();
    qint64 lastInsertId(); // throws DbError (an insert may still wait)
    int changes() const { return m_changes; }

    QStringList tables();
    QString declaredType(const QString &table, const QString &column);
    bool hasTable(const QString &table);
    // A result column's name as the table declared it ("Cena", not "cena"),
    // unless the statement gave it an alias.
    QString declaredName(unsigned table, int column, const QString &serverName);
    // A column's type in the file engine's words ("TEXT(20)", "INTEGER").
    static QString typeName(const QString &serverType, const QString &comment);
    // The key column of a table with a counter ("ID", "IDRec"), empty if none.
    QString counterColumn(const QString &table);
    // Keeps a statement's events going: called while the server works;
    // false cancels the statement.
    void setProgress(std::function<bool()> keepGoing) { m_keepGoing = std::move(keepGoing); }
    // Holds a lock for the session's life (one reading instance per site).
    bool tryHoldLock(const QString &name);

    // The result of a statement, waiting with the progress function while
    // the server works; throws DbError on failure.
    PGresult *run(const std::vector<std::optional<QByteArray>> &values, const QByteArray &preparedName);
    void prepare(const QByteArray &name, const QByteArray &sql, int parameterCount); // throws DbError
    PGresult *describe(const QByteArray &name);                                      // throws DbError
    void ensureConnected();
    QByteArray nextStatementName();
    quint64 generation() const { return m_generation; }
    void forget(const QByteArray &preparedName);
    void setLastInsertId(qint64 id) { m_lastInsertId = id; }
    void setChanges(int n) { m_changes = n; }

    // Writing behind (for the transaction open when it is turned on, until
    // it ends): a deferrable insert inside a savepoint of
    // the open transaction is not sent at once but waits, with the
    // savepoint commands around it, and all of it goes in one libpq
    // pipeline with the next statement that needs an answer (a query,
    // lastInsertId, the commit; at the latest after MaxWaiting inserts).
    // An insert that fails there spoils the server's transaction and
    // stops what was sent after it; when the outermost savepoint it ran in
    // has already ended, that savepoint is rolled back, the failure is
    // kept as a lost write under the savepoint's label, and the rest is
    // sent again, so only that savepoint's work is lost.  A failure of a
    // savepoint still open is thrown by the statement that sent it, as if
    // the insert had just failed.  A storage fault (busy, full, I/O,
    // read-only) is always thrown: the whole transaction has to wait.
    void setWriteBehind(bool on);
    bool defer(const std::vector<std::optional<QByteArray>> &values, const QByteArray &preparedName,
               bool returnsKey);
    void labelSavepoint(const QString &name, const QString &label);
    struct LostWrite
    {
        QString label;
        int code = 0;
        QString message;
    };
    QList<LostWrite> takeLostWrites() { return std::exchange(m_lost, {}); }
    static constexpr int MaxWaiting = 1000;

private:
    // A command waiting to be sent: a savepoint command, or a run of a
    // prepared insert with its values and the savepoints open around it
    // (outermost first).
    struct Waiting
    {
        QByteArray command;
        QByteArray prepared;
        std::vector<std::optional<QByteArray>> values;
        QList<QByteArray> savepoints;
        bool returnsKey = false;
    };

    PGresult *wait();
    void dropForgotten();
    PGresult *runPipelined(const std::vector<const char *> *values, const QByteArray *preparedName);
    bool deferSavepointCommand(const QString &sql);
    void flushDeferred();
    bool holdsWaitingInserts() const { return m_waitingInserts > 0; }
    void forgetWaiting();
    [[noreturn]] void throwSpoiled();
    bool spoiled() const;
    bool takeReaderLock();
    [[noreturn]] void fail(PGresult *result);
    DbError errorOf(PGresult *result) const;
    void forgetSavepoints();
    void loadCounters();

    PGconn *m_conn = nullptr;
    std::function<bool()> m_keepGoing;
    qint64 m_lastInsertId = 0;
    int m_changes = 0;
    quint64 m_statementCounter = 0;
    quint64 m_generation = 1; // changes when the connection was made again
    QStringList m_unprepare;  // prepared names to drop once idle
    bool m_countersLoaded = false;
    QList<Waiting> m_deferred; // commands that go with the next statement
    int m_waitingInserts = 0;  // inserts among them
    bool m_keyWaiting = false; // the last insert's key is among them
    bool m_writeBehind = false;
    QSet<QByteArray> m_elided;          // savepoints never sent, undone before they were needed
    QList<QByteArray> m_open;           // savepoints open as the program sees them (outermost first)
    QHash<QByteArray, QString> m_labels; // savepoint -> what its work is, for a lost write
    QList<LostWrite> m_lost;            // since the transaction began
    int m_spoilCode = 0;                // the failure that spoiled the server's transaction
    QString m_spoilMessage;
    bool m_transactionOpen = false;
    bool m_transactionLost = false;                     // the connection broke inside a transaction
    bool m_holdsReaderLock = false;                     // this session took the reading instance's lock
    QHash<QString, QString> m_counters;                 // lower-case table -> key column
    QHash<unsigned, QHash<int, QString>> m_columnNames; // table oid -> column number -> declared name
};

} // namespace velmora::db::pg
