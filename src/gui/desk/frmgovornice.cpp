/*
 * A dialogue for the cabin settings: CabinSettingsModel shows the CabinSettings rows in the grid,
 * and the fields below mirror the current row. It has two modes: startInput enables the fields,
 * locks the grid and swaps "Dodaj" and "Briši" for "Upiši" and "Odustani"; leaveInput undoes this
 * and shows the current row again. m_editing carries the extension being edited, empty while
 * adding, from startInput into save. Each save or removal that CabinSettings accepts reloads the
 * grid and sets m_changed, which makes closing show a restart message.
 */
#include "gui/desk/frmgovornice.h"

#include "core/db/database.h"
#include "core/desk/cabinsettings.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/settingkeys.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/readonlygrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString Window = QStringLiteral("FrmGovornice");

QString text(const char *key, const char *builtIn)
{
    // Captions are looked up in the "Govornice" section of the interface texts, the built-in text
    // standing when none is found.
    return interfaceText(QStringLiteral("Govornice"), QString::fromLatin1(key), QString::fromUtf8(builtIn));
}

QPushButton *button(const char *name, const char *builtIn, QWidget *parent)
{
    auto *b = new QPushButton(text(name, builtIn), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, a focused button does not become the dialogue's default one.
    b->setAutoDefault(false);
    return b;
}

// The boxes of this window are captioned with the executable's name.
void say(const QString &message)
{
    ShowMessage(message, messageCaption());
}

} // namespace

FrmGovornice::FrmGovornice(db::Connection &conn, QWidget *parent) : QDialog(parent), m_conn(conn)
{
    setObjectName(Window);
    setWindowTitle(interfaceText(QStringLiteral("FormCaptions"), Window, QStringLiteral("Telefonske govornice")));
    RgbColour colour;
    // The stored start-up colour is applied only when it parses, to both the window and the button
    // roles; auto-fill makes the dialogue paint that background.
    if (parseStoredColour(keys::startup::BackColour.text(), colour)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(colour.red, colour.green, colour.blue));
        p.setColor(QPalette::Button, QColor(colour.red, colour.green, colour.blue));
        setPalette(p);
        setAutoFillBackground(true);
    }

    m_model = new CabinSettingsModel(this);
    auto *korekcija = new QLabel(text("LblKorekcija", "&Korekcija Cene"), this);
    korekcija->setObjectName(QStringLiteral("LblKorekcija"));
    // The grid heading follows the label without its mnemonic, e.g. "&Korekcija Cene" gives
    // "Korekcija Cene %".
    m_model->setCorrectionHeading(korekcija->text().remove(u'&') + QStringLiteral(" %"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridGovornice"));
    m_grid->setModel(m_model);
    setupReadOnlyGrid(m_grid, {.stretchAll = true});

    m_extension = new QComboBox(this);
    m_extension->setObjectName(QStringLiteral("Combo1"));
    m_correction = new QLineEdit(this);
    m_correction->setObjectName(QStringLiteral("Text1"));
    m_start = new QLineEdit(this);
    m_start->setObjectName(QStringLiteral("Text2"));
    // A correction may lower the price; an empty field is none (0).
    setFieldKind(m_correction, FieldRule::money(QStringLiteral("Korekcija Cene"), true, true));
    setFieldKind(m_start, FieldRule::money(QStringLiteral("Start"), false, true));
    auto *lokal = new QLabel(text("LblLokal", "&Lokal"), this);
    lokal->setObjectName(QStringLiteral("LblLokal"));
    lokal->setBuddy(m_extension);
    korekcija->setBuddy(m_correction);
    auto *percent = new QLabel(QStringLiteral("%"), this);
    auto *start = new QLabel(text("LblStart", "Dodatak na prvi impuls (&start)"), this);
    start->setObjectName(QStringLiteral("LblStart"));
    start->setBuddy(m_start);

    m_add = button("CmdAdd", "&Dodaj", this);
    m_edit = button("CmdEdit", "&Izmeni", this);
    m_save = button("CmdUpdate", "&Upiši", this);
    m_cancel = button("CmdCancel", "&Odustani", this);
    m_delete = button("CmdBrisi", "&Briši", this);
    m_end = button("CmdEnd", "&Kraj", this);

    auto *correctionRow = new QHBoxLayout;
    correctionRow->addWidget(m_correction);
    correctionRow->addWidget(percent);
    auto *fields = new QFormLayout;
    fields->addRow(lokal, m_extension);
    fields->addRow(korekcija, correctionRow);
    fields->addRow(start, m_start);
    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_edit, m_save, m_cancel, m_delete})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(m_end);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(fields);
    layout->addLayout(commands);

    // Moving to another row refills the fields from the model.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showRow(current.row()); });
    connect(m_add, &QPushButton::clicked, this, [this] { startInput(true); });
    connect(m_edit, &QPushButton::clicked, this, [this] { startInput(false); });
    connect(m_save, &QPushButton::clicked, this, &FrmGovornice::save);
    connect(m_cancel, &QPushButton::clicked, this, &FrmGovornice::leaveInput);
    connect(m_delete, &QPushButton::clicked, this, &FrmGovornice::remove);
    connect(m_end, &QPushButton::clicked, this, &QWidget::close);

    // Only the reading instance's desk deletes cabins.
    m_delete->setEnabled(keys::startup::Server.on());
    try {
        // The extensions are read once here; on a failure the combo stays empty but the dialogue
        // still opens.
        m_extension->addItems(CabinSettings(m_conn).extensionsWithCalls());
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("Form_Load %1 %2")), e);
    }
    // reload selects the first row, and leaveInput then puts the dialogue into browsing with the
    // fields disabled.
    reload();
    leaveInput();
    resize(520, 360);
}

void FrmGovornice::reload()
{
    try {
        m_model->setRows(CabinSettings(m_conn).list());
    } catch (const std::exception &e) {
        // A failed read leaves the grid empty rather than showing stale rows.
        m_model->setRows({});
        reportFailure(FailurePlace::message(QStringLiteral("Form_Load %1 %2")), e);
    }
    const bool rows = m_model->rowCount() > 0;
    // With no rows showRow(-1) clears the fields.
    if (rows)
        m_grid->selectRow(0);
    showRow(rows ? 0 : -1);
}

void FrmGovornice::showRow(int row)
{
    // Out of range only the correction and start fields are cleared; the extension combo keeps its
    // selection.
    if (row < 0 || row >= m_model->rowCount()) {
        m_correction->clear();
        m_start->clear();
        return;
    }
    const CabinSetting &entry = m_model->entry(row);
    m_correction->setText(CabinSettingsModel::correctionText(entry.correction));
    m_start->setText(moneyFieldText(entry.start));
    // The combo is set last, after both amounts.
    selectExtension(entry.extension);
}

void FrmGovornice::selectExtension(const QString &extension)
{
    int index = m_extension->findText(extension);
    // findText gives -1 for an unknown text; an empty extension keeps -1, which leaves the combo
    // with no selection.
    if (index < 0 && !extension.isEmpty()) {
        // A cabin whose extension has no calls yet is still shown.
        m_extension->addItem(extension);
        index = m_extension->count() - 1;
    }
    m_extension->setCurrentIndex(index);
}

void FrmGovornice::startInput(bool adding)
{
    if (adding) {
        // An empty m_editing is what save passes for a new cabin; the first extension is
        // preselected when any exist.
        m_editing.clear();
        m_correction->clear();
        m_start->clear();
        m_extension->setCurrentIndex(m_extension->count() > 0 ? 0 : -1);
    } else {
        const int row = m_grid->currentIndex().row();
        // Editing without a current row does nothing, so the dialogue stays in browsing.
        if (row < 0)
            return;
        showRow(row);
        // The original extension is kept so save can still name the edited row after the combo has
        // been changed.
        m_editing = m_model->entry(row).extension;
    }
    m_add->hide();
    m_delete->hide();
    m_edit->setEnabled(false);
    m_save->show();
    m_cancel->show();
    for (QWidget *field : std::initializer_list<QWidget *>{m_extension, m_correction, m_start})
        field->setEnabled(true);
    // The grid is locked so the current row cannot change during input.
    m_grid->setEnabled(false);
    m_correction->setFocus();
}

void FrmGovornice::leaveInput()
{
    m_add->show();
    m_delete->show();
    m_edit->setEnabled(m_model->rowCount() > 0);
    m_save->hide();
    m_cancel->hide();
    for (QWidget *field : std::initializer_list<QWidget *>{m_extension, m_correction, m_start})
        field->setEnabled(false);
    m_grid->setEnabled(true);
    const int row = m_grid->currentIndex().row();
    // Without a current index the first row is shown, or nothing when the grid is empty.
    showRow(row >= 0 ? row : (m_model->rowCount() > 0 ? 0 : -1));
}

void FrmGovornice::save()
{
    // Save stops when refuseFieldProblem reports a problem with a field.
    if (refuseFieldProblem(this))
        return;
    try {
        const CabinSettings::SaveResult result =
            CabinSettings(m_conn).save({m_editing, m_extension->currentText(), m_correction->text(), m_start->text()});
        // A refused save shows why and keeps the input mode, so the user can correct the fields.
        if (result != CabinSettings::SaveResult::Saved) {
            say(CabinSettings::message(result));
            return;
        }
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("CmdUpdate %1 %2")), e);
        return;
    }
    // m_changed is set only after CabinSettings accepts the change.
    m_changed = true;
    reload();
    leaveInput();
}

void FrmGovornice::remove()
{
    const int row = m_grid->currentIndex().row();
    // Without a valid current row there is nothing to remove.
    if (row < 0 || row >= m_model->rowCount())
        return;
    try {
        const CabinSettings::RemoveResult result = CabinSettings(m_conn).remove(m_model->entry(row).extension);
        // A refused removal shows its message and the grid is left as it is.
        if (result != CabinSettings::RemoveResult::Removed) {
            say(CabinSettings::message(result));
            return;
        }
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("CmdBrisi %1 %2")), e);
        return;
    }
    m_changed = true;
    reload();
    leaveInput();
}

void FrmGovornice::closeEvent(QCloseEvent *event)
{
    if (m_changed) {
        // Message 112 is used when configured, else the built-in text; resetting m_changed shows
        // it once, and changed() returns false afterwards.
        say(MessageOr(112, QStringLiteral("Potrebno je restartovati program")));
        m_changed = false;
    }
    QDialog::closeEvent(event);
}

} // namespace velmora
