#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace velmora {

class EditorRows;

namespace db {
class Connection;
}

// "Lokali po sobama": every extension of the call log with its room in
// `GridLokalSoba`; the selected row in `TxtExtension` (read-only) and
// `TxtSoba`, whose edit enables "Upisi".  A new room only affects calls
// booked afterwards.
class FrmLokalSoba final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmLokalSoba)

public:
    explicit FrmLokalSoba(db::Connection &conn, QWidget *parent = nullptr);

private:
    void reload();
    void showRow(int row);
    void save();

    db::Connection &m_conn;
    QTableView *m_grid = nullptr;
    EditorRows *m_rows = nullptr;
    QLineEdit *m_extension = nullptr;
    QLineEdit *m_room = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_end = nullptr;
};

} // namespace velmora
