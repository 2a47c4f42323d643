#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velmora {

class CabinSettingsModel;
namespace db {
class Connection;
}

// "Telefonske govornice": the cabins in `GridGovornice` (extension,
// correction in percent, start amount), the fields of the selected row
// (`Combo1` extension among those that have calls, `Text1` correction,
// `Text2` start amount) and the editor's "Dodaj", "Izmeni", "Upiši",
// "Odustani", "Briši" and "Kraj".  The main window reads the cabins at
// start-up only, so closing after a change asks for a restart.
class FrmGovornice final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmGovornice)

public:
    explicit FrmGovornice(db::Connection &conn, QWidget *parent = nullptr);

    bool changed() const { return m_changed; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void reload();
    void showRow(int row);
    void startInput(bool adding);
    void leaveInput();
    void save();
    void remove();
    void selectExtension(const QString &extension);

    db::Connection &m_conn;
    CabinSettingsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QComboBox *m_extension = nullptr;
    QLineEdit *m_correction = nullptr;
    QLineEdit *m_start = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_end = nullptr;
    // The extension of the row being edited; empty while adding.
    QString m_editing;
    bool m_changed = false;
};

} // namespace velmora
