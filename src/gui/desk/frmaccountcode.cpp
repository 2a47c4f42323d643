/*
 * An editor window over the account codes: each grid row holds a running number, a code and its
 * holder's name, and the selected row fills a read-only code field and an editable name field.
 * Opening calls registerBookedCodes and starts the editor only when that reports calls. The base
 * EditorWindow drives the rest through the overrides: readRows fills the grid, showRow the fields,
 * write renames the selected code and selects it again after the reload, and remove deletes it
 * after deleteQuestion.
 */
#include "gui/desk/frmaccountcode.h"

#include "core/db/database.h"
#include "core/desk/accountcodes.h"
#include "core/foundation/errors.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/reportlook.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>

namespace velmora {

namespace {

// Column indices of the grid; RowNumber holds a running number made in readRows, not stored data.
enum Column { RowNumber, Code, Name, ColumnCount };

} // namespace

FrmAccountCode::FrmAccountCode(db::Connection &conn, QWidget *parent)
    : EditorWindow(conn, QStringLiteral("FrmAccountCode"), QStringLiteral("Account Code"), parent)
{
    setGrid(QStringLiteral("GridAccount"), {QString(), QStringLiteral("Account Code"), QStringLiteral("Account Name")});
    // Code is the column that identifies a row, the same text write later hands to
    // selectKeyAfterReload.
    setKeyColumn(Code);
    for (int c : {RowNumber, Code, Name})
        rows().setAlignment(c, Qt::AlignCenter);
    setDirectEditing(true);

    QGroupBox *frame = fields();
    m_code = new QLineEdit(frame);
    m_code->setObjectName(QStringLiteral("Text2"));
    // Only the name can be changed here; the code is shown from the grid.
    m_code->setReadOnly(true);
    m_code->setFrame(false);
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("Text1"));
    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Account Code"), m_code);
    form->addRow(QStringLiteral("&Korisnik"), m_name);

    addButton(Role::Save, QStringLiteral("Command1"), QStringLiteral("&Upisi"));
    addButton(Role::Delete, QStringLiteral("Command3"), QStringLiteral("&Obrisi"));
    addButton(Role::Close, QStringLiteral("Command2"), QStringLiteral("&Kraj"));
    // textEdited fires only on the user's typing, so showRow's setText calls do not mark the row
    // as changed.
    connect(m_name, &QLineEdit::textEdited, this, [this] { markChanged(); });

    applyReportLook(*this, windowTitle(), false);
    open();
}

void FrmAccountCode::open()
{
    try {
        AccountCodes codes(connection());
        // The name field is capped at the width AccountCodes gives for names.
        m_name->setMaxLength(codes.nameWidth());
        bool anyCalls = false;
        codes.registerBookedCodes(&anyCalls);
        // Without any calls the message is shown and start() is never reached, so the editor is
        // not filled.
        if (!anyCalls) {
            ShowMessage(AccountCodes::noCallsMessage(), programName());
            return;
        }
    } catch (const db::DbError &e) {
        // A database error is reported and the editor is likewise not started.
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1"), programName()), e);
        return;
    }
    start();
}

std::vector<QStringList> FrmAccountCode::readRows()
{
    std::vector<QStringList> out;
    // The number is out.size() + 1 taken before the push, so rows read in the order rows() returns
    // them are numbered 1, 2, 3.
    for (const AccountCodes::Row &row : AccountCodes(connection()).rows())
        out.push_back({QString::number(out.size() + 1), row.code, row.name});
    return out;
}

void FrmAccountCode::showRow(int row)
{
    m_code->setText(rows().text(row, Code));
    m_name->setText(rows().text(row, Name));
}

std::optional<Refusal> FrmAccountCode::write(db::Connection &conn, int row, bool)
{
    const QString code = rows().text(row, Code);
    // A row without a code has nothing to rename and is refused.
    if (code.isEmpty())
        return Refusal(QString(), false);
    AccountCodes(conn).rename(code, m_name->text());
    // The same code becomes the selection again once the grid is read anew.
    selectKeyAfterReload(code);
    return std::nullopt;
}

QString FrmAccountCode::deleteQuestion(int)
{
    // The question names the holder from the name field, which may have been edited since showRow
    // filled it.
    return AccountCodes::deleteQuestion(m_name->text());
}

void FrmAccountCode::remove(db::Connection &conn, int row)
{
    // The code to delete is taken from the grid row, not from the field.
    AccountCodes(conn).remove(rows().text(row, Code));
}

} // namespace velmora
