#pragma once

#include "gui/foundation/editorwindow.h"

#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;

namespace velmora {

// "Direktne linije": the outside lines in `GridDirektne` with the selected
// line's number, impulse price, start, pricing mode, package and ignored
// seconds.  Any change enables "Upisi"; "Obrisi" deletes a line with all
// its calls after a question that says how many go.  Opening registers every
// line code of the calls.  A saved change reaches the pricing once the
// pipeline has reloaded its line tables.
class FrmLinije final : public EditorWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmLinije)

public:
    explicit FrmLinije(db::Connection &conn, QWidget *parent = nullptr);

protected:
    std::vector<QStringList> readRows() override;
    void showRow(int row) override;
    std::optional<Refusal> write(db::Connection &conn, int row, bool editing) override;
    QString deleteQuestion(int row) override;
    void remove(db::Connection &conn, int row) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void showPackage(bool shown);

    QLineEdit *m_line = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_start = nullptr;
    QCheckBox *m_applyToAll = nullptr;
    QComboBox *m_pricing = nullptr;
    QComboBox *m_package = nullptr;
    QLabel *m_packageLabel = nullptr;
    QLineEdit *m_secondsIgnore = nullptr;
    QSet<int> m_unbooked; // grid rows of lines whose calls are not booked
};

} // namespace velmora
