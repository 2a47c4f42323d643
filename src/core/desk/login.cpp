/*
 * Decides the outcome of each login attempt and sets up the operator session when the program
 * starts. attempt checks the built-in Supervisor against its settings and any other name against
 * the users table through Operators. It keeps a count of wrong passwords in m_wrongTries across
 * calls until MaxWrongTries is reached. startOperator begins from the name the session already
 * holds and re-reads that operator's rights. When no name is held, it may start the run as the
 * Supervisor.
 */
#include "core/desk/login.h"

#include "core/db/database.h"
#include "core/desk/operators.h"
#include "core/foundation/errors.h"
#include "core/foundation/operatorsession.h"
#include "core/foundation/settingkeys.h"

namespace velmora {

Login::Result Login::attempt(const QString &name, const QString &password)
{
    // Exceptions from either check reach the catches below and return Failed before the counter at
    // the end, so a fault never uses up a try.
    try {
        if (name == SupervisorName) {
            if (!supervisorPasswordMatches(password))
                return Result::EndProgram;
            m_session.set(SupervisorName, SupervisorRights);
            return Result::LoggedIn;
        }
        // Without a connection, any name but the Supervisor's ends the program, just as an unknown
        // name does.
        if (!m_conn.isOpen())
            return Result::EndProgram;
        OperatorEntry found;
        switch (Operators(m_conn).checkPassword(name, password, &found)) {
        case Operators::Check::Unknown:
            return Result::EndProgram;
        case Operators::Check::Right:
            m_session.set(found.name, found.rights);
            return Result::LoggedIn;
        // Only Wrong leaves the switch and reaches the counter.
        case Operators::Check::Wrong:
            break;
        }
    } catch (const db::DbError &e) {
        ReportError(QStringLiteral("frmLogin"), QStringLiteral("cmdOK_Click"), e.code(), e.message());
        return Result::Failed;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("frmLogin"), QStringLiteral("cmdOK_Click"), 0, QString::fromUtf8(e.what()));
        return Result::Failed;
    }
    // With MaxWrongTries 3, the third Wrong raises the count from 2 to 3, and 3 >= 3 gives
    // EndProgram.
    ++m_wrongTries;
    return m_wrongTries >= MaxWrongTries ? Result::EndProgram : Result::TryAgain;
}

void startOperator(db::Connection &conn, OperatorSession &session)
{
    const QString stored = session.name();
    if (stored == SupervisorName) {
        // The rights come from the constant, never from what the session held.
        session.set(SupervisorName, SupervisorRights);
        return;
    }
    if (!stored.isEmpty()) {
        // Nobody until the table says who this is: a failed look-up must not
        // leave the stored name with the stored rights.
        session.set(QString(), NoOperatorRights);
        if (!conn.isOpen())
            return;
        if (const auto found = Operators(conn).find(stored))
            session.set(found->name, found->rights);
        return;
    }
    if (keys::startup::Login.on() || !conn.isOpen())
        return;
    // count() is 0 also when the users table is missing, so a database without that table starts
    // as the Supervisor too.
    if (Operators(conn).count() == 0)
        session.set(SupervisorName, SupervisorRights);
}

} // namespace velmora
