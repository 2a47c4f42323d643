#pragma once

#include "desk/login.h"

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
// try and red after the second; the third ends the program, as do a wrong
// Supervisor password, an unknown name, "Cancel" and closing the dialogue.
// Accepted means the session holds the operator now; any other result ends
// the program.
class FrmLogin final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmLogin)

public:
    FrmLogin(db::Connection &conn, OperatorSession &session, QWidget *parent = nullptr);

    static QColor firstTryColour() { return QColor(0, 0, 255); }
    static QColor secondTryColour() { return QColor(255, 0, 0); }

private:
    void ok();

    Login m_login;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_label1 = nullptr;
};

} // namespace velmora
