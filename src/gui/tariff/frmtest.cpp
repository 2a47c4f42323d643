/*
 * Builds and refreshes the Analiza report window. The constructor lays out the prefix filter, the
 * tariff and package choices, and a grid over AnalysisModel with totals under the booked and
 * repriced price columns; it also connects the tariff choice and the period to Refresh. Refresh
 * collects the period, prefixes and package into a PackageAnalysisQuery and runs analysePackages
 * through runLong with the pricing the owner supplies. It then passes the result to the model, the
 * totals and showChart. The chart window is held through a QPointer, replaced on each refresh and
 * closed together with the report.
 */
#include "gui/tariff/frmtest.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "gui/reports/columntotals.h"
#include "gui/reports/formgrafikon.h"
#include "gui/reports/periodframe.h"
#include "gui/tariff/repricingmodels.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Parses the period frame's dd.MM.yyyy text. Any other text gives an invalid date, which Refresh
// rejects.
QDate dateOf(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

} // namespace

FrmTest::FrmTest(db::Connection &conn, std::function<BookedCallPricing()> pricing, QWidget *parent)
    : ReportWindow(QStringLiteral("FrmTest"), QStringLiteral("Analiza"), parent), m_conn(conn),
      m_pricing(std::move(pricing))
{
    applyLook(false);
    grid()->setObjectName(QStringLiteral("Grid"));
    period()->setTitle(QStringLiteral("PERIOD"));

    auto *heading = new QLabel(QStringLiteral("ANALIZA"), this);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    auto *subtitle = new QLabel(QStringLiteral("cena provajdera tel. usluga i broja neophodnih izl. linija"), this);

    m_filter = new QPlainTextEdit(this);
    m_filter->setObjectName(QStringLiteral("TxtFiltar"));
    // Starts with prefixes separated by commas. analysisPrefixes turns this text into the query's
    // prefixes.
    m_filter->setPlainText(QStringLiteral("062,063,064,065,069\n"));
    m_filter->setToolTip(QStringLiteral("Pozivne brojeve odvojite zarezom"));
    // Leaves room for three lines of text plus 12 pixels.
    m_filter->setMaximumHeight(m_filter->fontMetrics().height() * 3 + 12);
    auto *filterCaption = new QLabel(QStringLiteral("Odaberi sve pozive kojii &pocinju sa"), this);
    filterCaption->setBuddy(m_filter);

    auto *choose = new QLabel(QStringLiteral("Odaberite provajdera s kojim želite da uporedite cene"), this);
    m_cmbTarifa = new QComboBox(this);
    m_cmbTarifa->setObjectName(QStringLiteral("CmbTarifa"));
    m_cmbTarifa->addItems({QStringLiteral("Fiksna telefonija"), QStringLiteral("Mobilna telefonija")});
    // No tariff is chosen at first, so Refresh does nothing until the user picks one.
    m_cmbTarifa->setCurrentIndex(-1);
    auto *tarifaCaption = new QLabel(QStringLiteral("&Tarifa"), this);
    tarifaCaption->setBuddy(m_cmbTarifa);
    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_label11 = new QLabel(QStringLiteral("Tarifni P&aket"), this);
    m_label11->setObjectName(QStringLiteral("Label11"));
    m_label11->setBuddy(m_combo1);
    auto *refresh = new QPushButton(QStringLiteral("&Osveži"), this);
    refresh->setObjectName(QStringLiteral("CmdOsvezi"));
    connect(refresh, &QPushButton::clicked, this, &FrmTest::Refresh);

    QGridLayout *f = filterLayout();
    f->addWidget(heading, 0, 0, 1, 2);
    f->addWidget(subtitle, 1, 0, 1, 2);
    f->addWidget(filterCaption, 2, 0);
    f->addWidget(m_filter, 3, 0, 2, 1);
    f->addWidget(choose, 2, 1, 1, 2);
    f->addWidget(tarifaCaption, 3, 1);
    f->addWidget(m_cmbTarifa, 3, 2);
    f->addWidget(m_label11, 4, 1);
    f->addWidget(m_combo1, 4, 2);
    f->addWidget(refresh, 5, 2, Qt::AlignRight);
    f->setColumnStretch(0, 1);

    hideTotal();
    m_model = new AnalysisModel(this);
    // Column widths in twips, taken from the model for each column.
    QList<int> twips;
    for (int c = 0; c < AnalysisModel::ColumnCount; ++c)
        twips << AnalysisModel::columnWidth(c);
    setModel(m_model, twips);

    // Totals under the booked price (Cena) and repriced (NovaCena) columns. Label3 and Label4 are
    // kept so Refresh can set their texts.
    m_totals = new ColumnTotals(grid(), QStringLiteral("UKUPNO "),
                                {{"Label3", AnalysisModel::Cena}, {"Label4", AnalysisModel::NovaCena}},
                                Qt::AlignRight | Qt::AlignVCenter, this);
    m_label3 = m_totals->total(0);
    m_label4 = m_totals->total(1);
    m_label4->setStyleSheet(QStringLiteral("color: blue;"));

    // Changing the tariff or the package refreshes the analysis, as does a change of period.
    bindTariffChoice(m_conn, m_cmbTarifa, m_label11, m_combo1, [this] { Refresh(); });
    connect(period(), &PeriodFrame::periodChanged, this, &FrmTest::Refresh);

    const QDate today = QDate::currentDate();
    // The period runs from 1 January of this year to today.
    period()->setPeriod(today.toString(QStringLiteral("01.01.yyyy")), today.toString(QStringLiteral("dd.MM.yyyy")));
}

FrmTest::~FrmTest() = default;

void FrmTest::Refresh()
{
    // Nothing is analysed until a tariff, a valid period and at least one prefix are given; until
    // then the grid keeps what it shows.
    if (m_cmbTarifa->currentIndex() < 0)
        return;
    PackageAnalysisQuery q;
    q.from = dateOf(period()->datumOd());
    q.to = dateOf(period()->datumDo());
    if (!q.from.isValid() || !q.to.isValid())
        return;
    q.prefixes = analysisPrefixes(m_filter->toPlainText());
    if (q.prefixes.isEmpty())
        return;

    // The owner's pricing function is called on every refresh rather than once when the window is
    // built.
    const BookedCallPricing how = m_pricing();
    PackageAnalysis result;
    bool read = false;
    try {
        // A package counts only while the package combo is shown and has a choice. A name that
        // packageNumber cannot resolve gives package 0.
        if (m_combo1->isVisibleTo(this) && m_combo1->currentIndex() >= 0) {
            const std::optional<int> package = packageNumber(m_conn, m_combo1->currentText());
            q.package = package.value_or(0);
        }
        // runLong reports whether the analysis finished. A false result or a database error leaves
        // an empty result, so the grid and totals show nothing rather than the previous figures.
        read = runLong(m_conn, [&] { result = analysePackages(m_conn, how, q); });
    } catch (const db::DbError &e) {
        // A cancelled query ends as an interrupted one: nothing to tell.
        if (e.code() != 9)
            ReportErrorLabel(objectName() + QStringLiteral(" Subroutine PopuniTabelu"), e.code(), e.message());
        read = false;
    }
    if (!read)
        result = {};
    m_analysis = std::move(result);
    m_model->setCalls(m_analysis.calls, &how);
    setCountText(QString::number(m_analysis.calls.size()));
    m_label3->setText(m_analysis.bookedTotal.toString());
    m_label4->setText(m_analysis.pricedTotal.toString());
    m_totals->place();
    if (m_model->rowCount() > 0)
        grid()->selectRow(0);
    // The chart is rebuilt on every refresh.
    showChart();
}

void FrmTest::showChart()
{
    // Any earlier chart is closed first. m_chart is a QPointer, so a chart that has already been
    // destroyed reads as null.
    if (m_chart)
        m_chart->close();
    m_chart = nullptr;
    // No chart is shown when the analysis needed no lines.
    if (m_analysis.need.lines() == 0)
        return;
    // The chart gets the calls and percentages per line and the period texts, and this report is
    // its parent.
    m_chart = new FormGrafikon(m_analysis.need.callsPerLine, m_analysis.need.percentPerLine, period()->datumOd(),
                               period()->datumDo(), this, this);
    m_chart->show();
    // The focus goes back to the analysis.
    activateWindow();
    raise();
}

void FrmTest::closeEvent(QCloseEvent *event)
{
    // The chart is a separate window, so it is closed together with the report.
    if (m_chart)
        m_chart->close();
    ReportWindow::closeEvent(event);
}

} // namespace velmora
