#include "core/db/database.h"
#include "core/db/pgengine.h"
#include "core/db/pginternal.h"
#include "core/foundation/logs.h"

#include <QRegularExpression>

#include <sys/select.h>

// The session: one server connection, its transactions and savepoints,
// and the rows written behind.

namespace velmora::db::pg {

namespace {

// The helpers the statements of the program call under the same names on
// both engines: strftime() for the date parts and velmora_val() for the
// leading number of a text.  Stored date-times are "YYYY-MM-DD HH:MM:SS";
// a text too short for a date gives NULL, as the file engine's strftime
// does.  strftime is a plain expression the planner inlines, and with the
// format a constant it folds to one substr(): it runs for every call of a
// period.  It is STABLE, as the date casts in it are: an IMMUTABLE one
// would not be inlined.  The comment carries the helpers' version, so a newer program
// replaces older ones.
constexpr const char *FunctionsVersion = "velmora helpers 3";
const char *const FunctionsSql = R"SQL(
CREATE OR REPLACE FUNCTION strftime(fmt text, t text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $f$
  SELECT CASE WHEN length(t) < 10 OR substr(t, 5, 1) <> '-' THEN NULL
    WHEN fmt = '%Y' THEN substr(t, 1, 4)
    WHEN fmt = '%m' THEN substr(t, 6, 2)
    WHEN fmt = '%d' THEN substr(t, 9, 2)
    WHEN fmt = '%H' THEN CASE WHEN length(t) >= 13 THEN substr(t, 12, 2) ELSE '00' END
    WHEN fmt = '%M' THEN CASE WHEN length(t) >= 16 THEN substr(t, 15, 2) ELSE '00' END
    WHEN fmt = '%S' THEN CASE WHEN length(t) >= 19 THEN substr(t, 18, 2) ELSE '00' END
    WHEN fmt = '%j' THEN to_char(CAST(substr(t, 1, 10) AS date), 'DDD')
    WHEN fmt = '%w' THEN CAST(CAST(extract(dow FROM CAST(substr(t, 1, 10) AS date)) AS integer) AS text)
    ELSE NULL END
$f$;
CREATE OR REPLACE FUNCTION velmora_val(x text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
  SELECT CASE WHEN x IS NULL THEN NULL ELSE COALESCE(CAST(substring(trim(x) FROM
    '^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?') AS double precision), 0) END
$f$;
CREATE OR REPLACE FUNCTION last_insert_rowid() RETURNS bigint
LANGUAGE sql VOLATILE AS $f$ SELECT lastval() $f$;
COMMENT ON FUNCTION strftime(text, text) IS 'velmora helpers 3';
COMMENT ON FUNCTION velmora_val(text) IS 'velmora helpers 3';
COMMENT ON FUNCTION last_insert_rowid() IS 'velmora helpers 3';
)SQL";

} // namespace

Session::~Session()
{
    close();
}

bool Session::open(const QString &connection, const QString &password, int lockTimeoutMs, QString *error)
{
    close();
    const QByteArray conninfo = connection.trimmed().toUtf8();
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.constData(), &parseError);
    if (!options) {
        *error = parseError ? QString::fromUtf8(parseError).trimmed() : QStringLiteral("Bad connection string");
        PQfreemem(parseError);
        return false;
    }
    bool holdsPassword = false;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            holdsPassword = true;
    }
    PQconninfoFree(options);
    if (holdsPassword) {
        *error = QStringLiteral("The connection string must not hold the password: keep it in the password file "
                                "or the program's database server password setting");
        return false;
    }

    const QByteArray pass = password.toUtf8();
    std::vector<const char *> keys{"application_name", "connect_timeout", "dbname", "client_encoding"};
    std::vector<const char *> values{"Velmora", "10", conninfo.constData(), "UTF8"};
    if (!pass.isEmpty()) {
        keys.push_back("password");
        values.push_back(pass.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        *error = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("out of memory");
        close();
        return false;
    }
    // The server's notices ("already exists, skipping") are not errors.
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    try {
        exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, lockTimeoutMs)));
        // The program's statements are short: compiling them costs more than
        // it saves.
        exec(QStringLiteral("SET jit = off"));
        // The helpers are made once per schema (and again by a newer
        // program); two programs starting at once must not both replace them.
        const QByteArray ask = QByteArray("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                          "p.pronamespace WHERE n.nspname = current_schema() AND "
                                          "obj_description(p.oid, 'pg_proc') = '") +
                               FunctionsVersion + "'";
        Result have(PQexec(m_conn, ask.constData()));
        if (PQresultStatus(have.get()) != PGRES_TUPLES_OK)
            fail(have.release());
        if (QByteArray(PQgetvalue(have.get(), 0, 0)).toInt() < 3) {
            exec(QStringLiteral("BEGIN"));
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(current_schema()))").arg(FunctionsLock));
            exec(QString::fromUtf8(FunctionsSql));
            exec(QStringLiteral("COMMIT"));
        }
    } catch (const DbError &e) {
        *error = e.message();
        close();
        return false;
    }
    return true;
}

void Session::close()
{
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_unprepare.clear();
    m_countersLoaded = false;
    m_counters.clear();
    m_columnNames.clear();
    forgetSavepoints();
    m_lost.clear();
    m_transactionOpen = false;
    m_transactionLost = false;
    m_holdsReaderLock = false;
    ++m_generation;
}

void Session::fail(PGresult *result)
{
    const DbError error = errorOf(result);
    // What spoiled the transaction, for the savepoint or commit that then
    // cannot keep its work.
    if (m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR && !error.message().endsWith(QLatin1String("[25P02]"))) {
        m_spoilCode = error.code();
        m_spoilMessage = error.message();
    }
    throw error;
}

DbError Session::errorOf(PGresult *result) const
{
    const Result owned(result);
    const bool lost = !m_conn || PQstatus(m_conn) == CONNECTION_BAD;
    QByteArray state;
    QString message;
    if (result) {
        if (const char *s = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            state = s;
        if (const char *m = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
            message = QString::fromUtf8(m);
    }
    if (message.isEmpty())
        message = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("No connection");
    if (!state.isEmpty())
        message += QStringLiteral(" [%1]").arg(QString::fromLatin1(state));
    return DbError(resultCode(state, lost), message);
}

void Session::throwSpoiled()
{
    throw DbError(m_spoilCode ? m_spoilCode : CodeError,
                  QStringLiteral("An earlier statement of this transaction failed: %1").arg(m_spoilMessage));
}

bool Session::spoiled() const
{
    return m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR;
}

void Session::forgetWaiting()
{
    m_deferred.clear();
    m_waitingInserts = 0;
    m_keyWaiting = false;
}

void Session::forgetSavepoints()
{
    forgetWaiting();
    m_elided.clear();
    m_open.clear();
    m_labels.clear();
}

void Session::ensureConnected()
{
    if (!m_conn)
        throw DbError(CodeMisuse, QStringLiteral("The database is not open"));
    if (m_transactionLost)
        throw DbError(CodeIoError, QStringLiteral("The connection to the database server was lost during a "
                                                  "transaction; its work was undone"));
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    // The server went away: connect again (the session's prepared
    // statements are gone with it).  A transaction that was open is gone
    // too: until the caller rolls it back, nothing may run as if it were
    // still open, and its commit must fail.
    m_transactionLost = m_transactionOpen;
    m_transactionOpen = false;
    forgetSavepoints();
    m_lost.clear();
    PQreset(m_conn);
    ++m_generation;
    m_unprepare.clear();
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw DbError(CodeIoError, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    if (m_transactionLost)
        throw DbError(CodeIoError, QStringLiteral("The connection to the database server was lost during a "
                                                  "transaction; its work was undone"));
    PQclear(PQexec(m_conn, "SET jit = off"));
    // The reading instance's lock went with the old session.
    if (m_holdsReaderLock && !takeReaderLock()) {
        m_holdsReaderLock = false;
        UpisiGresku(
            QStringLiteral("Database"),
            QStringLiteral("Posle ponovnog povezivanja sa serverom druga instanca drži pravo čitanja centrale"));
    }
}

PGresult *Session::wait()
{
    PGresult *last = nullptr;
    PGresult *failure = nullptr;
    bool cancelled = false;
    for (;;) {
        if (m_keepGoing) {
            while (PQisBusy(m_conn)) {
                const int socket = PQsocket(m_conn);
                if (socket < 0)
                    break;
                fd_set readable;
                FD_ZERO(&readable);
                FD_SET(socket, &readable);
                timeval timeout{0, 50000};
                ::select(socket + 1, &readable, nullptr, nullptr, &timeout);
                if (!PQconsumeInput(m_conn))
                    break;
                if (!cancelled && PQisBusy(m_conn) && !m_keepGoing()) {
                    cancelled = true;
                    if (PGcancel *cancel = PQgetCancel(m_conn)) {
                        char buffer[256];
                        PQcancel(cancel, buffer, sizeof buffer);
                        PQfreeCancel(cancel);
                    }
                }
            }
        }
        PGresult *r = PQgetResult(m_conn);
        if (!r)
            break;
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
            if (failure)
                PQclear(r);
            else
                failure = r;
            continue;
        }
        if (last)
            PQclear(last);
        last = r;
    }
    if (failure) {
        if (last)
            PQclear(last);
        fail(failure);
    }
    if (!last)
        fail(nullptr);
    return last;
}

void Session::dropForgotten()
{
    if (m_unprepare.isEmpty() || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    QByteArray sql;
    for (const QString &name : std::exchange(m_unprepare, {}))
        sql += "DEALLOCATE " + name.toLatin1() + ";";
    PQclear(PQexec(m_conn, sql.constData()));
}

PGresult *Session::run(const std::vector<std::optional<QByteArray>> &values, const QByteArray &preparedName)
{
    ensureConnected();
    std::vector<const char *> pointers;
    pointers.reserve(values.size());
    for (const auto &v : values)
        pointers.push_back(v ? v->constData() : nullptr);
    if (!m_deferred.isEmpty())
        return runPipelined(&pointers, &preparedName);
    // Outside a transaction a statement that lost a deadlock or a
    // serialization check is simply run again.
    const bool autocommit = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    for (int attempt = 0;; ++attempt) {
        const int sent = PQsendQueryPrepared(m_conn, preparedName.constData(), int(values.size()), pointers.data(),
                                             nullptr, nullptr, 0);
        if (!sent)
            fail(nullptr);
        try {
            return wait();
        } catch (const DbError &e) {
            if (!autocommit || attempt >= 3 || e.code() != CodeBusy || !e.message().contains(QLatin1String("[40")))
                throw;
        }
    }
}

namespace {

// A fault of the storage or the connection: no record can be kept until it
// clears, so the whole transaction waits rather than lose one write.
bool isStorageCode(int code)
{
    return code == CodeBusy || code == CodeReadOnly || code == CodeIoError || code == CodeFull ||
           code == CodeInterrupt;
}

} // namespace

PGresult *Session::runPipelined(const std::vector<const char *> *values, const QByteArray *preparedName)
{
    for (;;) {
        // What waits goes first, then the statement, in one round trip.
        const QList<Waiting> batch = std::exchange(m_deferred, {});
        m_waitingInserts = 0;
        m_keyWaiting = false;
        const qsizetype count = batch.size();
        bool sent = PQenterPipelineMode(m_conn) == 1;
        std::vector<const char *> pointers;
        for (const Waiting &w : batch) {
            if (!sent)
                break;
            if (!w.command.isEmpty()) {
                sent = PQsendQueryParams(m_conn, w.command.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
            } else {
                pointers.clear();
                for (const auto &v : w.values)
                    pointers.push_back(v ? v->constData() : nullptr);
                sent = PQsendQueryPrepared(m_conn, w.prepared.constData(), int(pointers.size()), pointers.data(),
                                           nullptr, nullptr, 0) == 1;
            }
        }
        if (preparedName)
            sent = sent && PQsendQueryPrepared(m_conn, preparedName->constData(), int(values->size()), values->data(),
                                               nullptr, nullptr, 0) == 1;
        sent = sent && PQpipelineSync(m_conn) == 1;
        PGresult *failure = nullptr;
        qsizetype failedAt = -1;
        PGresult *last = nullptr;
        if (sent) {
            // Each command's results end with a null; the sync ends them all.
            qsizetype command = 0;
            for (;;) {
                PGresult *r = PQgetResult(m_conn);
                if (!r) {
                    if (PQstatus(m_conn) == CONNECTION_BAD || ++command > count + 2)
                        break;
                    continue;
                }
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_PIPELINE_SYNC) {
                    PQclear(r);
                    break;
                }
                if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
                    if (failure) {
                        PQclear(r);
                    } else {
                        failure = r;
                        failedAt = command;
                    }
                } else if (status == PGRES_PIPELINE_ABORTED) {
                    PQclear(r);
                } else if (command < count) {
                    if (batch.at(command).returnsKey && PQntuples(r) > 0)
                        m_lastInsertId = QByteArray(PQgetvalue(r, PQntuples(r) - 1, 0)).toLongLong();
                    PQclear(r);
                } else {
                    PQclear(last);
                    last = r;
                }
            }
        }
        if (!PQexitPipelineMode(m_conn) && !failure) {
            // Results still pending: the connection cannot be trusted.
            PQclear(last);
            last = nullptr;
            PQreset(m_conn);
            ++m_generation;
            m_transactionLost = m_transactionOpen;
            m_transactionOpen = false;
            forgetSavepoints();
        }
        if (PQstatus(m_conn) == CONNECTION_BAD) {
            // Gone with the connection; the next statement connects again
            // and the transaction's commit fails.
            PQclear(last);
            PQclear(failure);
            fail(nullptr);
        }
        if (!failure) {
            if (!sent || (preparedName && !last)) {
                PQclear(last);
                fail(nullptr);
            }
            if (m_deferred.isEmpty() && !m_labels.isEmpty()) {
                // Nothing waits under a savepoint that ended: its label is done.
                for (auto it = m_labels.begin(); it != m_labels.end();)
                    it = m_open.contains(it.key()) ? std::next(it) : m_labels.erase(it);
            }
            return last;
        }
        PQclear(last);
        // Nothing after the failure ran: when it is thrown, the savepoints
        // opened after it do not exist on the server.
        const auto elideTheRest = [&] {
            for (qsizetype i = failedAt + 1; i < count; ++i) {
                if (batch.at(i).command.startsWith("SAVEPOINT "))
                    m_elided.insert(batch.at(i).command.mid(10));
            }
        };
        // The statement's own failure, or a savepoint command's, is thrown as
        // it stands.
        if (failedAt >= count || !batch.at(failedAt).command.isEmpty() || PQstatus(m_conn) != CONNECTION_OK) {
            elideTheRest();
            fail(failure);
        }
        const Waiting &bad = batch.at(failedAt);
        const DbError error = errorOf(failure);
        const QByteArray outer = bad.savepoints.isEmpty() ? QByteArray() : bad.savepoints.first();
        const QByteArray release = "RELEASE SAVEPOINT " + outer;
        qsizetype resume = -1;
        for (qsizetype i = failedAt + 1; i < count && !outer.isEmpty(); ++i) {
            if (batch.at(i).command == release) {
                resume = i + 1;
                break;
            }
        }
        // Still open (its work goes on), none at all, or the storage failing:
        // the program gets the failure now.
        if (resume < 0 || m_open.contains(outer) || isStorageCode(error.code())) {
            elideTheRest();
            m_spoilCode = error.code();
            m_spoilMessage = error.message();
            throw error;
        }
        // The savepoint ended: only its work is lost.  Undo it, keep the
        // failure, and send again what followed it.
        const QByteArray undo = "ROLLBACK TO SAVEPOINT " + outer + ";" + release;
        Result undone(PQexec(m_conn, undo.constData()));
        if (PQresultStatus(undone.get()) != PGRES_COMMAND_OK)
            fail(undone.release());
        m_lost.append(LostWrite{m_labels.take(outer), error.code(), error.message()});
        m_deferred = batch.mid(resume);
        for (const Waiting &w : std::as_const(m_deferred)) {
            if (w.command.isEmpty()) {
                ++m_waitingInserts;
                m_keyWaiting = m_keyWaiting || w.returnsKey;
            }
        }
        if (m_deferred.isEmpty() && !preparedName)
            return nullptr;
    }
}

void Session::flushDeferred()
{
    if (m_deferred.isEmpty())
        return;
    if (holdsWaitingInserts()) {
        ensureConnected();
        PQclear(runPipelined(nullptr, nullptr));
        return;
    }
    QByteArray commands;
    for (const Waiting &w : std::exchange(m_deferred, {}))
        commands += w.command + ";";
    if (!PQsendQuery(m_conn, commands.constData()))
        fail(nullptr);
    PQclear(wait());
}

void Session::prepare(const QByteArray &name, const QByteArray &sql, int parameterCount)
{
    ensureConnected();
    dropForgotten();
    // A statement the server refuses spoils an open transaction: the
    // savepoints it may have to return to are made first.
    flushDeferred();
    // The server infers each parameter's type from where it stands; one it
    // cannot place (a bare "? IS NULL", "? || 'x'") is taken as text, which
    // is what the file engine would make of it.
    std::vector<unsigned> types(size_t(parameterCount), 0);
    for (int attempt = 0; attempt <= parameterCount; ++attempt) {
        Result r(PQprepare(m_conn, name.constData(), sql.constData(), parameterCount,
                           types.empty() ? nullptr : types.data()));
        if (PQresultStatus(r.get()) == PGRES_COMMAND_OK)
            return;
        const char *state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        const char *message = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
        static const QRegularExpression parameter(QStringLiteral("parameter \\$(\\d+)"));
        const auto match = parameter.match(QString::fromUtf8(message ? message : ""));
        const int index = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (qstrcmp(state, "42P18") != 0 || index < 1 || index > parameterCount || types[size_t(index - 1)] != 0)
            fail(r.release());
        types[size_t(index - 1)] = TextOid;
    }
}

PGresult *Session::describe(const QByteArray &name)
{
    ensureConnected();
    flushDeferred();
    PGresult *r = PQdescribePrepared(m_conn, name.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    return r;
}

qint64 Session::lastInsertId()
{
    if (m_keyWaiting)
        flushDeferred();
    return m_lastInsertId;
}

void Session::setWriteBehind(bool on)
{
    // For the open transaction only; turned off, what waits still goes
    // with the next statement.
    m_writeBehind = on && m_transactionOpen && !m_transactionLost;
}

bool Session::defer(const std::vector<std::optional<QByteArray>> &values, const QByteArray &preparedName,
                    bool returnsKey)
{
    // Only under a savepoint, which a failure can be undone to; never
    // after a failure, whose transaction takes nothing more.
    if (!m_writeBehind || !m_transactionOpen || m_transactionLost || m_open.isEmpty() || spoiled())
        return false;
    m_deferred.append(Waiting{{}, preparedName, values, m_open, returnsKey});
    ++m_waitingInserts;
    m_keyWaiting = m_keyWaiting || returnsKey;
    m_changes = 1;
    if (m_waitingInserts >= MaxWaiting)
        flushDeferred();
    return true;
}

void Session::labelSavepoint(const QString &name, const QString &label)
{
    if (m_writeBehind)
        m_labels.insert(name.toLatin1(), label);
}

QByteArray Session::nextStatementName()
{
    return QByteArray("velmora_s") + QByteArray::number(++m_statementCounter);
}

void Session::forget(const QByteArray &preparedName)
{
    if (m_conn)
        m_unprepare << QString::fromLatin1(preparedName);
}

bool Session::deferSavepointCommand(const QString &sql)
{
    // Savepoints open and close around every booked record: they wait and
    // go with the next statement, so a record costs one round trip.  One
    // that nothing ran in is never sent at all.
    static const QRegularExpression command(
        QStringLiteral("^(SAVEPOINT|RELEASE SAVEPOINT|ROLLBACK TO SAVEPOINT) (\\w+)$"));
    const auto m = command.match(sql);
    if (!m.hasMatch())
        return false;
    const QByteArray name = m.captured(2).toLatin1();
    const QByteArray open = "SAVEPOINT " + name;
    const QString verb = m.captured(1);
    // Ends the savepoint (and those inside it) as the program sees it.
    const auto close = [this, &name](bool keep) {
        if (const qsizetype at = m_open.indexOf(name); at >= 0)
            m_open.resize(keep ? at + 1 : at);
    };
    if (verb == u"SAVEPOINT") {
        m_deferred.append(Waiting{open, {}, {}, {}, false});
        m_open.append(name);
        return true;
    }
    if (verb == u"RELEASE SAVEPOINT") {
        if (m_elided.remove(name)) {
            close(false);
            return true;
        }
        // A statement failed under it: its work cannot be kept, and the
        // caller rolls it back.
        if (spoiled())
            throwSpoiled();
        if (!m_deferred.isEmpty() && m_deferred.last().command == open)
            m_deferred.removeLast();
        else
            m_deferred.append(Waiting{sql.toLatin1(), {}, {}, {}, false});
        close(false);
        return true;
    }
    // ROLLBACK TO: a savepoint never sent has nothing to undo.
    close(true);
    if (m_elided.contains(name))
        return true;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_deferred.size() && at < 0; ++i) {
        if (m_deferred.at(i).command == open)
            at = i;
    }
    // What waits after it (or after one that was sent) is inside it and
    // undone with it.
    for (qsizetype i = qMax<qsizetype>(at, 0); i < m_deferred.size(); ++i) {
        if (m_deferred.at(i).command.startsWith("SAVEPOINT "))
            m_elided.insert(m_deferred.at(i).command.mid(10));
    }
    if (at >= 0) {
        m_deferred.resize(at);
        m_waitingInserts = 0;
        m_keyWaiting = false;
        for (const Waiting &w : std::as_const(m_deferred)) {
            if (w.command.isEmpty()) {
                ++m_waitingInserts;
                m_keyWaiting = m_keyWaiting || w.returnsKey;
            }
        }
        return true;
    }
    forgetWaiting();
    return false;
}

void Session::exec(const QString &sql)
{
    if (sql == u"ROLLBACK") {
        forgetSavepoints();
        m_lost.clear();
        m_writeBehind = false;
        m_transactionOpen = false;
        if (m_transactionLost || (m_conn && PQstatus(m_conn) != CONNECTION_OK)) {
            // The server undid the transaction when the connection broke;
            // the next statement connects again.
            m_transactionLost = false;
            return;
        }
    }
    if (m_transactionOpen && !m_transactionLost && deferSavepointCommand(sql))
        return;
    ensureConnected();
    const bool commits = sql == u"COMMIT";
    const bool ends = commits || sql == u"ROLLBACK";
    // Inserts still waiting go first (what fails among them is settled
    // there); a commit of a transaction that a failure spoiled would be
    // a rollback on the server, never a success.
    if (holdsWaitingInserts() && sql != u"ROLLBACK")
        flushDeferred();
    if (commits && spoiled())
        throwSpoiled();
    if (ends) {
        // The end of the transaction releases every savepoint, and ends
        // the writing behind that was asked for it.
        forgetSavepoints();
        m_writeBehind = false;
    }
    const bool definition = startsDefinition(sql);
    QByteArray utf8 = translateDefinition(sql).toUtf8();
    if (!m_deferred.isEmpty()) {
        QByteArray commands;
        for (const Waiting &w : std::exchange(m_deferred, {}))
            commands += w.command + ";";
        utf8 = commands + utf8;
    }
    if (ends)
        m_transactionOpen = false;
    if (!PQsendQuery(m_conn, utf8.constData()))
        fail(nullptr);
    const Result result(wait());
    const char *status = PQcmdStatus(result.get());
    if (commits && qstrcmp(status, "ROLLBACK") == 0)
        throw DbError(CodeIoError, QStringLiteral("The database server rolled the transaction back"));
    if (qstrncmp(status, "INSERT", 6) == 0 || qstrncmp(status, "UPDATE", 6) == 0 || qstrncmp(status, "DELETE", 6) == 0)
        m_changes = QByteArray(PQcmdTuples(result.get())).toInt();
    if (definition) {
        m_countersLoaded = false;
        const QStringList comments = columnComments(sql);
        if (!comments.isEmpty())
            exec(comments.join(QLatin1Char(';')));
        m_columnNames.clear();
    }
}

bool Session::inTransaction() const
{
    if (m_transactionLost)
        return true;
    return m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE && PQtransactionStatus(m_conn) != PQTRANS_UNKNOWN;
}

void Session::begin()
{
    // Writers take turns, as on the file engine: every transaction holds
    // the schema's writer lock, so what it reads stays what it writes over,
    // and two desks never collect the same call.  A desk that waits longer
    // than the lock timeout gets "busy" and tries again later.
    exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"));
    m_transactionOpen = true;
    forgetSavepoints();
    m_lost.clear();
    try {
        exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(current_schema()))").arg(WriterLock));
    } catch (const DbError &) {
        m_transactionOpen = false;
        PQclear(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

bool Session::tryHoldLock(const QString &name)
{
    Q_UNUSED(name);
    ensureConnected();
    m_holdsReaderLock = takeReaderLock();
    return m_holdsReaderLock;
}

bool Session::takeReaderLock()
{
    Result r(PQexec(m_conn, QStringLiteral("SELECT pg_try_advisory_lock(%1, hashtext(current_schema()))")
                                .arg(ReaderLock)
                                .toLatin1()
                                .constData()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        fail(r.release());
    return qstrcmp(PQgetvalue(r.get(), 0, 0), "t") == 0;
}

QStringList Session::tables()
{
    Query q(shared_from_this(), QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                               "current_schema() AND table_type = 'BASE TABLE' AND table_name NOT LIKE "
                                               "'velmora\\_%' ORDER BY table_name"));
    QStringList names;
    while (q.next())
        names << QString::fromUtf8(q.raw(0));
    return names;
}

QString Session::declaredType(const QString &table, const QString &column)
{
    Query q(shared_from_this(),
            QStringLiteral("SELECT format_type(atttypid, atttypmod), col_description(attrelid, attnum) FROM "
                           "pg_attribute WHERE attrelid = to_regclass(lower(?)) AND attname = lower(?) AND "
                           "attnum > 0 AND NOT attisdropped"));
    q.bind(1, table.toUtf8());
    q.bind(2, column.toUtf8());
    if (!q.next())
        return QString();
    return typeName(QString::fromUtf8(q.raw(0)), QString::fromUtf8(q.raw(1)));
}

bool Session::hasTable(const QString &table)
{
    Query q(shared_from_this(), QStringLiteral("SELECT to_regclass(lower(?)) IS NOT NULL"));
    q.bind(1, table.toUtf8());
    return q.next() && q.integer(0) != 0;
}

QString Session::declaredName(unsigned table, int column, const QString &serverName)
{
    if (table == 0)
        return serverName;
    auto it = m_columnNames.find(table);
    if (it == m_columnNames.end()) {
        QHash<int, QString> names;
        Query q(shared_from_this(), QStringLiteral("SELECT attnum, col_description(attrelid, attnum) FROM "
                                                   "pg_attribute WHERE attrelid = ? AND attnum > 0"));
        q.bind(1, QByteArray::number(table));
        while (q.next()) {
            const QString comment = QString::fromUtf8(q.raw(1));
            const int space = comment.indexOf(QLatin1Char(' '));
            if (space > 0)
                names.insert(int(q.integer(0)), comment.left(space));
        }
        it = m_columnNames.insert(table, names);
    }
    const QString declared = it.value().value(column);
    // An alias keeps its own name.
    return declared.compare(serverName, Qt::CaseInsensitive) == 0 ? declared : serverName;
}

QString Session::typeName(const QString &type, const QString &comment)
{
    const int space = comment.indexOf(QLatin1Char(' '));
    if (space > 0)
        return comment.mid(space + 1);
    static const QRegularExpression varchar(QStringLiteral("^character varying\\((\\d+)\\)$"));
    if (const auto m = varchar.match(type); m.hasMatch())
        return QStringLiteral("TEXT(%1)").arg(m.captured(1));
    if (type == u"text" || type.startsWith(QLatin1String("character")))
        return QStringLiteral("TEXT");
    if (type == u"bigint" || type == u"integer" || type == u"smallint")
        return QStringLiteral("INTEGER");
    if (type == u"double precision" || type == u"real" || type == u"numeric")
        return QStringLiteral("REAL");
    return type.toUpper();
}

void Session::loadCounters()
{
    m_counters.clear();
    Query q(shared_from_this(),
            QStringLiteral("SELECT table_name, column_name FROM information_schema.columns WHERE "
                           "table_schema = current_schema() AND is_identity = 'YES' ORDER BY column_name"));
    while (q.next()) {
        const QString table = QString::fromUtf8(q.raw(0)).toLower();
        const QString column = QString::fromUtf8(q.raw(1));
        // The table's own key wins over the rowid kept for its order.
        if (!m_counters.contains(table) || m_counters.value(table) == u"rowid")
            m_counters.insert(table, column);
    }
    m_countersLoaded = true;
}

QString Session::counterColumn(const QString &table)
{
    if (!m_countersLoaded)
        loadCounters();
    return m_counters.value(table.toLower());
}

} // namespace velmora::db::pg
