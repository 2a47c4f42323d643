#pragma once

#include "core/desk/login.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QLineEdit;

namespace velmora {

class OperatorSession;
namespace db {
class Connection;
}

// The login dialogue, opened while nobody is logged in: name and password
// (`txtUserName`, `txtPassword`), "OK" and "Cancel".  A wrong password of a
// known operator shows `Label1` "Pokusajte ponovo", blue after the first
// try and red after the second.
//
// Where a failure ends the program (a desk), the third wrong try, a wrong
// Supervisor password, an unknown name, "Cancel" and closing the dialogue
// reject it.  Where the program must go on (the instance that reads the
// exchange: ending it would close the port), the dialogue starts over
// instead, the red `Label1` saying why after a failed login, and only its
// "Izlaz" (`cmdExit`) closes it, with the result ExitRequested.
// Accepted means the session holds the operator now.
class FrmLogin final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmLogin)

public:
    enum class OnFailure { EndProgram, StartOver };
    // The result of "Izlaz" where a failure starts over.
    static constexpr int ExitRequested = 2;

    FrmLogin(db::Connection &conn, OperatorSession &session, QWidget *parent = nullptr,
             OnFailure onFailure = OnFailure::EndProgram);

    static QColor firstTryColour() { return QColor(0, 0, 255); }
    static QColor secondTryColour() { return QColor(255, 0, 0); }

    // Escape and the window's close button: "Cancel".
    void reject() override;

private:
    void ok();
    void startOver(bool failed);
    void showLabel1(const QColor &colour);

    Login m_login;
    OnFailure m_onFailure;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_label1 = nullptr;
};

} // namespace velmora
