/*
 * Prepares a statement written for the file engine as a named prepared statement on the server and
 * reads its whole result row by row. The constructor adds a RETURNING clause for inserts into
 * tables with a counter key, marks single-row inserts as deferrable, translates the parameters and
 * prepares at once. bind() fills the values by 1-based number, and next() and run() execute
 * through the Session, which may hold a deferrable insert back. The readers convert the current
 * row's text by the column's server type. The prepared name is tied to the session's generation:
 * after a reconnect it is prepared again, and the destructor hands it back for DEALLOCATE only
 * while that generation lasts.
 */
#include "core/db/database.h"
#include "core/db/pgengine.h"
#include "core/db/pginternal.h"

#include <QRegularExpression>

// A query: one prepared statement, its bound values and its result rows.

namespace velmora::db::pg {

Query::Query(std::shared_ptr<Session> session, const QString &sql) : m_session(std::move(session))
{
    QString text = translateDefinition(sql).trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    static const QRegularExpression insert(QStringLiteral("^INSERT\\s+INTO\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto match = insert.match(text);
    // Only an insert without its own RETURNING gets one. When the table has a counter key ID,
    // "INSERT INTO T (...) VALUES (...)" becomes "... RETURNING ID", so the key can be read from
    // the result for lastInsertId.
    if (match.hasMatch() && !text.contains(QStringLiteral("RETURNING"), Qt::CaseInsensitive)) {
        const QString key = m_session->counterColumn(match.captured(1));
        if (!key.isEmpty()) {
            text += QStringLiteral(" RETURNING ") + key;
            m_returningKey = true;
        }
    }
    // One row of values, so a run that waits changes exactly one row.
    static const QRegularExpression oneRow(
        QStringLiteral("^INSERT\\s+INTO\\s+\"?\\w+\"?\\s*\\([^()]*\\)\\s*VALUES\\s*\\((?:[^()']|'[^']*'|\\([^()']*\\))*\\)"
                       "(?:\\s+RETURNING\\s+\\w+)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // This is matched after RETURNING is appended, which the optional tail allows for. "VALUES
    // (1),(2)" does not match, and neither do parentheses nested two deep.
    m_deferrable = oneRow.match(text).hasMatch();
    m_translated = translate(text);
    m_values.assign(size_t(m_translated.parameterCount), std::nullopt);
    // Prepared on the server at once, so a statement that cannot run fails
    // here, as on the file engine, and every run reuses the plan.
    prepareOnServer();
}

Query::~Query()
{
    PQclear(m_result);
    PQclear(m_description);
    // A name from an older generation died with its connection, so it is not queued for
    // DEALLOCATE.
    if (!m_preparedName.isEmpty() && m_preparedGeneration == m_session->generation())
        m_session->forget(m_preparedName);
}

void Query::prepareOnServer()
{
    m_preparedName = m_session->nextStatementName();
    m_session->prepare(m_preparedName, m_translated.sql, m_translated.parameterCount);
    m_preparedGeneration = m_session->generation();
}

const PGresult *Query::shape() const
{
    if (m_result)
        return m_result;
    // The description is fetched once and kept until the destructor, because the statement's
    // columns do not change between runs.
    if (!m_description)
        m_description = m_session->describe(m_preparedName);
    return m_description;
}

int Query::parameterIndex(const QByteArray &name) const
{
    return m_translated.named.value(name, 0);
}

void Query::bind(int index, std::optional<QByteArray> value)
{
    // Numbers match the "$n" placeholders. With 3 parameters, only 1 to 3 are accepted, and 0 or 4
    // throws the range code.
    if (index < 1 || index > int(m_values.size()))
        throw DbError(CodeRange, QStringLiteral("No parameter %1").arg(index));
    m_values[size_t(index - 1)] = std::move(value);
}

void Query::clearBindings()
{
    for (auto &v : m_values)
        v.reset();
}

void Query::execute()
{
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    // This may reconnect and bump the generation, so the generation check must come after it.
    m_session->ensureConnected();
    // A connection made again lost the plans of the old one.
    if (m_preparedGeneration != m_session->generation())
        prepareOnServer();
    m_result = m_session->run(m_values, m_preparedName);
    m_executed = true;
    const char *status = PQcmdStatus(m_result);
    // Only these command tags carry a row count ("UPDATE 3" gives 3). Other statements leave the
    // session's count as it was.
    if (qstrncmp(status, "INSERT", 6) == 0 || qstrncmp(status, "UPDATE", 6) == 0 || qstrncmp(status, "DELETE", 6) == 0)
        m_session->setChanges(QByteArray(PQcmdTuples(m_result)).toInt());
    // The appended key is the only column, and the last row's value becomes the session's last
    // insert id.
    if (m_returningKey && PQntuples(m_result) > 0)
        m_session->setLastInsertId(QByteArray(PQgetvalue(m_result, PQntuples(m_result) - 1, 0)).toLongLong());
}

bool Query::next()
{
    if (!m_executed)
        execute();
    // An insert with an added key never hands its RETURNING row to the caller.
    if (m_returningKey)
        return false;
    // With 2 rows, next() gives true, true, false (m_row is 2). The call after that runs the
    // statement again from row 0.
    if (m_row >= PQntuples(m_result)) {
        // Stepping a finished statement runs it again, as the file engine does.
        execute();
    }
    ++m_row;
    return m_row < PQntuples(m_result);
}

int Query::run()
{
    if (!m_executed && m_deferrable) {
        m_session->ensureConnected();
        if (m_preparedGeneration != m_session->generation())
            prepareOnServer();
        // When the session takes the insert, no result exists. The run reports one changed row and
        // resets, so the statement can run again. When the session declines, it executes normally.
        if (m_session->defer(m_values, m_preparedName, m_returningKey)) {
            reset();
            return 1;
        }
    }
    if (!m_executed)
        execute();
    const char *status = PQcmdStatus(m_result);
    const bool changesRows =
        qstrncmp(status, "INSERT", 6) == 0 || qstrncmp(status, "UPDATE", 6) == 0 || qstrncmp(status, "DELETE", 6) == 0;
    // A statement that changes no rows reports the session's last count instead.
    const int changed = changesRows ? QByteArray(PQcmdTuples(m_result)).toInt() : m_session->changes();
    reset();
    return changed;
}

void Query::reset()
{
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    m_executed = false;
}

int Query::columnCount() const
{
    const PGresult *r = shape();
    return r ? PQnfields(r) : 0;
}

QString Query::columnName(int index) const
{
    // Asked for every value read by name: the statement's names are worked
    // out once, as they stay the same from run to run.
    if (m_names.isEmpty()) {
        const PGresult *r = shape();
        const int count = r ? PQnfields(r) : 0;
        for (int i = 0; i < count; ++i)
            m_names << m_session->declaredName(PQftable(r, i), PQftablecol(r, i), QString::fromUtf8(PQfname(r, i)));
    }
    return m_names.value(index);
}

bool Query::isNull(int index) const
{
    // This is true before next(), past the last row or for a bad index, so the readers give null,
    // empty or zero there.
    return !m_result || m_row < 0 || m_row >= PQntuples(m_result) || index < 0 || index >= PQnfields(m_result) ||
           PQgetisnull(m_result, m_row, index);
}

QString Query::text(int index) const
{
    if (isNull(index))
        return QString();
    return QString::fromUtf8(PQgetvalue(m_result, m_row, index), PQgetlength(m_result, m_row, index));
}

QByteArray Query::raw(int index) const
{
    if (isNull(index))
        return QByteArray();
    return QByteArray(PQgetvalue(m_result, m_row, index), PQgetlength(m_result, m_row, index));
}

qint64 Query::integer(int index) const
{
    const QByteArray text = raw(index);
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    if (text == "t")
        return 1;
    if (text == "f")
        return 0;
    // Any text that is not a whole number or a boolean is truncated through a double ("12.7" gives
    // 12, and non-numbers give 0).
    return qint64(text.toDouble());
}

double Query::real(int index) const
{
    const QByteArray text = raw(index);
    if (text == "t")
        return 1.0;
    return text.toDouble();
}

bool Query::isFractional(int index) const
{
    if (isNull(index))
        return false;
    const unsigned type = PQftype(m_result, index);
    if (type == Float4Oid || type == Float8Oid)
        return true;
    if (type == NumericOid) {
        const QByteArray text = raw(index);
        // "5" is whole, while "5.0" and "1e3" count as fractional.
        return text.contains('.') || text.contains('e') || text.contains('E');
    }
    return false;
}

QVariant Query::value(int index) const
{
    if (isNull(index))
        return QVariant();
    const QByteArray text = raw(index);
    switch (PQftype(m_result, index)) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return QVariant::fromValue(text.toLongLong());
    case BoolOid:
        return QVariant::fromValue(qint64(text == "t" ? 1 : 0));
    case Float4Oid:
    case Float8Oid:
        return QVariant::fromValue(text.toDouble());
    case NumericOid:
        if (isFractional(index))
            return QVariant::fromValue(text.toDouble());
        return QVariant::fromValue(text.toLongLong());
    case ByteaOid: {
        size_t length = 0;
        // Bytea arrives in escaped text form and is unescaped into raw bytes. The buffer is
        // libpq's and is freed with PQfreemem.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text.constData()), &length);
        const QByteArray blob(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant::fromValue(blob);
    }
    default:
        return QVariant::fromValue(QString::fromUtf8(text));
    }
}

QString Query::declaredType(int index) const
{
    const PGresult *r = shape();
    if (!r || PQftable(r, index) == 0)
        return QString(); // an expression, not a column
    // A nested query on the same session is prepared for each call. It finds the column by table
    // oid and attribute number, and typeName prefers the type kept in the column comment.
    Query q(m_session, QStringLiteral("SELECT format_type(atttypid, atttypmod), col_description(attrelid, attnum) "
                                      "FROM pg_attribute WHERE attrelid = ? AND attnum = ?"));
    q.bind(1, QByteArray::number(PQftable(r, index)));
    q.bind(2, QByteArray::number(PQftablecol(r, index)));
    if (!q.next())
        return QString();
    return Session::typeName(QString::fromUtf8(q.raw(0)), QString::fromUtf8(q.raw(1)));
}

} // namespace velmora::db::pg
