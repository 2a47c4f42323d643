/*
 * Provides the shared grid-and-fields editor dialog. The grid lists rows from readRows, and the
 * fields show the current row through showRow. In browse mode the grid is usable; in input mode
 * the fields are, and the buttons follow their roles. save runs check and then write inside one
 * transaction; deleteRow runs checkDelete, deleteQuestion and remove. Both reload the grid and
 * call written afterwards. In direct editing the fields stay usable, and the first markChanged
 * enters input mode. setGrid must come before start, because reload and selectRow use the model it
 * makes.
 */
#include "gui/foundation/editorwindow.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/runcontext.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/readonlygrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

EditorWindow::EditorWindow(db::Connection &conn, const QString &objectName, const QString &caption, QWidget *parent)
    : QDialog(parent), m_conn(conn)
{
    setObjectName(objectName);
    setWindowTitle(interfaceText(QStringLiteral("FormCaptions"), objectName, caption));
    // The default question asks the operator directly; m_ask decides whether a delete goes ahead.
    m_ask = [this](const QString &question) { return askPlainQuestion(this, messageCaption(), question); };

    m_grid = new QTableView(this);
    setupReadOnlyGrid(m_grid, {.oneLine = true, .rowPadding = 8});
    m_fields = new QGroupBox(this);
    m_body = new QVBoxLayout;
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();

    m_gridTitle = new QLabel(this);
    m_gridTitle->setTextFormat(Qt::PlainText);
    m_gridTitle->setAlignment(Qt::AlignHCenter);
    m_gridTitle->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_gridTitle);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_fields);
    layout->addLayout(m_body);
    layout->addLayout(m_buttons);
}

void EditorWindow::setGrid(const QString &objectName, const QStringList &headers, const QList<int> &hiddenColumns)
{
    m_grid->setObjectName(objectName);
    m_rows = new EditorRows(headers, this);
    m_grid->setModel(m_rows);
    for (int column : hiddenColumns)
        m_grid->setColumnHidden(column, true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Moving to another row in direct editing leaves input mode without saving and shows the new
    // row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                m_row = current.isValid() ? current.row() : -1;
                if (m_direct && m_input)
                    setInputMode(false);
                if (!m_input)
                    showRow(m_row);
            });
}

void EditorWindow::setGridTitle(const QString &title)
{
    m_gridTitle->setText(title);
    m_gridTitle->setVisible(!title.isEmpty());
}

QPushButton *EditorWindow::addButton(Role role, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    // With auto-default off, Enter in a field does not press the button that last had focus.
    b->setAutoDefault(false);
    m_roles.insert(b, role);
    m_buttons->addWidget(b);
    switch (role) {
    case Role::Add:
        connect(b, &QPushButton::clicked, this, &EditorWindow::add);
        break;
    case Role::Edit:
        connect(b, &QPushButton::clicked, this, &EditorWindow::edit);
        break;
    case Role::Delete:
        connect(b, &QPushButton::clicked, this, &EditorWindow::deleteRow);
        break;
    case Role::Save:
        connect(b, &QPushButton::clicked, this, &EditorWindow::save);
        break;
    case Role::Cancel:
        connect(b, &QPushButton::clicked, this, &EditorWindow::cancel);
        break;
    case Role::Close:
        connect(b, &QPushButton::clicked, this, &QDialog::close);
        break;
    case Role::Normal:
    // These roles get no handler here; the caller connects them. setInputMode shows or enables
    // them by role.
    case Role::Input:
    case Role::Always:
        break;
    }
    return b;
}

void EditorWindow::start()
{
    // The grid is filled, the first row selected and browse mode set before the window is sized,
    // so the sizing measures real rows.
    reload();
    if (m_rows->rowCount() > 0)
        selectRow(0);
    setInputMode(false);
    fitToGrid();
}

void EditorWindow::fitToGrid()
{
    // Columns as wide as their headers and texts; the window as wide as the
    // grid then needs, within a small office screen, and tall enough for
    // some rows above the fields.  The last column stretches to what is
    // left, so it is measured while it does not.
    constexpr int MaxWidth = 1200;
    constexpr int Height = 680;
    ensurePolished(); // the fonts the window is shown with
    QHeaderView *header = m_grid->horizontalHeader();
    header->setStretchLastSection(false);
    m_grid->resizeColumnsToContents();
    int width = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_rows->columnCount(); ++c) {
        if (!m_grid->isColumnHidden(c))
            width += m_grid->columnWidth(c) + 4; // room for the grid lines
    }
    header->setStretchLastSection(true);
    const QMargins margins = layout()->contentsMargins();
    width += margins.left() + margins.right() + 24;
    const QSize hint = sizeHint();
    // The width lies between the layout's hint and the larger of the hint and 1200. The height is
    // at least 680. For example, with a hint 500 wide a measured 1500 gives 1200, and a measured
    // 400 gives 500.
    resize(qBound(hint.width(), width, qMax(hint.width(), MaxWidth)), qMax(hint.height(), Height));
}

void EditorWindow::fitColumns()
{
    QHeaderView *header = m_grid->horizontalHeader();
    header->setStretchLastSection(false);
    m_grid->resizeColumnsToContents();
    header->setStretchLastSection(true);
}

void EditorWindow::reload()
{
    std::vector<QStringList> rows;
    try {
        rows = readRows();
    } catch (const std::exception &e) {
        // A failed read is reported, and the empty row list then clears the grid.
        reportFailure(FailurePlace::message(QStringLiteral("Form Load %1 %2")), e);
    }
    const int previous = m_row;
    const bool wasEmpty = m_rows->rowCount() == 0;
    // The blocker lasts to the end of the function. Neither the new rows nor setCurrentIndex run
    // the row-change handler, so direct input is not ended; m_row and showRow are set here
    // instead.
    const QSignalBlocker block(m_grid->selectionModel());
    m_rows->setRows(std::move(rows));
    // The columns of a grid that opened empty were fitted to the headings
    // alone: its first rows fit them again.
    if (wasEmpty && m_rows->rowCount() > 0 && isVisible())
        fitColumns();
    // The earlier row is kept when it still exists. For example, row 5 with three rows left
    // becomes row 2.
    int row = qMin(previous, m_rows->rowCount() - 1);
    // The key is used once: it is cleared whether or not a row holds it.
    if (!m_selectKey.isNull() && m_keyColumn >= 0) {
        const int found = m_rows->find(m_keyColumn, m_selectKey);
        if (found >= 0)
            row = found;
        m_selectKey.clear();
    }
    // With no earlier row (−1), the first row is chosen when there are any.
    if (row < 0 && m_rows->rowCount() > 0)
        row = 0;
    m_row = row;
    if (row >= 0)
        m_grid->setCurrentIndex(m_rows->index(row, 1 < m_rows->columnCount() ? 1 : 0));
    if (!m_input)
        showRow(m_row);
}

void EditorWindow::selectRow(int row)
{
    // A row outside the grid is ignored.
    if (row < 0 || row >= m_rows->rowCount())
        return;
    m_grid->setCurrentIndex(m_rows->index(row, 1 < m_rows->columnCount() ? 1 : 0));
    m_row = row;
    if (!m_input)
        showRow(row);
}

void EditorWindow::setInputMode(bool input, bool editing)
{
    m_input = input;
    // Editing is only set in input mode. It tells write whether the row is changed or added.
    m_editing = input && editing;
    m_fields->setEnabled(input || m_direct);
    m_grid->setEnabled(!input || m_direct);
    for (auto it = m_roles.cbegin(); it != m_roles.cend(); ++it) {
        if (m_direct) {
            // Every button stays shown: saving waits for a change, and a
            // pending change is saved or dropped before anything else.
            const Role role = it.value();
            // For example, after markChanged, Save and Cancel are enabled and Add is disabled.
            // Close is always enabled.
            const bool inputRole = role == Role::Save || role == Role::Cancel || role == Role::Input;
            it.key()->setEnabled(role == Role::Close || inputRole == input);
            continue;
        }
        switch (it.value()) {
        case Role::Add:
        case Role::Edit:
        case Role::Delete:
        case Role::Normal:
            // Outside direct editing the buttons are shown or hidden instead. Close and Always
            // buttons are never touched.
            it.key()->setVisible(!input);
            break;
        case Role::Save:
        case Role::Cancel:
        case Role::Input:
            it.key()->setVisible(input);
            break;
        case Role::Close:
        case Role::Always:
            break;
        }
    }
    modeChanged();
}

void EditorWindow::setDirectEditing(bool direct)
{
    m_direct = direct;
    // The current mode is applied again, so the fields, grid and buttons follow the new setting.
    setInputMode(m_input, m_editing);
}

void EditorWindow::markChanged()
{
    // Only the first change enters input mode, marked as editing the current row; later changes do
    // nothing.
    if (m_direct && !m_input)
        setInputMode(true, true);
}

void EditorWindow::add()
{
    clearForNew();
    // Editing stays false, so write treats the input as a new row.
    setInputMode(true, false);
}

void EditorWindow::edit()
{
    if (m_row < 0)
        return;
    showRow(m_row);
    setInputMode(true, true);
}

void EditorWindow::cancel()
{
    setInputMode(false);
    showRow(m_row);
}

void EditorWindow::refuse(const Refusal &refusal)
{
    if (!refusal.message.isEmpty())
        ShowMessage(refusal.message, refusal.caption.isEmpty() ? messageCaption() : refusal.caption);
    // Unless the refusal keeps the input, the window returns to browse mode and shows the current
    // row again.
    if (!refusal.keepInput) {
        setInputMode(false);
        showRow(m_row);
    }
}

bool EditorWindow::inTransaction(const QString &label,
                                 const std::function<std::optional<Refusal>(db::Connection &)> &work)
{
    try {
        db::Transaction transaction(m_conn);
        // The commit is reached only when the work returns no refusal and throws nothing.
        if (const std::optional<Refusal> refusal = work(m_conn)) {
            refuse(*refusal);
            return false;
        }
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        // The label comes first and the failure's two arguments follow it.
        reportFailure(FailurePlace::message(label + QStringLiteral("%1 %2")), e);
        return false;
    }
}

void EditorWindow::save()
{
    if (!m_input)
        return;
    // A field whose kind cannot read its text is refused first, by name.
    if (refuseFieldProblem(this))
        return;
    std::optional<Refusal> refusal;
    try {
        refusal = check();
    } catch (const std::exception &e) {
        const QString label = m_writeLabel.isEmpty() ? QStringLiteral("CmdUpisi \r\n") : m_writeLabel;
        reportFailure(FailurePlace::message(label + QStringLiteral("%1 %2")), e);
        return;
    }
    if (refusal) {
        refuse(*refusal);
        return;
    }
    // The mode and row are taken before the write, because write receives them from inside the
    // transaction.
    const bool editing = m_editing;
    const int row = m_row;
    const QString label = m_writeLabel.isEmpty() ? QStringLiteral("CmdUpisi \r\n") : m_writeLabel;
    if (!inTransaction(label, [&](db::Connection &conn) { return write(conn, row, editing); }))
        return;
    // Browse mode comes first, so reload shows the chosen row in the fields before written is told
    // of the save.
    setInputMode(false);
    reload();
    written(false);
}

void EditorWindow::deleteRow()
{
    // Deleting needs browse mode and a current row.
    if (m_input || m_row < 0)
        return;
    const int row = m_row;
    std::optional<Refusal> refusal;
    try {
        refusal = checkDelete(row);
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("Delete \r\n%1 %2")), e);
        return;
    }
    if (refusal) {
        refuse(*refusal);
        return;
    }
    const QString question = deleteQuestion(row);
    // An empty question deletes without asking.
    if (!question.isEmpty() && !m_ask(question))
        return;
    if (!inTransaction(QStringLiteral("Delete \r\n"), [&](db::Connection &conn) {
            remove(conn, row);
            return std::optional<Refusal>();
        }))
        return;
    reload();
    // written learns that the change was a delete.
    written(true);
}

void EditorWindow::limitField(QLineEdit *edit, int limit)
{
    edit->setProperty("inputLimit", limit);
    // The length limit never falls below the current text. For example, limit 10 with a
    // 14-character text allows 14.
    if (limit > 0)
        edit->setMaxLength(qMax(limit, int(edit->text().size())));
}

void EditorWindow::showText(QLineEdit *edit, const QString &text)
{
    const int limit = edit->property("inputLimit").toInt();
    // The limit is widened before setText, so a longer stored text is shown whole rather than cut.
    // A limit of 0 leaves the maximum length alone.
    if (limit > 0)
        edit->setMaxLength(qMax(limit, int(text.size())));
    edit->setText(text);
}

QLabel *EditorWindow::valueLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setProperty(DataTextProperty, true);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // The label is at least as wide as "0000.000" in its font.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")));
    return label;
}

void EditorWindow::decimalField(QLineEdit *edit)
{
    typeDecimalSeparator(edit);
}

} // namespace velmora
