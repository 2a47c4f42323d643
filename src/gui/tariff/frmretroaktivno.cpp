/*
 * Previews and writes retroactive repricing. PrikaziPromene builds a RepricingQuery from the
 * period and tariff filters and drives a RepricingPreview in steps of CallsPerStep, processing
 * window events between steps so that Prekini, filter changes and closing can break in. m_busy,
 * m_cancelAsked, m_again and m_closeAfter coordinate those re-entries. Only a preview that
 * finished is kept, in m_preview together with its query in m_shownQuery, and UpisiIzmene writes
 * that preview's changes and then runs the preview again.
 */
#include "gui/tariff/frmretroaktivno.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "gui/foundation/waitcursor.h"
#include "gui/reports/columntotals.h"
#include "gui/reports/periodframe.h"
#include "gui/tariff/repricingmodels.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Calls priced between two looks at the window's events.
constexpr int CallsPerStep = 2000;

// Text that does not match the format gives an invalid QDate, which currentQuery turns into "no
// query".
QDate dateOf(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

} // namespace

FrmRetroaktivno::FrmRetroaktivno(db::Connection &conn, std::function<BookedCallPricing()> pricing, QWidget *parent)
    : ReportWindow(QStringLiteral("FrmRetroaktivno"), QStringLiteral("Retroaktivna Promena Cena"), parent),
      m_conn(conn), m_pricing(std::move(pricing))
{
    applyLook(false);
    grid()->setObjectName(QStringLiteral("Grid"));
    // A limit below 1 from the settings is raised to 1.
    m_rowLimit = std::max(keys::startup::ReportRowLimit.integer(), 1);

    m_cmbTarifa = new QComboBox(this);
    m_cmbTarifa->setObjectName(QStringLiteral("CmbTarifa"));
    m_cmbTarifa->addItems({QStringLiteral("Fiksna telefonija (TELEKOM)"), QStringLiteral("Mobilna telefonija / VoIP")});
    auto *tarifaCaption = new QLabel(QStringLiteral("&Tarifa"), this);
    tarifaCaption->setBuddy(m_cmbTarifa);
    m_cmbPaket = new QComboBox(this);
    m_cmbPaket->setObjectName(QStringLiteral("CmbTarifniPaket"));
    m_label11 = new QLabel(QStringLiteral("Tarifni &Paket"), this);
    m_label11->setObjectName(QStringLiteral("Label11"));
    m_label11->setBuddy(m_cmbPaket);
    m_obavest = new QLabel(this);
    m_obavest->setObjectName(QStringLiteral("LblObavest"));
    m_obavest->setTextFormat(Qt::PlainText);
    m_obavest->setWordWrap(true);
    m_obavest->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();
    m_cancel = new QPushButton(QStringLiteral("&Prekini"), this);
    m_cancel->setObjectName(QStringLiteral("CmdPrekini"));
    m_cancel->hide();
    // Only sets a flag: the step loop in PrikaziPromene checks it after each step.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelAsked = true; });

    QGridLayout *f = filterLayout();
    f->addWidget(tarifaCaption, 0, 0);
    f->addWidget(m_cmbTarifa, 0, 1);
    f->addWidget(m_label11, 1, 0);
    f->addWidget(m_cmbPaket, 1, 1);
    f->addWidget(m_obavest, 0, 2, 2, 1);
    f->addWidget(m_progress, 2, 0, 1, 2);
    f->addWidget(m_cancel, 2, 2, Qt::AlignLeft);
    f->setColumnStretch(2, 1);
    f->setRowStretch(3, 1);

    // Label6 "Ukupno poziva:" and Label5 come with the window pattern; the
    // totals stand under the two price columns instead of its total.
    if (auto *caption = findChild<QLabel *>(QStringLiteral("LblUkupnoPoziva")))
        caption->setObjectName(QStringLiteral("Label6"));
    hideTotal();

    m_model = new RepricingModel(this);
    QList<int> twips;
    for (int c = 0; c < RepricingModel::ColumnCount; ++c)
        twips << RepricingModel::columnWidth(c);
    setModel(m_model, twips);

    // Two totals, under the old price column and the new price column; total(0) and total(1)
    // follow this order.
    m_totals =
        new ColumnTotals(grid(), QString(), {{"Label3", RepricingModel::Cena}, {"Label4", RepricingModel::NovaCena}},
                         Qt::AlignRight | Qt::AlignVCenter, this);
    m_label3 = m_totals->total(0);
    m_label4 = m_totals->total(1);

    m_update = addPrintButton("CmdUpdate", QStringLiteral("&Upiši Izmene"),
                              QStringLiteral("Upisuje nove cene svih izmenjenih poziva"));
    // Stays disabled until a finished preview reports something worth writing.
    m_update->setEnabled(false);
    connect(m_update, &QPushButton::clicked, this, &FrmRetroaktivno::UpisiIzmene);

    // A change of tariff or package runs the preview again, just like a change of period.
    bindTariffChoice(m_conn, m_cmbTarifa, m_label11, m_cmbPaket, [this] { PrikaziPromene(); });
    connect(period(), &PeriodFrame::periodChanged, this, &FrmRetroaktivno::PrikaziPromene);

    const QDate today = QDate::currentDate();
    period()->setPeriod(today.toString(QStringLiteral("01.MM.yyyy")), today.toString(QStringLiteral("dd.MM.yyyy")));
}

FrmRetroaktivno::~FrmRetroaktivno() = default;

std::optional<RepricingQuery> FrmRetroaktivno::currentQuery()
{
    RepricingQuery q;
    q.from = dateOf(period()->datumOd());
    q.to = dateOf(period()->datumDo());
    if (!q.from.isValid() || !q.to.isValid())
        return std::nullopt;
    // isVisibleTo works before the window is first shown; the package combo's visibility is what
    // marks package mode.
    q.packageMode = m_cmbPaket->isVisibleTo(this);
    if (q.packageMode) {
        const std::optional<int> package = packageNumber(m_conn, m_cmbPaket->currentText());
        // A package name with no number gives no query, so nothing is previewed.
        if (!package)
            return std::nullopt;
        q.package = *package;
    }
    return q;
}

// Locks the filters during a run. Leaving the run does not re-enable "Upiši Izmene";
// PrikaziPromene decides that from the result.
void FrmRetroaktivno::setWorking(bool working)
{
    m_busy = working;
    period()->setEnabled(!working);
    m_cmbTarifa->setEnabled(!working);
    m_cmbPaket->setEnabled(!working);
    m_progress->setVisible(working);
    m_cancel->setVisible(working);
    if (working)
        m_update->setEnabled(false);
}

void FrmRetroaktivno::PrikaziPromene()
{
    // Reached through processEvents in the step loop below: the running preview is cancelled, and
    // its tail schedules a new run.
    if (m_busy) {
        // A change while the preview runs: start again once it stops.
        m_again = true;
        m_cancelAsked = true;
        return;
    }
    std::optional<RepricingQuery> query;
    try {
        query = currentQuery();
    } catch (const db::DbError &e) {
        ReportError(objectName(), QStringLiteral("PrikaziPromene"), e.code(), e.message());
        return;
    }
    // With an invalid period or package, the grid, totals and button stay as they were.
    if (!query)
        return;

    m_update->setEnabled(false);
    m_obavest->clear();
    m_cancelAsked = false;
    m_again = false;
    setWorking(true);
    // The pricing is fetched for each run, so a tariff edited in the meantime counts.
    BookedCallPricing how = m_pricing();
    auto preview = std::make_unique<RepricingPreview>(m_conn, how, m_rowLimit);
    bool complete = false;
    try {
        {
            const WaitCursor hourglass;
            preview->start(*query);
        }
        // The range is at least 1, because a 0..0 range would show a busy indicator instead of
        // progress when there are no calls.
        m_progress->setRange(0, int(std::max<qsizetype>(preview->callCount(), 1)));
        m_progress->setValue(0);
        // Each step prices up to CallsPerStep calls and returns false when nothing is left;
        // processEvents lets the cancel click and filter changes through.
        while (preview->step(CallsPerStep)) {
            m_progress->setValue(int(preview->scanned()));
            QCoreApplication::processEvents();
            if (m_cancelAsked)
                break;
        }
        // A cancelled or failed preview is not finished, so nothing from it is shown.
        complete = preview->finished();
    } catch (const db::DbError &e) {
        ReportError(objectName(), QStringLiteral("PrikaziPromene"), e.code(), e.message());
    }
    setWorking(false);

    if (complete) {
        // The preview and its query are kept together, so a later write uses exactly the calls and
        // period shown.
        m_preview = std::move(preview);
        m_shownQuery = *query;
        m_model->setRows(m_preview->rows(), &how);
        showTotals(m_preview->oldTotal(), m_preview->newTotal());
        QString count = QString::number(m_model->rowCount());
        // With 5000 calls counted and a limit of 2000, the count reads "5000  Prikazano: "
        // followed by the grid's row count.
        if (m_preview->callCount() > m_rowLimit)
            count = QString::number(m_preview->callCount()) + QStringLiteral("  ") +
                    MessageOr(141, QStringLiteral("Prikazano:")) + u' ' + count;
        setCountText(count);
        m_update->setEnabled(m_preview->worthWriting());
    } else {
        m_preview.reset();
        m_model->setRows({}, nullptr);
        showTotals(Money(), Money());
        setCountText(QStringLiteral("0"));
        // No notice when a new run follows, since that run clears the notice anyway.
        if (!m_again)
            m_obavest->setText(QStringLiteral("Pregled je prekinut."));
    }

    // A close waiting on the run takes precedence over a restart. Both are deferred so this
    // handler returns before they run.
    if (m_closeAfter)
        QTimer::singleShot(0, this, &QWidget::close);
    else if (m_again)
        QTimer::singleShot(0, this, &FrmRetroaktivno::PrikaziPromene);
}

void FrmRetroaktivno::UpisiIzmene()
{
    if (m_busy || !m_preview)
        return;
    // The changes shown belong to the last valid period; with a field that
    // holds no date nothing is written.
    if (!period()->confirmValid())
        return;
    m_obavest->clear();
    // Copied before writing, because the PrikaziPromene call below replaces m_preview.
    const std::vector<RepricedCall> changes = m_preview->changes();
    const BookedCallPricing how = m_pricing();
    int written = 0;
    bool failed = false;
    {
        const WaitCursor hourglass;
        m_update->setEnabled(false);
        m_progress->setRange(0, int(std::max<size_t>(changes.size(), 1)));
        m_progress->setValue(0);
        m_progress->show();
        // The write keeps the thread until it commits or rolls back: no
        // other handler may write in the middle of its transaction.
        try {
            written = writeRepricing(m_conn, how, m_shownQuery, changes, [this](qsizetype done, qsizetype) {
                m_progress->setValue(int(done));
                // repaint draws the bar at once without dispatching other events.
                m_progress->repaint();
            });
        } catch (const db::DbError &e) {
            failed = true;
            ReportError(objectName(), QStringLiteral("CmdUpdate_Click"), e.code(), e.message());
        }
        m_progress->hide();
    }
    // Shows the calls that still differ. The notice is set afterwards because PrikaziPromene
    // clears it when it starts.
    PrikaziPromene();
    m_obavest->setText(failed ? QStringLiteral("Izmene nisu upisane: nijedna cena nije promenjena.")
                              : QStringLiteral("Upisano izmena: ") + QString::number(written));
}

void FrmRetroaktivno::showTotals(Money oldTotal, Money newTotal)
{
    m_label3->setText(oldTotal.toString());
    m_label4->setText(newTotal.toString());
    m_totals->place();
}

void FrmRetroaktivno::closeEvent(QCloseEvent *event)
{
    // Closing during a run is refused for now; the step loop's tail closes the window once the
    // preview stops.
    if (m_busy) {
        // The preview stops at its next step and the window closes then.
        m_cancelAsked = true;
        m_closeAfter = true;
        event->ignore();
        return;
    }
    ReportWindow::closeEvent(event);
}

} // namespace velmora
