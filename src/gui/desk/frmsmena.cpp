/*
 * Builds the "Smena" window, with closed shifts on the left and the chosen shift's detail grid and
 * three caption labels on the right. Its buttons preview the shift report, print it, or close the
 * window. The constructor lays out the widgets and opens a database connection of the window's
 * own. Only if that connection opens does it put the templates in place and call refresh. refresh
 * fills the shift list and makes its first row current, and the currentRowChanged connection then
 * drives showShift. print marks the current shift's calls before it hands the template, the title
 * and the report data to the engine.
 */
#include "gui/desk/frmsmena.h"

#include "core/desk/shiftmodels.h"
#include "core/desk/shifts.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/readonlygrid.h"
#include "gui/foundation/reportlook.h"
#include "gui/foundation/waitcursor.h"
#include "gui/foundation/windowdatabase.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Serves as the object name, as the place named in error reports and as the key of the window
// caption.
const QString Window = QStringLiteral("FrmSmena");

// A twip is a fifteenth of a pixel on the screens the widths were made for.
constexpr int TwipsPerPixel = 15;

// Builds a read-only grid over the model; twips(c) gives column c's width, turned into pixels by
// integer division, e.g. 1500 twips gives 100 pixels and 1510 also gives 100.
QTableView *makeGrid(const char *name, QAbstractItemModel *model, int (*twips)(int), QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    setupReadOnlyGrid(grid, {.rowPadding = 6, .stretchLast = true});
    // With tab navigation off, Tab moves focus out of the grid instead of from cell to cell.
    grid->setTabKeyNavigation(false);
    grid->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnWidth(c, twips(c) / TwipsPerPixel);
    return grid;
}

} // namespace

FrmSmena::FrmSmena(const Site &site, const QString &databasePath, const QString &key, const QString &templateFolder,
                   QWidget *parent)
    : QWidget(parent, Qt::Window), m_site(site), m_databasePath(databasePath), m_key(key),
      m_templateFolder(templateFolder), m_engine(this)
{
    setObjectName(Window);
    // Closing with "Kraj" destroys the window, together with its connection and its report engine.
    setAttribute(Qt::WA_DeleteOnClose);
    // Copied once, so applyLook and print keep the mode the window was opened in.
    m_earlierData = m_site.context().EarlierData;

    m_shifts = new ShiftListModel(this);
    m_detail = new ShiftDetailModel(this);
    m_gridSmena = makeGrid("GridSmena", m_shifts, &ShiftListModel::columnWidth, this);
    m_gridDetalj = makeGrid("GridDetalj", m_detail, &ShiftDetailModel::columnWidth, this);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    for (QLabel *label : {m_label1, m_label2, m_label3})
        makePlain(label);
    QFont bold = m_label1->font();
    bold.setBold(true);
    m_label1->setFont(bold);

    m_cmdSee = new QPushButton(
        style()->standardIcon(QStyle::SP_FileDialogContentsView),
        interfaceText(QStringLiteral("Smena"), QStringLiteral("CmdSee"), QStringLiteral("&Pregled")), this);
    m_cmdSee->setObjectName(QStringLiteral("CmdSee"));
    m_cmdSee->setToolTip(QStringLiteral("Pregled izveštaja o smeni"));
    m_cmdPrint = new QPushButton(
        interfaceText(QStringLiteral("Smena"), QStringLiteral("CmdPrint"), QStringLiteral("&Stampa")), this);
    m_cmdPrint->setObjectName(QStringLiteral("CmdPrint"));
    auto *kraj =
        new QPushButton(interfaceText(QStringLiteral("Smena"), QStringLiteral("Kraj"), QStringLiteral("&Kraj")), this);
    kraj->setObjectName(QStringLiteral("Kraj"));
    connect(kraj, &QPushButton::clicked, this, &QWidget::close);
    connect(m_cmdSee, &QPushButton::clicked, this, [this] { print(reports::ReportDestination::Preview); });
    connect(m_cmdPrint, &QPushButton::clicked, this, [this] { print(reports::ReportDestination::Printer); });

    auto *right = new QVBoxLayout;
    right->addWidget(m_label1);
    right->addWidget(m_label2);
    right->addWidget(m_label3);
    right->addWidget(m_gridDetalj, 1);
    auto *grids = new QHBoxLayout;
    grids->addWidget(m_gridSmena, 3);
    grids->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSee);
    buttons->addWidget(m_cmdPrint);
    buttons->addWidget(kraj);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    resize(980, 520);

    applyLook();
    // Connected after the grids have their models, since a view has a selection model only once
    // its model is set, and before refresh, so that making row 0 current in refresh reaches
    // showShift.
    connect(m_gridSmena->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showShift(current.row()); });

    // If the database does not open, the grids stay empty; refresh and print both check isOpen, so
    // the buttons then do nothing.
    if (!openWindowDatabase(m_conn, Window, databasePath, key))
        return;
    reports::installDefaultTemplates(m_templateFolder, m_site.folder());
    refresh();
}

FrmSmena::~FrmSmena() = default;

void FrmSmena::applyLook()
{
    // The window, the buttons and the grids' headings in the one colour.
    applyReportLook(*this, interfaceText(QStringLiteral("FormCaptions"), Window, QStringLiteral("Smena")),
                    m_earlierData);
}

void FrmSmena::refresh()
{
    // Without a connection the list is left as it is.
    if (!m_conn.isOpen())
        return;
    try {
        m_shifts->setShifts(Shifts(m_conn).closedWithPaidCalls());
    } catch (const db::DbError &e) {
        // A read error is reported under "Form_Load" and leaves an empty list.
        ReportError(Window, QStringLiteral("Form_Load"), e.code(), e.message());
        m_shifts->setShifts({});
    }
    // An empty list changes no current row, so showShift(-1) is called directly to clear the
    // detail grid and the labels.
    if (m_shifts->rowCount() > 0)
        m_gridSmena->setCurrentIndex(m_shifts->index(0, 0));
    else
        showShift(-1);
}

int FrmSmena::currentRow() const
{
    const QModelIndex current = m_gridSmena->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FrmSmena::showShift(int row)
{
    // Covers -1 from refresh and any row outside the list, clearing the detail grid and the
    // labels.
    if (row < 0 || row >= m_shifts->shifts().size()) {
        m_detail->setRows({});
        for (QLabel *label : {m_label1, m_label2, m_label3})
            label->clear();
        return;
    }
    const ShiftTotal &shift = m_shifts->shifts().at(row);
    try {
        m_detail->setRows(Shifts(m_conn).detail(shift.number));
    } catch (const db::DbError &e) {
        // A detail read error is reported, but the labels below are still filled from the list
        // row.
        ReportError(Window, QStringLiteral("GridSmena_Click"), e.code(), e.message());
        m_detail->setRows({});
    }
    // With the fallback text, shift 12 of user U reads "U Smena broj 12".
    m_label1->setText(shift.user + u' ' + MessageOr(122, QStringLiteral("Smena broj")) + u' ' +
                      QString::number(shift.number));
    m_label2->setText(MessageOr(105, QStringLiteral("Od")) + QStringLiteral("  ") + shiftTimeText(shift.start));
    // A shift without a valid end time leaves Label3 empty.
    m_label3->setText(shift.end.isValid()
                          ? MessageOr(106, QStringLiteral("Do")) + QStringLiteral("  ") + shiftTimeText(shift.end)
                          : QString());
}

QString FrmSmena::print(reports::ReportDestination destination, const QString &pdfFile)
{
    const int row = currentRow();
    // With no current row or no connection, it returns an empty string, the same result as a
    // report that started.
    if (row < 0 || !m_conn.isOpen())
        return QString();
    // Copied by value, so it does not depend on the list staying unchanged.
    const ShiftTotal shift = m_shifts->shifts().at(row);
    WaitCursor wait;
    try {
        // The marking comes first; when it fails, no report starts and the database message is
        // returned.
        Shifts(m_conn).markForPrint(shift.number);
    } catch (const db::DbError &e) {
        ReportError(Window, QStringLiteral("CmdPrint_Click"), e.code(), e.message());
        return e.message();
    }
    // Gives "smena.rpt", or "smenaBackup.rpt" in earlier-data mode.
    const QString name =
        QStringLiteral("smena") + (m_earlierData ? QStringLiteral("Backup") : QString()) + QStringLiteral(".rpt");
    // Any destination other than the printer (preview or PDF) counts as a preview for the title.
    const bool preview = destination != reports::ReportDestination::Printer;
    // The report data is built from the database path and key, not from m_conn.
    reports::ReportData data(m_databasePath, m_key);
    return m_engine.start(reports::templatePath(m_templateFolder, name), shiftListReportTitle(shift, preview), data,
                          destination, pdfFile);
}

} // namespace velmora
