/*
 * Builds the window with monthly and yearly call summaries, each in its own tab and
 * SummaryTableModel. Its filter is the stored choice of outside lines, an optional group of
 * extensions from the site's settings, and an "extra" column that counts calls whose number does
 * or does not start with a given prefix. Every control change goes to refreshVisible, which
 * recomputes only the table on the current tab through fill, and fill rebuilds the filter on each
 * call. m_ready and the disabled Option1 keep the constructor's own setup from querying early.
 * Printing stages the visible table's rows in the database and starts the matching monthly or
 * yearly template.
 */
#include "gui/reports/frmizvestajzbirni.h"

#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/extensiongroups.h"
#include "core/reports/pickerchoice.h"
#include "core/reports/reportdata.h"
#include "gui/foundation/readonlygrid.h"
#include "gui/foundation/windowdatabase.h"
#include "gui/reports/choicepicker.h"
#include "gui/reports/periodframe.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

using namespace reports;

namespace {

// Window name passed to openWindowDatabase and every error report from this file.
const QString kWindow = QStringLiteral("FrmIzvestajZbirni");
// The window title puts the site's executable name in front of this caption.
const QString kCaption = QStringLiteral("Zbirni mesečni i godišnji izveštaj");
// &H8080FF: fewer lines chosen than there are.
const QColor kFewerLines(255, 128, 128);

// The summary's grid with its extra columns on their own background.
class SummaryView final : public QIdentityProxyModel
{
public:
    // The model is held both as the proxy's source and in m_model, so data can ask it for
    // extraColour.
    SummaryView(SummaryTableModel *model, QObject *parent) : QIdentityProxyModel(parent), m_model(model)
    {
        setSourceModel(model);
    }
    // Only the background of the two extra columns changes; the colour is read from the model on
    // each call, so a new colour shows on the next paint.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int c = index.column();
        if (role == Qt::BackgroundRole && (c == SummaryTableModel::ExtraCount || c == SummaryTableModel::ExtraAmount))
            return QColor(QRgb(m_model->extraColour()));
        return QIdentityProxyModel::data(index, role);
    }

private:
    SummaryTableModel *m_model;
};

// The proxy is parented to the grid, so it goes when the grid goes.
QTableView *makeGrid(const char *name, SummaryTableModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(new SummaryView(model, grid));
    const int twipsPerPixel = 15;
    for (int c = 0; c < SummaryTableModel::ColumnCount; ++c)
        grid->setColumnWidth(c, SummaryTableModel::columnWidth(c, model->monthly()) / twipsPerPixel);
    // Nothing can be picked, and each row stays one line high.
    setupReadOnlyGrid(grid, {.pick = GridPick::Nothing, .oneLine = true, .stretchLast = true});
    return grid;
}

QPushButton *makeButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

FrmIzvestajZbirni::FrmIzvestajZbirni(const Site &site, const QString &databasePath, const QString &key, QWidget *parent)
    : ReportWindow(kWindow, site.executableName() + u'-' + kCaption, parent), m_site(site),
      m_databasePath(databasePath), m_key(key), m_monthly(std::make_unique<SummaryTableModel>(true)),
      m_yearly(std::make_unique<SummaryTableModel>(false)), m_engine(this)
{
    // No period and no call list: the two summaries take the window.
    period()->hide();
    grid()->hide();
    countLabel()->hide();
    setCountCaption(QString());
    hideTotal();
    buildControls();

    // The result is not checked here; everything below and fill test isOpen.
    openWindowDatabase(m_conn, kWindow, databasePath, key);
    // Filled while Option1 is still off, so nothing refreshes yet.
    m_txtPocinjeSa->setText(m_site.context().IntlPrefix);
    QList<int> years;
    if (m_conn.isOpen()) {
        try {
            // A query failure is reported and leaves the year list empty, which PopuniTabelu
            // treats as "no year".
            m_lineCount = outsideLineCount(m_conn);
            years = summaryYears(m_conn);
        } catch (const db::DbError &e) {
            ReportError(kWindow, QStringLiteral("Form_Load"), e.code(), e.message());
        }
    }
    for (int y : years)
        m_cmbGodina->addItem(QString::number(y));
    // The empty first entry means no group, so currentFilter leaves f.group false.
    m_cmbGrupa->addItem(QString());
    for (const ExtensionGroups::Group &g : ExtensionGroups(m_site.settings()).groups())
        m_cmbGrupa->addItem(g.name);
    m_cmbGrupa->setCurrentIndex(0);
    // Enabling Option1 only now keeps the prefix set above from triggering a refresh.
    m_option1->setEnabled(true);
    // Every line, or the user's last choice: the summaries never open empty.
    openingLineChoice(keys::groupreports::SummaryLines);
    // Set just before the first refresh; fill returns at once while it is false.
    m_ready = true;
    installDefaultTemplates(QFileInfo(databasePath).absolutePath(), m_site.folder());
    // Fills whichever tab is current, the monthly one on first show.
    refreshVisible();
}

FrmIzvestajZbirni::~FrmIzvestajZbirni()
{
    if (m_picker)
        m_picker->close();
}

// Null when no picker is open, since m_picker is a QPointer.
ChoicePicker *FrmIzvestajZbirni::linePicker() const
{
    return m_picker;
}

void FrmIzvestajZbirni::buildControls()
{
    QGridLayout *g = filterLayout();
    m_cmbGodina = new QComboBox(this);
    m_cmbGodina->setObjectName(QStringLiteral("CmbGodina"));
    m_cmbGrupa = new QComboBox(this);
    m_cmbGrupa->setObjectName(QStringLiteral("CmbGrupa"));
    m_cmbGrupa->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmbGrupa->setMinimumContentsLength(12);
    auto *godina = new QLabel(QStringLiteral("&Godina"), this);
    godina->setBuddy(m_cmbGodina);
    auto *grupa = new QLabel(QStringLiteral("G&rupa lokala"), this);
    grupa->setBuddy(m_cmbGrupa);
    m_command1 = makeButton("Command1", QStringLiteral("&Telefonske Linije (1 od x)"), this);
    m_command1->setToolTip(QStringLiteral("Odaberitr Telefonske linije za prikaz"));
    m_command1->setAutoFillBackground(true);
    g->addWidget(godina, 0, 0);
    g->addWidget(m_cmbGodina, 0, 1);
    g->addWidget(grupa, 0, 2);
    g->addWidget(m_cmbGrupa, 0, 3);
    g->addWidget(m_command1, 0, 4);

    auto *frame = new QGroupBox(QStringLiteral("Pozivani brojevi"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_option1 = new QRadioButton(QStringLiteral("U extra koloni prikaži pozive koji &počinju sa"), frame);
    m_option1->setObjectName(QStringLiteral("Option1"));
    // Option1 starts checked but disabled, which keeps its textChanged handler from refreshing
    // during construction.
    m_option1->setChecked(true);
    m_option1->setEnabled(false);
    m_option2 = new QRadioButton(QStringLiteral("U extra koloni prikaži pozive koji &NE počinju sa"), frame);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_txtPocinjeSa = new QLineEdit(frame);
    m_txtPocinjeSa->setObjectName(QStringLiteral("TxtPocinjeSa"));
    m_txtNePocinjeSa = new QLineEdit(frame);
    m_txtNePocinjeSa->setObjectName(QStringLiteral("TxtNePocinjeSa"));
    auto *options = new QGridLayout(frame);
    options->addWidget(m_option1, 0, 0);
    options->addWidget(m_txtPocinjeSa, 0, 1);
    options->addWidget(m_option2, 1, 0);
    options->addWidget(m_txtNePocinjeSa, 1, 1);
    g->addWidget(frame, 1, 0, 1, 5);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    auto *monthTab = new QWidget(m_tabs);
    m_grid = makeGrid("Grid", m_monthly.get(), monthTab);
    QPushButton *cmdPrint = makeButton("CmdPrint", QStringLiteral("Štampanje &izvestaja"), monthTab);
    QPushButton *cmdSee = makeButton("CmdSee", QStringLiteral("Pre&gled izveštaja"), monthTab);
    auto *monthLayout = new QVBoxLayout(monthTab);
    monthLayout->addWidget(m_grid, 1);
    auto *monthButtons = new QHBoxLayout;
    monthButtons->addStretch(1);
    monthButtons->addWidget(cmdSee);
    monthButtons->addWidget(cmdPrint);
    monthLayout->addLayout(monthButtons);
    m_tabs->addTab(monthTab, QStringLiteral("&Mesečni Izveštaj"));

    auto *yearTab = new QWidget(m_tabs);
    auto *yearCaption = new QLabel(QStringLiteral("Godišnji izveštaj"), yearTab);
    m_gridGodina = makeGrid("GridGodina", m_yearly.get(), yearTab);
    QPushButton *command2 = makeButton("Command2", QStringLiteral("Štampanje izve&staja"), yearTab);
    QPushButton *command3 = makeButton("Command3", QStringLiteral("Pregle&d izveštaja"), yearTab);
    auto *yearLayout = new QVBoxLayout(yearTab);
    yearLayout->addWidget(yearCaption);
    yearLayout->addWidget(m_gridGodina, 1);
    auto *yearButtons = new QHBoxLayout;
    yearButtons->addStretch(1);
    yearButtons->addWidget(command3);
    yearButtons->addWidget(command2);
    yearLayout->addLayout(yearButtons);
    m_tabs->addTab(yearTab, QStringLiteral("Godišnji Izve&štaj"));
    // The tabs span all six layout columns, and column 5 takes the spare width.
    g->addWidget(m_tabs, 2, 0, 1, 6);
    g->setColumnStretch(5, 1);
    g->setRowStretch(2, 1);

    // Only the monthly table depends on the year, so a year change refreshes it even while the
    // yearly tab is shown.
    connect(m_cmbGodina, &QComboBox::activated, this, [this] { PopuniTabelu(); });
    connect(m_cmbGrupa, &QComboBox::activated, this, &FrmIzvestajZbirni::refreshVisible);
    connect(m_option1, &QRadioButton::clicked, this, &FrmIzvestajZbirni::refreshVisible);
    connect(m_option2, &QRadioButton::clicked, this, &FrmIzvestajZbirni::refreshVisible);
    connect(m_txtPocinjeSa, &QLineEdit::textChanged, this, [this] {
        // The prefix refreshes only while Option1 is both checked and enabled, so text set during
        // construction queries nothing.
        if (m_option1->isChecked() && m_option1->isEnabled())
            refreshVisible();
    });
    connect(m_txtNePocinjeSa, &QLineEdit::textChanged, this, [this] {
        if (m_option2->isChecked())
            refreshVisible();
    });
    // Changing tabs recomputes the newly shown table; the hidden one keeps its last rows.
    connect(m_tabs, &QTabWidget::currentChanged, this, &FrmIzvestajZbirni::refreshVisible);
    connect(m_command1, &QPushButton::clicked, this, &FrmIzvestajZbirni::openLinePicker);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { print(ReportDestination::Printer); });
    connect(cmdSee, &QPushButton::clicked, this, [this] { print(ReportDestination::Preview); });
    // Both tabs call the same print, which chooses the model from the current tab.
    connect(command2, &QPushButton::clicked, this, [this] { print(ReportDestination::Printer); });
    connect(command3, &QPushButton::clicked, this, [this] { print(ReportDestination::Preview); });
}

// Builds the filter and, as a side effect, sets the line button's text and colour; for example, 3
// of 5 lines stored turns it red.
SummaryFilter FrmIzvestajZbirni::currentFilter()
{
    SummaryFilter f;
    // LineFilter: the stored choice, and the button says how many it holds.
    f.lines = LineSelection::parse(keys::groupreports::SummaryLines.text());
    const int selected = f.lines.selectedCount(m_lineCount);
    m_command1->setText(lineButtonText(selected, m_lineCount));
    QPalette p = palette();
    if (selected < m_lineCount)
        p.setColor(QPalette::Button, kFewerLines);
    m_command1->setPalette(p);

    const QString group = m_cmbGrupa->currentText();
    // An empty group text leaves f.group false and no extension list, so no group limits the
    // summary.
    if (!group.isEmpty()) {
        f.group = true;
        f.extensions = ExtensionGroups(m_site.settings()).extensions(group);
    }
    // Both options and both prefixes are passed; SummaryExtra::from decides which prefix applies.
    f.extra = SummaryExtra::from(m_option1->isChecked(), m_txtPocinjeSa->text(), m_option2->isChecked(),
                                 m_txtNePocinjeSa->text());
    return f;
}

// Shared by both tables: routine names the caller in error reports, and query runs with the filter
// built here.
void FrmIzvestajZbirni::fill(SummaryTableModel &model, const QString &routine,
                             const std::function<QList<SummaryRow>(const SummaryFilter &)> &query)
{
    // Before m_ready, or with no database, the table keeps what it has.
    if (!m_ready || !m_conn.isOpen())
        return;
    const SummaryFilter filter = currentFilter();
    // The model is cleared before the query, so a cancelled or failed run leaves it empty rather
    // than stale.
    model.clear();
    QList<SummaryRow> rows;
    try {
        // A false result from runLong returns without rows, leaving the table cleared.
        if (!runLong(m_conn, [&] { rows = query(filter); }))
            return;
    } catch (const db::DbError &e) {
        ReportErrorLabel(kWindow + QStringLiteral("-Subroutine ") + routine, e.code(), e.message());
        return;
    }
    // The extra setting goes with the rows so the model knows how to show its extra columns.
    model.setRows(rows, filter.extra);
}

void FrmIzvestajZbirni::PopuniTabelu()
{
    // With no year in the list the table is cleared, but currentFilter still runs so the line
    // button is up to date.
    if (m_cmbGodina->currentIndex() < 0) {
        currentFilter();
        m_monthly->clear();
        return;
    }
    // The year is the combo box text as a number.
    const int year = m_cmbGodina->currentText().toInt();
    fill(*m_monthly, QStringLiteral("PopuniTabelu"),
         [this, year](const SummaryFilter &f) { return reports::PopuniTabelu(m_conn, year, f); });
}

void FrmIzvestajZbirni::PopuniTabeluG()
{
    // The yearly summary takes no year, only the filter.
    fill(*m_yearly, QStringLiteral("PopuniTabeluG"),
         [this](const SummaryFilter &f) { return reports::PopuniTabeluG(m_conn, f); });
}

void FrmIzvestajZbirni::refreshVisible()
{
    // Tab 0 is the monthly summary, any other is the yearly one.
    if (m_tabs->currentIndex() == 0)
        PopuniTabelu();
    else
        PopuniTabeluG();
}

bool FrmIzvestajZbirni::event(QEvent *event)
{
    // When the SummaryLinesRefresh setting is on at activation, it is turned off and the visible
    // table recomputed.
    if (event->type() == QEvent::WindowActivate && keys::groupreports::SummaryLinesRefresh.on()) {
        keys::groupreports::SummaryLinesRefresh.write(false);
        refreshVisible();
    }
    return ReportWindow::event(event);
}

void FrmIzvestajZbirni::openLinePicker()
{
    // An open picker is closed first so that at most one picker edits the choice.
    if (m_picker)
        m_picker->close();
    PickerOptions options;
    options.databasePath = m_databasePath;
    options.databaseKey = m_key;
    // The picker stores its result under SummaryLines, the key currentFilter and print read.
    options.choiceKey = keys::groupreports::SummaryLines.keyName();
    options.label = QStringLiteral("Odaberite Tel. Linije za prikaz");
    m_picker = makeFrmCOOdabir(options, this);
    connect(m_picker, &ChoicePicker::applied, this, [this] {
        // The flag is cleared so the next activation does not recompute a table that was just
        // refreshed.
        keys::groupreports::SummaryLinesRefresh.write(false);
        refreshVisible();
    });
    m_picker->placeBeside(*this);
    m_picker->show();
}

// Returns an error text, or whatever the engine's start returns; the visible tab decides monthly
// or yearly.
QString FrmIzvestajZbirni::print(ReportDestination destination, const QString &pdfFile)
{
    if (!m_conn.isOpen())
        return QStringLiteral("Baza podataka nije otvorena");
    const bool monthly = m_tabs->currentIndex() == 0;
    const SummaryTableModel &model = monthly ? *m_monthly : *m_yearly;
    SummaryStaging staging;
    staging.monthly = monthly;
    // An empty year box gives 0 here.
    staging.year = m_cmbGodina->currentText().toInt();
    staging.extra = model.hasExtra();
    staging.countHeader = model.countHeader();
    staging.amountHeader = model.amountHeader();
    staging.group = m_cmbGrupa->currentText();
    // The note on the printed report is made from the stored line choice.
    staging.lineNote = summaryLineNote(keys::groupreports::SummaryLines.text());
    try {
        // The rows already on screen are staged, so the report shows what the table shows, without
        // a new query.
        StageSummary(m_conn, model.rows(), staging);
    } catch (const db::DbError &e) {
        ReportError(kWindow, QStringLiteral("StageSummary"), e.code(), e.message());
        return e.message();
    }
    const QString name =
        monthly ? QStringLiteral("ReportZbirniMesecni.rpt") : QStringLiteral("ReportZbirniGodisnji.rpt");
    // The report reads the staged rows from the TableStampa source.
    ReportData data(m_databasePath, m_key, ReportSource::TableStampa);
    return m_engine.start(templatePath(m_site.folder(), name), QString(), data, destination, pdfFile);
}

} // namespace velmora
