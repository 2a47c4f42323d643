/*
 * Builds the window that reports what named groups of extensions spent in a period. Groups live in
 * the site's settings and are read through a new ExtensionGroups on each use. The group grid shows
 * each group's amount for the period, and the detail grid lists the selected group's extensions
 * with a trailing empty row for adding one. GridGrupa_RowColChange is the central redraw: it reads
 * the stored line choice, decides whether lines are restricted, and rebuilds the detail model.
 * Extension edits and group removal write the settings first, then call PopuniTabelu and a redraw,
 * so the grids are read back rather than patched; m_ready holds off selection-driven redraws until
 * the constructor has set the period.
 */
#include "gui/reports/frmizvestajgrupni.h"

#include "core/foundation/editorrows.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/pickerchoice.h"
#include "core/reports/reportdata.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/readonlygrid.h"
#include "gui/foundation/waitcursor.h"
#include "gui/foundation/windowdatabase.h"
#include "gui/reports/choicepicker.h"
#include "gui/reports/periodframe.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace velmora {

using namespace reports;
namespace gk = keys::groupreports;

namespace {

// Window name passed to openWindowDatabase and to every error report from this file.
const QString kWindow = QStringLiteral("FrmIzvestajGrupni");
// Background for the line button when the stored choice holds fewer lines than the database has.
const QColor kFewerLines(255, 128, 128);

// Columns of m_groups; GroupKey holds the group's key as text.
enum GroupColumn { GroupKey, GroupName, GroupAmount };
// Columns of m_detail; DetailChosen holds the amount on the chosen lines and has width 0 unless
// lines are restricted.
enum DetailColumn { DetailRow, DetailExtension, DetailAmount, DetailChosen };

// The object name lets the button be found by name later.
QPushButton *makeButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A missing amount shows as an empty cell rather than zero.
QString amountText(const std::optional<Money> &m)
{
    return m ? m->toString() : QString();
}

} // namespace

FrmIzvestajGrupni::FrmIzvestajGrupni(const Site &site, const QString &databasePath, const QString &key, QWidget *parent)
    : ReportWindow(kWindow, QStringLiteral("Potrošnja po Grupama lokala"), parent), m_site(site),
      m_databasePath(databasePath), m_key(key), m_detail(std::make_unique<QStandardItemModel>(0, 4)), m_engine(this)
{
    // The same flag picks the window's look here and the template variant in print.
    m_earlierData = m_site.context().EarlierData;
    applyLook(m_earlierData);
    setCountCaption(QString());
    hideTotal();
    buildControls();
    grid()->setObjectName(QStringLiteral("GridDetalj"));
    grid()->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_detail->setHorizontalHeaderLabels({QString(), MessageOr(43, QStringLiteral("Lokal")),
                                         MessageOr(303, QStringLiteral("Zaduženje Lokala")),
                                         MessageOr(304, QStringLiteral("Odabrano"))});
    // The fourth width of 0 keeps "Odabrano" out of sight; GridGrupa_RowColChange widens it to
    // 2400 when lines are restricted.
    setModel(m_detail.get(), {400, 800, 2400, 0});

    // When the database does not open, m_conn stays closed; PopuniTabelu, GridGrupa_RowColChange,
    // WriteExt and print all check isOpen and do nothing or return early.
    if (openWindowDatabase(m_conn, kWindow, databasePath, key)) {
        try {
            m_lineCount = outsideLineCount(m_conn);
            m_cmbExt->addItems(distinctExtensions(m_conn));
        } catch (const db::DbError &e) {
            ReportError(kWindow, QStringLiteral("Form_Load"), e.code(), e.message());
        }
    }
    // Default report templates are installed for the database's folder and the site folder before
    // any print can ask for one.
    installDefaultTemplates(QFileInfo(databasePath).absolutePath(), m_site.folder());
    // Every line, or the user's last choice: the "Odabrano" column shows
    // only when the user narrowed the lines.
    openingLineChoice(gk::GroupLines);
    // The check boxes come from settings here, and closeEvent writes them back only if they
    // changed.
    m_detailBox->setChecked(gk::GroupDetail.on());
    m_partialDetailBox->setChecked(gk::GroupLinesDetail.on());
    // The group rows must exist before the period is set, because PopuniTabelu walks these rows to
    // fill their amounts.
    PopuniTabeluGrupa();
    // Each period change refreshes every group's amount and then the detail of the selected group.
    connect(period(), &PeriodFrame::periodChanged, this, [this] {
        PopuniTabelu();
        GridGrupa_RowColChange();
    });
    // From here on, a change of current row in the group grid redraws the detail; earlier changes
    // come from filling the grid and are ignored.
    m_ready = true;
    // The period runs from 01.01. of the current year to today, in dd.MM.yyyy form.
    period()->setPeriod(QStringLiteral("01.01.") + QString::number(QDate::currentDate().year()),
                        QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // With no groups, the redraw still runs so that the labels, line button and lone empty detail
    // row are set up.
    if (m_groups->rowCount() > 0)
        selectGroup(0);
    else
        GridGrupa_RowColChange();
}

// m_picker is a QPointer, so a picker that was already destroyed is skipped here.
FrmIzvestajGrupni::~FrmIzvestajGrupni()
{
    if (m_picker)
        m_picker->close();
}

// Built anew on each call over the site's settings; the window keeps no copy of the groups.
ExtensionGroups FrmIzvestajGrupni::groups() const
{
    return ExtensionGroups(m_site.settings());
}

void FrmIzvestajGrupni::buildControls()
{
    // The group grid spans rows 0 to 3 of column 0; buttons and the new-group frame take column 1,
    // and the labels take column 2.
    QGridLayout *g = filterLayout();
    m_groups = new EditorRows(
        {QString(), MessageOr(305, QStringLiteral("Grupa lokala")), MessageOr(306, QStringLiteral("Zaduženje Grupe"))},
        this);
    m_groups->setAlignment(GroupAmount, Qt::AlignRight | Qt::AlignVCenter);
    m_gridGrupa = new QTableView(this);
    m_gridGrupa->setObjectName(QStringLiteral("GridGrupa"));
    m_gridGrupa->setModel(m_groups);
    // Widths are divided by 15: 400/15 gives 26 pixels for the key and 1500/15 gives 100 for the
    // name.
    m_gridGrupa->setColumnWidth(GroupKey, 400 / 15);
    m_gridGrupa->setColumnWidth(GroupName, 1500 / 15);
    setupReadOnlyGrid(m_gridGrupa, {.stretchLast = true});
    g->addWidget(m_gridGrupa, 0, 0, 4, 1);

    m_cmdAddGroup = makeButton("CmdAddGroup", QStringLiteral("Dodaj &Grupu Lokala"), this);
    m_cmdRemoveGroup = makeButton("CmdRemoveGroup", QStringLiteral("&Ukloni Grupu Lokala"), this);
    g->addWidget(m_cmdAddGroup, 0, 1);
    g->addWidget(m_cmdRemoveGroup, 1, 1);

    // The frame stays hidden until "Dodaj Grupu Lokala" is clicked, and it shares rows 2 and 3 of
    // column 1.
    m_frameNew = new QGroupBox(QStringLiteral("Nova Grupa Lokala"), this);
    m_frameNew->setObjectName(QStringLiteral("FrameNovaGrupa"));
    m_txtNazivGrupe = new QLineEdit(m_frameNew);
    m_txtNazivGrupe->setObjectName(QStringLiteral("TxtNazivGrupe"));
    auto *naziv = new QLabel(QStringLiteral("&Naziv Grupe"), m_frameNew);
    naziv->setBuddy(m_txtNazivGrupe);
    QPushButton *upis = makeButton("CmdUpisGrupe", QStringLiteral("U&piši"), m_frameNew);
    QPushButton *cancel = makeButton("CmdCancel", QStringLiteral("&Odustani"), m_frameNew);
    auto *frameLayout = new QGridLayout(m_frameNew);
    frameLayout->addWidget(naziv, 0, 0);
    frameLayout->addWidget(m_txtNazivGrupe, 0, 1, 1, 2);
    frameLayout->addWidget(upis, 1, 1);
    frameLayout->addWidget(cancel, 1, 2);
    m_frameNew->hide();
    g->addWidget(m_frameNew, 2, 1, 2, 1);

    m_command1 = makeButton("Command1", QStringLiteral("&Telefonske Linije (1 od x)"), this);
    m_command1->setToolTip(QStringLiteral("Telefonske linije za prikaz u koloni \"Odabrano\""));
    // Without auto-fill, the Button colour that GridGrupa_RowColChange sets on the palette would
    // not be painted.
    m_command1->setAutoFillBackground(true);
    g->addWidget(m_command1, 0, 2);
    m_label6 = new QLabel(this);
    m_label6->setObjectName(QStringLiteral("Label6"));
    m_lblUtrosak = new QLabel(this);
    m_lblUtrosak->setObjectName(QStringLiteral("LblUtrosak"));
    m_lblSumaCaption = new QLabel(QStringLiteral("Utrošak po odabranim linijama "), this);
    m_lblSumaOdabrano = new QLabel(this);
    m_lblSumaOdabrano->setObjectName(QStringLiteral("LblSumaOdabrano"));
    m_lblSumaOdabrano->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {m_label6, m_lblUtrosak, m_lblSumaOdabrano})
        makePlain(l);
    g->addWidget(m_label6, 1, 2);
    g->addWidget(m_lblUtrosak, 2, 2);
    auto *suma = new QHBoxLayout;
    suma->addWidget(m_lblSumaCaption);
    suma->addWidget(m_lblSumaOdabrano);
    g->addLayout(suma, 3, 2);
    m_detailBox = new QCheckBox(QStringLiteral("&Detaljni izveštaj"), this);
    m_detailBox->setObjectName(QStringLiteral("CheckDetail"));
    m_partialDetailBox = new QCheckBox(QStringLiteral("Detaljni i&zveštaj"), this);
    m_partialDetailBox->setObjectName(QStringLiteral("CheckDetailLinije"));
    g->addWidget(m_detailBox, 4, 0);
    g->addWidget(m_partialDetailBox, 4, 2);
    // Right above the detail grid: the same as clicking its empty last row.
    m_cmdDodajLokal = makeButton("CmdDodajLokal", QStringLiteral("Dodaj &lokal"), this);
    g->addWidget(m_cmdDodajLokal, 4, 1);
    g->setColumnStretch(0, 1);

    // The extension editor over a cell of the detail grid.
    m_cmbExt = new QComboBox(grid()->viewport());
    m_cmbExt->setObjectName(QStringLiteral("CmbExt"));
    m_cmbExt->setEditable(true);
    // NoInsert keeps typed text out of the list, so storeEditedExtension can tell a listed
    // extension from free text with findText.
    m_cmbExt->setInsertPolicy(QComboBox::NoInsert);
    m_cmbExt->hide();
    // The filter catches Enter and focus loss on the editor; see eventFilter.
    m_cmbExt->installEventFilter(this);

    QPushButton *command5 = addPrintButton("Command5", QStringLiteral("Štampanje &izvestaja"));
    QPushButton *see = addPrintButton("CmdSeeLogGrupa", QStringLiteral("Pre&gled izveštaja"),
                                      QStringLiteral("Pogledaj pre stampanja"));
    // The partial buttons are visible only while lines are restricted.
    m_command2 = addPrintButton("Command2", QStringLiteral("Deli&mični izveštaj"),
                                QStringLiteral("Izveštaj po odabranim Tel. linijama"));
    m_command3 = addPrintButton("Command3", QStringLiteral("Pregled delimičnog izveš&taja"),
                                QStringLiteral("Pogledaj pre stampanja"));

    // The current-row signal fires while the grid is filled and selected during construction,
    // hence the m_ready gate.
    connect(m_gridGrupa->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_ready)
            GridGrupa_RowColChange();
    });
    connect(m_cmdAddGroup, &QPushButton::clicked, this, [this] {
        m_txtNazivGrupe->clear();
        m_frameNew->show();
        m_txtNazivGrupe->setFocus();
    });
    connect(upis, &QPushButton::clicked, this, [this] {
        // On a refused name the frame stays open with the typed text so it can be corrected.
        if (addGroup(m_txtNazivGrupe->text()))
            m_frameNew->hide();
    });
    connect(cancel, &QPushButton::clicked, m_frameNew, &QWidget::hide);
    connect(m_cmdRemoveGroup, &QPushButton::clicked, this, &FrmIzvestajGrupni::removeSelectedGroup);
    connect(m_command1, &QPushButton::clicked, this, &FrmIzvestajGrupni::openLinePicker);
    // The first argument of print picks the full report (false) or the report on the chosen lines
    // (true).
    connect(command5, &QPushButton::clicked, this, [this] { print(false, ReportDestination::Printer); });
    connect(see, &QPushButton::clicked, this, [this] { print(false, ReportDestination::Preview); });
    connect(m_command2, &QPushButton::clicked, this, [this] { print(true, ReportDestination::Printer); });
    connect(m_command3, &QPushButton::clicked, this, [this] { print(true, ReportDestination::Preview); });
    // A click on any cell goes to showExtensionEditor, which opens the editor only in the
    // extension column.
    connect(grid(), &QTableView::clicked, this, &FrmIzvestajGrupni::showExtensionEditor);
    connect(m_cmdDodajLokal, &QPushButton::clicked, this, &FrmIzvestajGrupni::startAddingExtension);
    // Picking from the list stores at once and, unlike Enter, also works on the empty last row.
    connect(m_cmbExt, &QComboBox::activated, this, [this] { storeEditedExtension(false); });
    // The grid's filter turns a Delete key release into removeExtension.
    grid()->installEventFilter(this);
}

GroupPeriod FrmIzvestajGrupni::currentPeriod() const
{
    // Built from the period frame's two date fields as they are typed.
    return GroupPeriod::fromFields(period()->datumOd(), period()->datumDo());
}

QString FrmIzvestajGrupni::selectedGroup() const
{
    // Reads the name column of the group grid's current row.
    return m_groups->text(m_gridGrupa->currentIndex().row(), GroupName);
}

void FrmIzvestajGrupni::selectGroup(int row)
{
    {
        // The blocker stops the current-row handler so the redraw below runs once, even before
        // m_ready is set; a row of -1 gives an invalid index and clears the current row.
        const QSignalBlocker quiet(m_gridGrupa->selectionModel());
        m_gridGrupa->setCurrentIndex(m_groups->index(row, GroupName));
    }
    GridGrupa_RowColChange();
}

void FrmIzvestajGrupni::PopuniTabeluGrupa()
{
    // Blocked so that replacing the rows does not trigger a redraw through the current-row signal.
    const QSignalBlocker quiet(m_gridGrupa->selectionModel());
    std::vector<QStringList> rows;
    for (const ExtensionGroups::Group &group : groups().groups())
        rows.push_back({QString::number(group.key), group.name, QString()});
    m_groups->setRows(std::move(rows));
}

void FrmIzvestajGrupni::PopuniTabelu()
{
    // With no database every amount keeps its text, which is empty after PopuniTabeluGrupa.
    if (!m_conn.isOpen())
        return;
    const GroupPeriod p = currentPeriod();
    // One copy of the groups serves the whole loop.
    const ExtensionGroups store = groups();
    try {
        // A failure partway through leaves groups before it updated and those after it unchanged.
        runLong(m_conn, [&] {
            for (int row = 0; row < m_groups->rowCount(); ++row) {
                const QStringList extensions = store.extensions(m_groups->text(row, GroupName));
                // A group without extensions keeps the amount it showed.
                if (!extensions.isEmpty())
                    m_groups->setText(row, GroupAmount, amountText(groupAmount(m_conn, extensions, p)));
            }
        });
    } catch (const db::DbError &e) {
        ReportError(kWindow, QStringLiteral(" Function PopuniTabelu "), e.code(), e.message());
    }
}

// Redraws everything that depends on the selected group and the stored line choice: line button,
// visibility of the partial controls, labels, detail rows and the sum on chosen lines.
void FrmIzvestajGrupni::GridGrupa_RowColChange()
{
    const WaitCursor hourglass;
    // Any open extension editor is dropped, because the row it belonged to is about to be rebuilt.
    m_cmbExt->hide();
    m_lblSumaOdabrano->setText(Money().toString());
    const LineSelection lines = LineSelection::parse(gk::GroupLines.text());
    const int selected = lines.selectedCount(m_lineCount);
    // For example, with 5 outside lines and 3 stored, restricted is true: the button turns red,
    // "Odabrano" widens to 2400 and the partial buttons show; with all 5 stored, they are hidden.
    const bool restricted = selected < m_lineCount;
    m_command1->setText(lineButtonText(selected, m_lineCount));
    // Starting from the window's palette clears the red when the choice is widened again.
    QPalette p = palette();
    if (restricted)
        p.setColor(QPalette::Button, kFewerLines);
    m_command1->setPalette(p);
    setModel(m_detail.get(), {400, 800, 2400, restricted ? 2400 : 0});
    for (QWidget *w : std::initializer_list<QWidget *>{m_lblSumaOdabrano, m_lblSumaCaption, m_command2, m_command3,
                                                       m_partialDetailBox})
        w->setVisible(restricted);

    const QString group = selectedGroup();
    m_cmdDodajLokal->setEnabled(!group.isEmpty());
    // Rows are dropped before the query, so a failed query leaves only the empty row.
    m_detail->setRowCount(0);
    m_label6->setText(MessageOr(167, QStringLiteral("Grupa: ")) + group);
    m_lblUtrosak->setText(MessageOr(168, QStringLiteral("Utrošeno: ")) +
                          m_groups->text(m_gridGrupa->currentIndex().row(), GroupAmount));
    const QStringList extensions = group.isEmpty() ? QStringList() : groups().extensions(group);
    const GroupPeriod period = currentPeriod();
    QList<ExtensionAmount> amounts;
    QList<ExtensionAmount> chosen;
    if (m_conn.isOpen()) {
        try {
            runLong(m_conn, [&] {
                amounts = extensionAmounts(m_conn, extensions, period);
                // The second query runs only when restricted, limited to the chosen lines.
                if (restricted)
                    chosen = extensionAmounts(m_conn, extensions, period, &lines);
            });
        } catch (const db::DbError &e) {
            ReportErrorLabel(kWindow + QStringLiteral(" Subroutine GriGrupa_RowColChange "), e.code(), e.message());
        }
    }
    const auto cell = [](const QString &text, Qt::Alignment align) {
        auto *item = new QStandardItem(text);
        item->setTextAlignment(align);
        item->setEditable(false);
        return item;
    };
    // Row numbers start at 1; WriteExt uses a row number as the extension's key.
    for (int i = 0; i < amounts.size(); ++i) {
        m_detail->appendRow({cell(QString::number(i + 1), Qt::AlignLeft | Qt::AlignVCenter),
                             cell(amounts[i].extension, Qt::AlignCenter),
                             cell(amounts[i].amount.toString(), Qt::AlignRight | Qt::AlignVCenter),
                             cell(QString(), Qt::AlignRight | Qt::AlignVCenter)});
    }
    // The empty row that takes a new extension.
    m_detail->appendRow({cell(QString(), Qt::AlignLeft), cell(QString(), Qt::AlignCenter),
                         cell(QString(), Qt::AlignRight), cell(QString(), Qt::AlignRight)});
    // Every chosen amount is added to the sum, even one whose extension has no row here.
    Money sum;
    for (const ExtensionAmount &a : chosen) {
        sum = sum + a.amount;
        // The first row whose extension text matches gets the chosen amount; other rows keep their
        // empty "Odabrano" cell.
        for (int r = 0; r < m_detail->rowCount(); ++r) {
            if (m_detail->item(r, DetailExtension)->text() == a.extension) {
                m_detail->item(r, DetailChosen)->setText(a.amount.toString());
                break;
            }
        }
    }
    m_lblSumaOdabrano->setText(sum.toString());
}

// Returns false and shows the reason when nameProblem finds one; otherwise stores the group and
// appends its row.
bool FrmIzvestajGrupni::addGroup(const QString &name)
{
    const ExtensionGroups store = groups();
    const QString problem = store.nameProblem(name);
    if (!problem.isEmpty()) {
        showPlainMessage(this, windowTitle(), problem);
        return false;
    }
    // With all 50 keys used the group is shown but not kept.
    store.addGroup(name);
    // The row is appended with rowCount + 1 as its key text and no amount, without rebuilding from
    // the settings.
    m_groups->appendRow({QString::number(m_groups->rowCount() + 1), name.trimmed(), QString()});
    return true;
}

void FrmIzvestajGrupni::removeSelectedGroup()
{
    // With no group selected nothing is removed.
    const QString group = selectedGroup();
    if (group.isEmpty())
        return;
    groups().removeGroup(group);
    // Rows are rebuilt from the settings, amounts recomputed, then the first group, or none when
    // the list is empty, is selected and the detail redrawn.
    PopuniTabeluGrupa();
    PopuniTabelu();
    selectGroup(m_groups->rowCount() > 0 ? 0 : -1);
}

// Refuses, returning false, with no group selected, no database, an extension without calls, or
// one already in this group.
bool FrmIzvestajGrupni::WriteExt(const QString &extension, int row)
{
    const QString group = selectedGroup();
    if (group.isEmpty() || !m_conn.isOpen())
        return false;
    const ExtensionGroups store = groups();
    try {
        if (!ExtensionHasCalls(m_conn, extension) || store.GroupOfExtension(extension) == group)
            return false;
    } catch (const db::DbError &e) {
        // A query failure is reported and nothing is written.
        ReportError(kWindow, QStringLiteral(" Function WriteExt "), e.code(), e.message());
        return false;
    }
    // Grid rows are listed in key order, so a data row's number is its key.
    const bool lastRow = row >= m_detail->rowCount() - 1;
    // Example: an edit on row 2 writes key 3; on the empty last row, firstFreeKey picks the key,
    // and 0 means the group has none left.
    const int key = lastRow ? store.firstFreeKey(group) : row + 1;
    if (key == 0)
        return false;
    store.setExtension(group, key, extension);
    // Amounts and detail are read back from the settings after the write.
    PopuniTabelu();
    GridGrupa_RowColChange();
    return true;
}

void FrmIzvestajGrupni::removeExtension(int row)
{
    const QString group = selectedGroup();
    // The empty last row and out-of-range rows, including -1 when nothing is current, are ignored.
    if (group.isEmpty() || row < 0 || row >= m_detail->rowCount() - 1)
        return;
    m_detail->removeRow(row);
    QStringList kept;
    // The extension column of every row left, read top to bottom, goes to rewriteExtensions for
    // the group.
    for (int r = 0; r < m_detail->rowCount(); ++r)
        kept << m_detail->item(r, DetailExtension)->text();
    groups().rewriteExtensions(group, kept);
    PopuniTabelu();
    GridGrupa_RowColChange();
}

void FrmIzvestajGrupni::startAddingExtension()
{
    // The row count is 0 only before the first redraw; afterwards the empty row is there.
    if (selectedGroup().isEmpty() || m_detail->rowCount() == 0)
        return;
    const QModelIndex last = m_detail->index(m_detail->rowCount() - 1, DetailExtension);
    grid()->scrollTo(last);
    grid()->setCurrentIndex(last);
    showExtensionEditor(last);
}

void FrmIzvestajGrupni::showExtensionEditor(const QModelIndex &index)
{
    // A click outside the extension column, or on no cell, closes the editor without storing
    // anything.
    if (!index.isValid() || index.column() != DetailExtension) {
        m_cmbExt->hide();
        return;
    }
    // The row is remembered so storeEditedExtension knows where the edit belongs.
    m_editRow = index.row();
    // The editor is 4 pixels taller than the cell.
    m_cmbExt->setGeometry(grid()->visualRect(index).adjusted(0, 0, 0, 4));
    m_cmbExt->setEditText(index.data().toString());
    m_cmbExt->show();
    m_cmbExt->setFocus();
}

// enter is true for the Return or Enter key, false for a pick from the list or focus loss.
void FrmIzvestajGrupni::storeEditedExtension(bool enter)
{
    // A row of -1 means no edit is open; rows past the end can remain after the grid was rebuilt.
    if (m_editRow < 0 || m_editRow >= m_detail->rowCount())
        return;
    const QString text = m_cmbExt->currentText();
    // Enter is ignored on the empty last row and for text not in the list, leaving the editor
    // open; a pick from the list or focus loss still stores there.
    if (enter && (m_editRow == m_detail->rowCount() - 1 || m_cmbExt->findText(text) < 0))
        return;
    const int row = m_editRow;
    // Cleared before hide, so a FocusOut that the hide may cause finds no open edit and returns at
    // once.
    m_editRow = -1;
    m_cmbExt->hide();
    // Unchanged text writes nothing; for example, Enter on row 0 with listed text "123" over a
    // cell of "120" calls WriteExt("123", 0), which uses key 1.
    if (text != m_detail->item(row, DetailExtension)->text())
        WriteExt(text, row);
}

bool FrmIzvestajGrupni::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cmbExt) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                storeEditedExtension(true);
                // Enter is consumed here so the combo box does not handle it as well.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_cmbExt->isVisible() && !m_cmbExt->view()->isVisible()) {
            storeEditedExtension(false);
        }
    } else if (watched == grid() && event->type() == QEvent::KeyRelease &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Delete acts on release, on the grid's current row; removeExtension skips the empty row.
        removeExtension(grid()->currentIndex().row());
    }
    // Every event, including one handled above, also goes to the base filter.
    return ReportWindow::eventFilter(watched, event);
}

bool FrmIzvestajGrupni::event(QEvent *event)
{
    // When the GroupLinesRefresh setting is on at activation, it is turned off first and the
    // detail is redrawn from the stored line choice.
    if (event->type() == QEvent::WindowActivate && gk::GroupLinesRefresh.on()) {
        gk::GroupLinesRefresh.write(false);
        GridGrupa_RowColChange();
    }
    return ReportWindow::event(event);
}

void FrmIzvestajGrupni::closeEvent(QCloseEvent *event)
{
    // Settings are written only for a box the user changed since it was read.
    if (m_detailBox->isChecked() != gk::GroupDetail.on())
        gk::GroupDetail.write(m_detailBox->isChecked());
    if (m_partialDetailBox->isChecked() != gk::GroupLinesDetail.on())
        gk::GroupLinesDetail.write(m_partialDetailBox->isChecked());
    ReportWindow::closeEvent(event);
}

void FrmIzvestajGrupni::openLinePicker()
{
    // An open picker is closed first so that at most one picker edits the choice.
    if (m_picker)
        m_picker->close();
    PickerOptions options;
    options.databasePath = m_databasePath;
    options.databaseKey = m_key;
    // The picker stores the user's choice under the GroupLines key, the same key
    // GridGrupa_RowColChange and print read.
    options.choiceKey = gk::GroupLines.keyName();
    options.label = QStringLiteral("Odaberite Tel. Linije za prikaz");
    m_picker = makeFrmCOOdabir(options, this);
    connect(m_picker, &ChoicePicker::applied, this, [this] {
        // After an applied choice the refresh flag is cleared and the detail is redrawn at once,
        // so the next activation does not redraw again.
        gk::GroupLinesRefresh.write(false);
        GridGrupa_RowColChange();
    });
    m_picker->placeBeside(*this);
    m_picker->show();
}

// Returns an error text, or whatever the engine's start returns.
QString FrmIzvestajGrupni::print(bool partial, ReportDestination destination, const QString &pdfFile)
{
    if (!m_conn.isOpen())
        return QStringLiteral("Baza podataka nije otvorena");
    // An invalid period is refused with the frame's own message.
    if (!period()->confirmValid())
        return period()->invalidMessage();
    const QString group = selectedGroup();
    // With no group selected, staging gets an empty extension list.
    const QStringList extensions = group.isEmpty() ? QStringList() : groups().extensions(group);
    const GroupPeriod p = currentPeriod();
    try {
        // The chosen data is staged in the database before the engine starts, and the template
        // reads it through ReportData.
        if (partial)
            PripremiStampuGrupnogPoLinijama(m_conn, extensions, p, LineSelection::parse(gk::GroupLines.text()));
        else
            PripremistampuGrupnogIzvestaja(m_conn, extensions, p);
    } catch (const db::DbError &e) {
        ReportError(kWindow,
                    partial ? QStringLiteral(" Function PripremiStampuGrupnogPoLinijama ")
                            : QStringLiteral(" Function PripremistampuGrupnogIzvestaja "),
                    e.code(), e.message());
        // The error text is returned after it is reported.
        return e.message();
    }
    // The title reads "Grupa Lokala: <group>  (<from> - <to>)", with a second line for the partial
    // report.
    QString title = QStringLiteral("Grupa Lokala: ") + group + QStringLiteral("  (") + period()->datumOd() +
                    QStringLiteral(" - ") + period()->datumDo() + u')';
    if (partial)
        title += QStringLiteral("\r\nDelimični Izveštaj ");
    // Each report kind has its own "detail" box, so one choice does not change the other.
    const bool detail = partial ? m_partialDetailBox->isChecked() : m_detailBox->isChecked();
    ReportData data(m_databasePath, m_key);
    // The template name depends on partial, detail and m_earlierData, inside the site folder.
    return m_engine.start(templatePath(m_site.folder(), groupTemplateName(partial, detail, m_earlierData)), title, data,
                          destination, pdfFile);
}

} // namespace velmora
