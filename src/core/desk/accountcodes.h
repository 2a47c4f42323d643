#pragma once

#include <QString>

#include <vector>

namespace velmora {

namespace db {
class Connection;
}

// The names of the account codes ("Account Code"): the table Account gives
// each code the exchange prints with an outgoing call the name of its
// holder, and the outgoing call report shows and filters by these names.
// Every code made of digits that occurs in the booked calls gets a row, at
// first named after itself; the table has no key, so a code is looked up
// before it is added.
class AccountCodes final
{
public:
    struct Row
    {
        QString code;
        QString name;
    };

    explicit AccountCodes(db::Connection &conn) : m_conn(conn) {}

    // A code is registered when its trimmed text is not empty and holds
    // decimal digits only.
    static bool qualifies(const QString &code);

    // Adds a row for every qualifying code of Log that has none, in one
    // transaction; returns how many were added.  False in `anyCalls` when
    // Log holds no call at all.  Throws db::DbError.
    int registerBookedCodes(bool *anyCalls = nullptr);
    // The codes in text order ("100" before "20").
    std::vector<Row> rows();
    // The name as typed; a blank name gives the code itself.  Names longer
    // than the column are cut to its width.
    void rename(const QString &code, const QString &name);
    void remove(const QString &code);
    // The declared width of the name column (20).
    int nameWidth();

    static QString noCallsMessage();
    static QString deleteQuestion(const QString &name);

private:
    db::Connection &m_conn;
};

} // namespace velmora
