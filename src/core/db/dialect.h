#pragma once

#include <QString>

namespace velmora::db {

// SQL fragments for the functions and types the call statements rely on.
// Arguments are column names or other SQL expressions of our own code;
// values from outside are still bound as parameters.  Each fragment runs
// unchanged on both engines: the date parts use strftime(), which the
// PostgreSQL engine installs as a function of the same name, and val() a
// function of our own on both.  The column types are written in SQLite's
// words; the PostgreSQL engine maps them when a table is defined (TEXT(n)
// to varchar(n) with byte order, INTEGER to bigint, REAL to double
// precision, the counter to an identity column).
struct Dialect final
{
    // trim(expr): leading and trailing blanks removed.
    static QString trim(const QString &expr);
    // year(expr) of a stored date-time, as an integer.
    static QString year(const QString &expr);
    // isnull(expr): 1 when the value is null, else 0.
    static QString isNull(const QString &expr);
    // Null replaced by a fallback (nz / isnull with two arguments).
    static QString ifNull(const QString &expr, const QString &fallback);
    // val(expr): the leading number of a text, 0 when there is none.
    static QString val(const QString &expr);
    // DATEPART(part, expr) with the parts "yyyy", "q", "m", "d", "y"
    // (day of year), "w" (weekday, 1 = Sunday), "h", "n", "s".  An unknown
    // part yields NULL.
    static QString datePart(const QString &part, const QString &expr);
    // Left(expr, n): the first n characters.
    static QString left(const QString &expr, int count);
    // TOP n, placed after ORDER BY: " LIMIT n"; limitParameter() binds n.
    static QString limit(int count);
    static QString limitParameter();
    // Minutes after midnight of a stored date-time (tariff periods).
    static QString minuteOfDay(const QString &expr);
    // Text concatenation (Jet "&").
    static QString concat(const QString &a, const QString &b);
    // The key of the row just inserted on this connection ("@@IDENTITY").
    static QString identityQuery();
    // Truth literals.
    static QString trueValue() { return QStringLiteral("1"); }
    static QString falseValue() { return QStringLiteral("0"); }

    // Column types of the schema.
    static QString counterKey();                                   // COUNTER PRIMARY KEY
    static QString text(int width);                                // Text(n)
    static QString longText();                                     // ntext / memo
    static QString money() { return QStringLiteral("INTEGER"); }   // ten-thousandths
    static QString integer() { return QStringLiteral("INTEGER"); } // byte, Integer, long
    static QString real() { return QStringLiteral("REAL"); }       // single, real
    static QString boolean() { return QStringLiteral("INTEGER"); } // bit, 0/1
    static QString dateTime() { return QStringLiteral("TEXT"); }   // "YYYY-MM-DD HH:MM:SS"
};

} // namespace velmora::db
