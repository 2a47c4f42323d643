#pragma once

#include <QString>

namespace velmora {

class OperatorSession;
namespace db {
class Connection;
}

// One opening of the login dialogue: the name and password of each "OK",
// the wrong tries counted, and on success the operator and rights put into
// the session.  Only a checked password logs anybody in.
//
// The built-in "Supervisor" is checked against its setting and gets rights
// 9; a wrong Supervisor password or an unknown name ends the program at
// once.  A known operator has three tries: the first two wrong ones ask
// again, the third ends the program.
class Login final
{
public:
    enum class Result {
        LoggedIn,
        TryAgain,   // a wrong password, tries left (wrongTries() is 1 or 2)
        EndProgram, // the program ends
        Failed,     // the operator list could not be read (reported); try again
    };
    static constexpr int MaxWrongTries = 3;

    // conn may be closed: then only the built-in Supervisor can log in.
    Login(db::Connection &conn, OperatorSession &session) : m_conn(conn), m_session(session) {}

    Result attempt(const QString &name, const QString &password);
    int wrongTries() const { return m_wrongTries; }
    // The dialogue starts over: no wrong tries counted.
    void startOver() { m_wrongTries = 0; }

private:
    db::Connection &m_conn;
    OperatorSession &m_session;
    int m_wrongTries = 0;
};

// Start-up, when the operator list is opened.  A name the settings kept
// (`Username`) goes on only when it is the built-in Supervisor (rights 9) or
// an operator of the table, with that row's name and rights; the settings'
// `Vaznost` is never trusted.  Any other name, or a table that cannot be
// read, leaves nobody logged in, so the login dialogue opens.
// With nobody named in the settings, the login dialogue off (Login not
// "1") and no operator in the table, the run starts as the built-in
// Supervisor with full rights, as the settings of a deleted last operator
// say.
void startOperator(db::Connection &conn, OperatorSession &session);

} // namespace velmora
