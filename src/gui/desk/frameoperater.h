#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velmora {

class OperatorListModel;
class OperatorSession;
namespace db {
class Connection;
}

// "Operateri": the operators of the table in `GridOperater` (name, and ten
// stars in place of every password), the fields of the selected row (`Text2`
// name, `Text3` password, `Check1` "Supervisor"), and the editor's commands
// "Dodaj", "Izmeni" (only on the row of the operator at the desk; it takes a
// new password), "Briši", "Snimi" and "Kraj".  Every change is saved at once
// and the frame opens afresh.  While the built-in Supervisor is at the desk,
// `CmdSupervisorPassword` opens the change of its own password.
class FrameOperater final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameOperater)

public:
    FrameOperater(db::Connection &conn, OperatorSession &session, QWidget *parent = nullptr);

    // Loads the list and shows its first row, in the normal mode.
    void openFresh();

signals:
    void supervisorPasswordRequested();

private:
    void showRow(int row);
    void startInput(bool clear);
    void save();
    void remove();

    db::Connection &m_conn;
    OperatorSession &m_session;
    OperatorListModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_supervisor = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_supervisorPassword = nullptr;
    // The name of the row being edited; empty while adding.
    QString m_previousName;
};

} // namespace velmora
