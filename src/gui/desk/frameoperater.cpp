/*
 * Builds the operators dialog and switches it between browse and entry modes. openFresh reloads
 * the list from Operators, disables the fields and fills them from the first row through showRow.
 * startInput switches to entry mode: it unlocks the fields, swaps Delete for Save and disables the
 * grid. save and remove each pass the field values to Operators and then call openFresh whatever
 * the outcome, so the dialog returns to browse mode showing the stored list. m_previousName
 * carries the name of the row an edit replaces.
 */
#include "gui/desk/frameoperater.h"

#include "core/db/database.h"
#include "core/desk/operatorlistmodel.h"
#include "core/desk/operators.h"
#include "core/foundation/errors.h"
#include "core/foundation/operatorsession.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/readonlygrid.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString Window = QStringLiteral("FrameOperater");

// Looks up a caption in the Main section of the interface texts. Keys are read as Latin-1 and
// built-in captions as UTF-8, so letters such as š survive.
QString mainText(const char *key, const char *builtIn)
{
    return interfaceText(QStringLiteral("Main"), QString::fromLatin1(key), QString::fromUtf8(builtIn));
}

// The text key doubles as the object name. Auto-default is off so that Enter in a field does not
// click one of these buttons.
QPushButton *button(const char *name, const char *builtIn, QWidget *parent)
{
    auto *b = new QPushButton(mainText(name, builtIn), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

FrameOperater::FrameOperater(db::Connection &conn, OperatorSession &session, QWidget *parent)
    : QDialog(parent), m_conn(conn), m_session(session)
{
    setObjectName(Window);
    setWindowTitle(mainText("FrameOperater", "Operateri"));

    m_model = new OperatorListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridOperater"));
    m_grid->setModel(m_model);
    setupReadOnlyGrid(m_grid, {.stretchAll = true});

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text2"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text3"));
    m_supervisor = new QCheckBox(QStringLiteral("&Supervisor"), this);
    m_supervisor->setObjectName(QStringLiteral("Check1"));
    auto *lblName = new QLabel(mainText("lblimeoperater", "I&me"), this);
    lblName->setObjectName(QStringLiteral("lblimeoperater"));
    lblName->setBuddy(m_name);
    auto *lblPassword = new QLabel(mainText("lbllozinkaoperater", "&Password"), this);
    lblPassword->setObjectName(QStringLiteral("lbllozinkaoperater"));
    lblPassword->setBuddy(m_password);

    m_add = button("cmdaddoperater", "&Dodaj", this);
    m_edit = button("cmdIzmenioperater", "&Izmeni", this);
    m_delete = button("cmdbrisioperater", "&Briši", this);
    m_save = button("cmdSnimioperater", "S&nimi", this);
    m_end = button("cmdkrajoperater", "&Kraj", this);
    m_supervisorPassword = new QPushButton(QStringLiteral("Pass&word Supervisora..."), this);
    m_supervisorPassword->setObjectName(QStringLiteral("CmdSupervisorPassword"));
    m_supervisorPassword->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(lblName, m_name);
    fields->addRow(lblPassword, m_password);
    fields->addRow(QString(), m_supervisor);
    auto *commands = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_edit, m_delete, m_save, m_end})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(m_supervisorPassword);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(right, 1);
    layout->addLayout(commands);

    // A move of the current row refills the fields. Entry mode disables the grid, so a row change
    // cannot overwrite what is being typed.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showRow(current.row()); });
    connect(m_add, &QPushButton::clicked, this, [this] { startInput(true); });
    connect(m_edit, &QPushButton::clicked, this, [this] { startInput(false); });
    connect(m_save, &QPushButton::clicked, this, &FrameOperater::save);
    connect(m_delete, &QPushButton::clicked, this, &FrameOperater::remove);
    connect(m_end, &QPushButton::clicked, this, &QWidget::hide);
    // The change of the supervisor's password is left to whatever receives this signal.
    connect(m_supervisorPassword, &QPushButton::clicked, this, &FrameOperater::supervisorPasswordRequested);
    resize(560, 280);
}

void FrameOperater::openFresh()
{
    // Browse mode has no row being edited.
    m_previousName.clear();
    try {
        m_model->setOperators(Operators(m_conn).list());
    } catch (const std::exception &e) {
        m_model->setOperators({});
        reportFailure(FailurePlace::routine(Window, QStringLiteral("Form_Load")), e);
    }
    for (QWidget *field : std::initializer_list<QWidget *>{m_name, m_password, m_supervisor})
        field->setEnabled(false);
    // In browse mode the field holds OperatorListModel's hidden-password text, shown as it is
    // written.
    m_password->setEchoMode(QLineEdit::Normal);
    m_add->setEnabled(true);
    m_delete->show();
    m_save->hide();
    m_grid->setEnabled(true);
    // Only a session whose name equals SupervisorName sees the supervisor password button.
    m_supervisorPassword->setVisible(m_session.name() == SupervisorName);
    // showRow is also called directly, so the fields match row 0, or are emptied when the list is
    // empty, whether or not the selection signal fires.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
    showRow(m_model->rowCount() > 0 ? 0 : -1);
}

void FrameOperater::showRow(int row)
{
    // An out-of-range row, such as -1 for an empty list, shows a default OperatorEntry and an
    // empty password.
    const bool valid = row >= 0 && row < m_model->rowCount();
    const OperatorEntry entry = valid ? m_model->entry(row) : OperatorEntry();
    m_name->setText(entry.name);
    m_password->setText(valid ? OperatorListModel::HiddenPassword : QString());
    m_supervisor->setChecked(entry.supervisor());
    // Each operator edits his own row only.
    m_edit->setEnabled(valid && entry.name == m_session.name());
}

// clear true is Add: the name and the tick are emptied and m_previousName is left empty. false is
// Edit: m_previousName keeps the shown name, so save still identifies the row if the name is
// retyped.
void FrameOperater::startInput(bool clear)
{
    if (clear) {
        m_previousName.clear();
        m_name->clear();
        m_supervisor->setChecked(false);
    } else {
        m_previousName = m_name->text();
    }
    // The stored password is never shown: an edit takes a new one.
    m_password->clear();
    m_password->setEchoMode(QLineEdit::Password);
    for (QWidget *field : std::initializer_list<QWidget *>{m_name, m_password, m_supervisor})
        field->setEnabled(true);
    // Delete and Save share one place: entry mode offers Save, browse mode offers Delete.
    m_delete->hide();
    m_save->show();
    m_add->setEnabled(false);
    m_edit->setEnabled(false);
    m_grid->setEnabled(false);
    m_name->setFocus();
}

void FrameOperater::save()
{
    try {
        // m_previousName (empty for Add) is sent together with the typed name, password and
        // supervisor tick.
        const Operators::SaveResult result =
            Operators(m_conn).save({m_previousName, m_name->text(), m_password->text(), m_supervisor->isChecked()});
        // Any result other than Saved is explained in a message. Either way, and also after an
        // exception, openFresh reloads the list.
        if (result != Operators::SaveResult::Saved)
            ShowMessage(saveMessage(result), messageCaption());
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(Window, QStringLiteral("cmdSnimioperater_Click")), e);
    }
    openFresh();
}

void FrameOperater::remove()
{
    try {
        // Deletes by the name shown in the field, which in browse mode is the current row's name.
        Operators(m_conn).remove(m_name->text());
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::routine(Window, QStringLiteral("cmdbrisioperater_Click")), e);
    }
    openFresh();
}

} // namespace velmora
