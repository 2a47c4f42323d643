#pragma once

#include <QDialog>

#include <array>

class QLineEdit;

namespace velmora {

class OperatorSession;
namespace db {
class Connection;
}

// "Promena password-a": the operator at the desk changes his own password
// with the old one, the new one and its confirmation (the masked fields
// `Text1` 0, 1 and 2).  The built-in Supervisor changes the password of its
// setting the same way.  The answer is a message; the frame then hides, as
// does Escape.
class FramePassword final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FramePassword)

public:
    FramePassword(db::Connection &conn, OperatorSession &session, QWidget *parent = nullptr);

    // The three fields emptied, the first focused, the frame shown.
    void openEmptied();
    QLineEdit *field(int index) const { return m_fields.at(size_t(index)); }

signals:
    // The built-in Supervisor's password was changed.
    void supervisorPasswordChanged();

private:
    void ok();

    db::Connection &m_conn;
    OperatorSession &m_session;
    std::array<QLineEdit *, 3> m_fields{};
};

} // namespace velmora
