#pragma once

// What the server engine's translation, session and query files share.

#include <libpq-fe.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::db::pg {

// The file engine's result codes the callers test (sqlite3.h).
inline constexpr int CodeError = 1;
inline constexpr int CodeBusy = 5;
inline constexpr int CodeReadOnly = 8;
inline constexpr int CodeInterrupt = 9;
inline constexpr int CodeIoError = 10;
inline constexpr int CodeFull = 13;
inline constexpr int CodeTooBig = 18;
inline constexpr int CodeConstraint = 19;
inline constexpr int CodeMisuse = 21;
inline constexpr int CodeRange = 25;

// Advisory lock keys: the first number says which lock, the second is the
// schema, so several call databases (schemas) on one server never wait on
// each other.
inline constexpr int WriterLock = 0x56454c01;    // one writing transaction at a time
inline constexpr int ReaderLock = 0x56454c02;    // one reading instance per site
inline constexpr int FunctionsLock = 0x56454c03; // installing the helper functions

// Oids of the built-in types the layer reads.
inline constexpr unsigned BoolOid = 16;
inline constexpr unsigned ByteaOid = 17;
inline constexpr unsigned Int8Oid = 20;
inline constexpr unsigned Int2Oid = 21;
inline constexpr unsigned Int4Oid = 23;
inline constexpr unsigned TextOid = 25;
inline constexpr unsigned OidOid = 26;
inline constexpr unsigned Float4Oid = 700;
inline constexpr unsigned Float8Oid = 701;
inline constexpr unsigned NumericOid = 1700;

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// CREATE TABLE or ALTER TABLE: a definition the server is given in its own words.
bool startsDefinition(const QString &sql);
// Each column's name as the program wrote it and its declared type, from
// a table definition (pgtranslate.cpp says more).
QStringList columnComments(const QString &sql);

} // namespace velmora::db::pg
