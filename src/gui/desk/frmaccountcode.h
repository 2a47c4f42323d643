#pragma once

#include "gui/foundation/editorwindow.h"

namespace velmora {

// "Account Code": the account codes of the booked calls in `GridAccount`
// with the selected code (`Text2`) and its holder's name (`Text1`).
// Opening registers every code of digits seen in Log; any change of the
// name enables "Upisi"; "Obrisi" deletes the code after a question.  The
// outgoing call report shows and filters by these names.
class FrmAccountCode final : public EditorWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmAccountCode)

public:
    explicit FrmAccountCode(db::Connection &conn, QWidget *parent = nullptr);

protected:
    std::vector<QStringList> readRows() override;
    void showRow(int row) override;
    std::optional<Refusal> write(db::Connection &conn, int row, bool editing) override;
    QString deleteQuestion(int row) override;
    void remove(db::Connection &conn, int row) override;

private:
    void open();

    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
};

} // namespace velmora
