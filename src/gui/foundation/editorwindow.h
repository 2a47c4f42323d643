#pragma once

#include "core/foundation/editorrows.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace velmora {

namespace db {
class Connection;
}

// The editor of one table: a grid of all its rows, input fields that show
// the selected row, a normal mode (add, edit, delete, close) and an input
// mode (save, cancel).  A window is a configuration of it: its grid
// columns, its fields, its checks and the SQL of its table; every write
// runs inside one transaction opened here, so a failing statement leaves
// the table as it was.
//
// How a window uses it:
//
//   class FrmX final : public EditorWindow
//   {
//   public:
//       FrmX(db::Connection &conn, QWidget *parent) : EditorWindow(conn, "FrmX", "Caption", parent)
//       {
//           setGrid("GridX", {QString(), "Naziv", "Id"}, {2}); // column 2 hidden
//           fields()->setTitle("Unos");                        // enabled in input mode only
//           auto *form = new QFormLayout(fields());
//           form->addRow("&Naziv", m_name = new QLineEdit); // objectNames as documented
//           addButton(Role::Add, "CmdDodaj", "&Dodaj");
//           addButton(Role::Edit, "CmdIzmeni", "&Izmeni");
//           addButton(Role::Delete, "CmdBrisi", "&Brisi");
//           addButton(Role::Save, "CmdUpisi", "&Upisi");
//           addButton(Role::Cancel, "CmdOdustani", "&Odustani");
//           addButton(Role::Close, "CmdKraj", "&Kraj");
//           start(); // reads the rows, shows the first, normal mode
//       }
//   protected:
//       std::vector<QStringList> readRows() override;    // the grid's texts (may throw)
//       void showRow(int row) override;                  // row -1: none selected
//       void clearForNew() override;                     // before input of a new row
//       std::optional<Refusal> check() override;         // input rules; a message keeps input mode
//       (fields given a kind with setFieldKind are checked before check())
//       std::optional<Refusal> write(db::Connection &c, int row, bool editing) override;
//       QString deleteQuestion(int row) override;        // empty: delete without asking
//       void remove(db::Connection &c, int row) override;
//   };
//
// Messages go through ShowMessage (the error sink), questions through the
// asker, which a test replaces.
class EditorWindow : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorWindow)

public:
    enum class Role { Add, Edit, Delete, Save, Cancel, Close, Normal, Input, Always };
    using Asker = std::function<bool(const QString &question)>;

    // A Yes/No question's answer (default: a message box).
    void setQuestionAsker(Asker asker) { m_ask = std::move(asker); }

    bool inputMode() const { return m_input; }
    // True while an existing row is changed, false while a new one is entered.
    bool editing() const { return m_editing; }
    int selectedRow() const { return m_row; }
    EditorRows &rows() { return *m_rows; }
    QTableView *grid() const { return m_grid; }

    // Re-reads the rows and shows the selected one again.
    void reload();
    void selectRow(int row);

protected:
    EditorWindow(db::Connection &conn, const QString &objectName, const QString &caption, QWidget *parent);

    // Configuration, called from the window's constructor.
    void setGrid(const QString &objectName, const QStringList &headers, const QList<int> &hiddenColumns = {});
    // A title line above the grid.
    void setGridTitle(const QString &title);
    // The frame of the input fields: enabled in input mode only.
    QGroupBox *fields() const { return m_fields; }
    // A button whose visibility follows the mode of its role; Normal and
    // Input buttons are shown only in that mode, Always buttons in both;
    // these three run nothing themselves.
    QPushButton *addButton(Role role, const QString &objectName, const QString &caption);
    // Room between the fields and the buttons for controls of the window.
    QVBoxLayout *body() const { return m_body; }
    // What a failed write's message starts with ("CmdAdd \r\n"); the
    // error's number and text follow.
    void setWriteErrorLabel(const QString &label) { m_writeLabel = label; }
    // The column whose text finds the written row again after a refill.
    void setKeyColumn(int column) { m_keyColumn = column; }
    // After a write: the key of the row to select once the grid is refilled.
    void selectKeyAfterReload(const QString &key) { m_selectKey = key; }
    // Reads the rows, shows the first, enters normal mode and sizes the
    // window to its grid.
    void start();
    db::Connection &connection() { return m_conn; }
    bool ask(const QString &question) const { return m_ask(question); }
    void setInputMode(bool input, bool editing = false);
    // Direct editing, for windows without add and edit buttons: the fields
    // of the selected row stay open, the grid stays live and the Save
    // button stays shown; markChanged() enables it (input mode, editing)
    // until the row is saved or another row is chosen, which drops the
    // change.
    void setDirectEditing(bool direct);
    void markChanged();

    virtual std::vector<QStringList> readRows() = 0;
    virtual void showRow(int row) = 0;
    virtual void clearForNew() {}
    virtual std::optional<Refusal> check() { return std::nullopt; }
    // Runs inside the transaction; a refusal rolls it back.
    virtual std::optional<Refusal> write(db::Connection &conn, int row, bool editing) = 0;
    virtual std::optional<Refusal> checkDelete(int) { return std::nullopt; }
    virtual QString deleteQuestion(int) { return QString(); }
    virtual void remove(db::Connection &conn, int row) = 0;
    // After a committed write or delete (caches, a confirmation message).
    virtual void written(bool /*deleted*/) {}
    // Mode changes the window adds to the pattern's (labels, combo boxes).
    virtual void modeChanged() {}

    // "." and "," typed into a number field become the run's decimal separator.
    static void decimalField(QLineEdit *edit);
    // A value the window works out (a guide price, a zone's interval), in a
    // sunken panel.
    static QLabel *valueLabel(const QString &objectName, QWidget *parent);
    // Limits what is typed into a field to a column's size (0: no limit).
    static void limitField(QLineEdit *edit, int limit);
    // Shows a stored text whole, also one longer than the field's limit
    // (a row stored before, or by other means): cutting it would change
    // the row when it is saved again.  An empty text restores the limit.
    static void showText(QLineEdit *edit, const QString &text);

    void add();
    void edit();
    void save();
    void cancel();
    void deleteRow();

    // Runs work in one transaction on the window's connection: a refusal
    // or a failure (reported with `label`) rolls it back.  True when
    // committed.
    bool inTransaction(const QString &label, const std::function<std::optional<Refusal>(db::Connection &)> &work);
    void refuse(const Refusal &refusal);

private:
    void fitToGrid();
    // Columns as wide as their headings and texts, the last one stretched.
    void fitColumns();

    db::Connection &m_conn;
    EditorRows *m_rows = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_gridTitle = nullptr;
    QGroupBox *m_fields = nullptr;
    QVBoxLayout *m_body = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QHash<QPushButton *, Role> m_roles;
    Asker m_ask;
    QString m_writeLabel;
    QString m_selectKey;
    int m_keyColumn = -1;
    int m_row = -1;
    bool m_input = false;
    bool m_editing = false;
    bool m_direct = false;
};

} // namespace velmora
