/*
 * Rewrites statements written in the program's SQL dialect into the server's dialect, and maps the
 * server's error states to the program's result codes. translate walks the UTF-8 bytes once: it
 * copies quoted text and comments unchanged, renumbers ? and :name placeholders as $n, and turns
 * LIKE into ILIKE. Table definitions pass through translateDefinition, which swaps column types.
 * columnComments builds the COMMENT ON COLUMN statements that record each column's declared name
 * and type. startsDefinition decides which statements count as definitions, and resultCode turns a
 * SQLSTATE into one of the Code values.
 */
#include "core/db/pgengine.h"
#include "core/db/pginternal.h"

#include <QRegularExpression>

// Statement translation: the program's SQL in the server's words.

namespace velmora::db::pg {

namespace {

// Bytes 0x80 and above count as word bytes, so multibyte UTF-8 letters stay inside a name or word.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

} // namespace

bool startsDefinition(const QString &sql)
{
    // Leading whitespace is allowed, and \b keeps a word such as TABLES from matching.
    static const QRegularExpression definition(QStringLiteral("^\\s*(CREATE|ALTER)\\s+TABLE\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    return definition.match(sql).hasMatch();
}

// Placeholders without a number continue from the highest number seen so far. For example, "a = ?
// AND b = ?3 AND c = ?" gives $1, $3 and $4, and parameterCount 4.
Translated translate(const QString &sql)
{
    const QByteArray in = sql.toUtf8();
    Translated out;
    out.sql.reserve(in.size() + 16);
    int autoNumber = 0;
    const int n = int(in.size());
    for (int i = 0; i < n;) {
        const char c = in.at(i);
        if (c == '\'' || c == '"') {
            // A quoted text or name, with the quote doubled inside.
            int j = i + 1;
            // If the closing quote is missing, j stops at n, the rest of the input is copied, and
            // the loop ends.
            while (j < n) {
                if (in.at(j) == c) {
                    if (j + 1 < n && in.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql.append(in.mid(i, j + 1 - i));
            i = j + 1;
        } else if (c == '-' && i + 1 < n && in.at(i + 1) == '-') {
            // The comment is copied up to the newline but not including it. The last branch copies
            // the newline.
            const int end = in.indexOf('\n', i);
            const int stop = end < 0 ? n : end;
            out.sql.append(in.mid(i, stop - i));
            i = stop;
        } else if (c == '/' && i + 1 < n && in.at(i + 1) == '*') {
            const int end = in.indexOf("*/", i + 2);
            // An unclosed block comment runs to the end of the input.
            const int stop = end < 0 ? n : end + 2;
            out.sql.append(in.mid(i, stop - i));
            i = stop;
        } else if (c == '?') {
            int j = i + 1;
            while (j < n && in.at(j) >= '0' && in.at(j) <= '9')
                ++j;
            int number = 0;
            if (j > i + 1) {
                number = in.mid(i + 1, j - i - 1).toInt();
                autoNumber = qMax(autoNumber, number);
            } else {
                number = ++autoNumber;
            }
            out.parameterCount = qMax(out.parameterCount, number);
            out.sql.append('$').append(QByteArray::number(number));
            i = j;
        } else if (c == ':' && i + 1 < n && i > 0 && in.at(i - 1) != ':' && in.at(i + 1) != ':' &&
                   isWordByte(in.at(i + 1)) && !(in.at(i + 1) >= '0' && in.at(i + 1) <= '9')) {
            int j = i + 1;
            while (j < n && isWordByte(in.at(j)))
                ++j;
            const QByteArray name = in.mid(i, j - i);
            // The key keeps its colon. A repeated name reuses its first number, so ":id OR :id"
            // gives $1 twice. Names draw numbers from the same counter as bare ?.
            int number = out.named.value(name, 0);
            if (number == 0) {
                number = ++autoNumber;
                out.named.insert(name, number);
            }
            out.parameterCount = qMax(out.parameterCount, number);
            out.sql.append('$').append(QByteArray::number(number));
            i = j;
        } else if (isWordByte(c)) {
            int j = i + 1;
            while (j < n && isWordByte(in.at(j)))
                ++j;
            const QByteArray word = in.mid(i, j - i);
            if (word.compare("LIKE", Qt::CaseInsensitive) == 0)
                out.sql.append("ILIKE");
            else
                out.sql.append(word);
            i = j;
        } else {
            out.sql.append(c);
            ++i;
        }
    }
    return out;
}

// Each column's name as the program wrote it and its declared type
// ("Broj TEXT(30)"), kept as the column's comment: the server folds names
// to lower case and its text columns, like the file's, take a text of any
// length, while the program cuts its values to the declared width and
// shows and writes the names (exports) as they were declared.
QStringList columnComments(const QString &sql)
{
    // The greedy (.*) runs from the first '(' to the last ')', so the body keeps nested
    // parentheses. The table name may be double-quoted.
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?\"?(\\w+)\"?\\s*\\((.*)\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression add(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+\"?(\\w+)\"?\\s+ADD\\s+(?:COLUMN\\s+)?(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A definition counts only if it starts with a name followed by one of the four types. A
    // constraint line such as "PRIMARY KEY (a)" fails this match and is skipped.
    static const QRegularExpression column(
        QStringLiteral("^\\s*\"?(\\w+)\"?\\s+(TEXT\\s*\\(\\s*\\d+\\s*\\)|TEXT|INTEGER|REAL)"),
        QRegularExpression::CaseInsensitiveOption);
    QString table;
    QStringList definitions;
    if (const auto m = create.match(sql); m.hasMatch()) {
        table = m.captured(1);
        // Split at the commas outside parentheses.
        const QString body = m.captured(2);
        // depth keeps the comma inside a clause such as CHECK(a, b) from splitting the body. For
        // example, "a TEXT(30), b INTEGER" gives two definitions.
        int depth = 0;
        int start = 0;
        for (int i = 0; i < body.size(); ++i) {
            const QChar c = body.at(i);
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (c == u',' && depth == 0) {
                definitions << body.mid(start, i - start);
                start = i + 1;
            }
        }
        definitions << body.mid(start);
    } else if (const auto a = add.match(sql); a.hasMatch()) {
        table = a.captured(1);
        definitions << a.captured(2);
    }
    QStringList comments;
    for (const QString &definition : definitions) {
        const auto m = column.match(definition);
        if (!m.hasMatch())
            continue;
        // "text ( 30 )" becomes "TEXT(30)". Only spaces are removed, not tabs or newlines.
        QString type = m.captured(2).toUpper();
        type.remove(QLatin1Char(' '));
        // Names and types are the program's own words, never outside text.
        comments << QStringLiteral("COMMENT ON COLUMN %1.\"%2\" IS '%3 %4'")
                        .arg(table.toLower(), m.captured(1).toLower(), m.captured(1), type);
    }
    return comments;
}

QString translateDefinition(const QString &sql)
{
    if (!startsDefinition(sql))
        return sql;
    // The order of the replacements matters. The counter pattern must run before INTEGER becomes
    // bigint. Plain TEXT must be replaced before TEXT(n), otherwise the "text" left by the width
    // rewrite would be matched a second time.
    static const QRegularExpression counter(QStringLiteral("\\bINTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression textWidth(QStringLiteral("\\bTEXT\\s*\\(\\s*(\\d+)\\s*\\)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plainText(QStringLiteral("\\bTEXT\\b(?!\\s*\\()"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"), QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    // Texts compare and sort byte by byte, as in the file engine.
    out.replace(counter, QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    out.replace(plainText, QStringLiteral("text COLLATE \"C\""));
    // The declared width is dropped, and the column takes text of any length.
    out.replace(textWidth, QStringLiteral("text COLLATE \"C\""));
    out.replace(integer, QStringLiteral("bigint"));
    out.replace(real, QStringLiteral("double precision"));
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TABLE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The checks use the original statement. A CREATE TABLE with no primary key gets an identity
    // rowid column inserted before its last ')'. CREATE ... AS SELECT is skipped, and nothing is
    // inserted when there is no ')'.
    if (create.match(sql).hasMatch() && !sql.contains(QStringLiteral("PRIMARY KEY"), Qt::CaseInsensitive) &&
        !sql.contains(QStringLiteral(" AS SELECT"), Qt::CaseInsensitive)) {
        const int close = out.lastIndexOf(QLatin1Char(')'));
        if (close > 0)
            out.insert(close, QStringLiteral(", rowid bigint GENERATED BY DEFAULT AS IDENTITY"));
    }
    return out;
}

int resultCode(const QByteArray &sqlState, bool connectionLost)
{
    // A lost connection, or any SQLSTATE in class 08, is checked first and returns CodeIoError
    // whatever the state.
    if (connectionLost || sqlState.startsWith("08"))
        return CodeIoError;
    if (sqlState == "40001" || sqlState == "40P01" || sqlState == "55P03" || sqlState == "55006")
        return CodeBusy;
    if (sqlState == "57014")
        return CodeInterrupt;
    if (sqlState == "25006")
        return CodeReadOnly;
    if (sqlState == "53100")
        return CodeFull;
    if (sqlState == "22001")
        return CodeTooBig;
    // The whole class 23 maps to CodeConstraint. Any state not listed falls through to CodeError.
    if (sqlState.startsWith("23"))
        return CodeConstraint;
    return CodeError;
}

} // namespace velmora::db::pg
