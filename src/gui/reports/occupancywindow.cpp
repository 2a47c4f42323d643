/*
 * Builds the occupancy window for either outside lines or extensions: a period frame, a refresh
 * button and a busy bar above a grid whose model is tinted by column through a proxy, with a band
 * of five totals under it. The constructor opens the window's own database connection, then sets
 * the period, and the periodChanged that follows runs the first RefreshOccupancy; each later valid
 * period change or a click on the refresh button reads again. RefreshOccupancy fills the model and
 * the totals from readOccupancy. print stages the model's current rows and starts the report
 * engine with the database path, the key and the TableStampa source.
 */
#include "gui/reports/occupancywindow.h"

#include "core/foundation/errors.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "gui/foundation/waitcursor.h"
#include "gui/reports/columntotals.h"
#include "gui/reports/periodframe.h"

#include <QColor>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

using namespace reports;

namespace {

// The grid's colours: OUT &HC0C0FF, IN &HFFC0C0, IN/OUT &HC0FFFF.
class OccupancyColours final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the background role is changed; every other role passes through the identity proxy, so
    // text, alignment and indexes are those of OccupancyModel.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::BackgroundRole)
            return QIdentityProxyModel::data(index, role);
        // Columns pair up by direction: both OUT columns share one tint, both IN columns another,
        // and the IN/OUT time has its own; any other column gets an empty variant, which leaves
        // the view's default background.
        switch (index.column()) {
        case OccupancyModel::OutTime:
        case OccupancyModel::OutCount:
            return QColor(255, 192, 192);
        case OccupancyModel::InTime:
        case OccupancyModel::InCount:
            return QColor(192, 192, 255);
        case OccupancyModel::InOutTime:
            return QColor(255, 255, 192);
        default:
            return {};
        }
    }
};

// Uses the same dd.MM.yyyy form that the period fields take and RefreshOccupancy parses back, so a
// day written here reads back as a valid date.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// The kind chooses both the object name and the caption passed to ReportWindow; only a reference
// to the site is kept, so the Site must outlive the window.
OccupancyWindow::OccupancyWindow(const Site &site, OccupancyKind kind, const QString &databasePath, const QString &key,
                                 QWidget *parent)
    : ReportWindow(kind == OccupancyKind::Line ? QStringLiteral("FrmIntervalCOLine")
                                               : QStringLiteral("FrmIntervalBusy"),
                   kind == OccupancyKind::Line ? QStringLiteral("Zauzetost Telefonskih linija")
                                               : QStringLiteral("Extension busy"),
                   parent),
      m_site(site), m_kind(kind), m_databasePath(databasePath), m_key(key), m_engine(this)
{
    applyLook(false);
    period()->todayButton()->setObjectName(QStringLiteral("CmdDanas"));

    auto *intro = new QLabel(QStringLiteral("U donjoj tabeli su data vremena provedena u razgovorima (dolaznim i "
                                            "odlaznim) kao i broj ostvarenih poziva u odabranom periodu"),
                             this);
    intro->setWordWrap(true);
    filterLayout()->addWidget(intro, 0, 0, 1, 2);
    auto *refresh = new QPushButton(QStringLiteral("&Osveži"), this);
    refresh->setObjectName(QStringLiteral("Command1"));
    connect(refresh, &QPushButton::clicked, this, &OccupancyWindow::RefreshOccupancy);
    filterLayout()->addWidget(refresh, 1, 0, Qt::AlignLeft);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage; it only shows that
    // a read is running.
    m_progress->setRange(0, 0);
    m_progress->hide();
    filterLayout()->addWidget(m_progress, 1, 1);
    filterLayout()->setRowStretch(2, 1);

    // The count line of the pattern is not used here; its label (Label5)
    // names the pass that runs in the line window.
    if (auto *caption = findChild<QLabel *>(QStringLiteral("LblUkupnoPoziva")))
        caption->hide();
    hideTotal();
    // The count label is reused by showPass to name the running pass, and it is shown only while a
    // refresh of the line window runs.
    countLabel()->hide();

    m_model = new OccupancyModel(kind, this);
    auto *colours = new OccupancyColours(this);
    colours->setSourceModel(m_model);
    // Widths are asked for per column and per kind, so the two configurations can size the same
    // columns differently.
    QList<int> twips;
    for (int c = 0; c < OccupancyModel::ColumnCount; ++c)
        twips << OccupancyModel::columnWidth(c, kind);
    setModel(colours, twips);
    // Alternating rows are turned off so that the proxy's column tints are the only background.
    grid()->setAlternatingRowColors(false);
    // Each total stands centred under its column, whatever the columns' widths.
    m_band = new ColumnTotals(grid(), QStringLiteral("SVEGA:"),
                              {{"LblVremeOut", OccupancyModel::OutTime},
                               {"LblCountOut", OccupancyModel::OutCount},
                               {"LblVremeIn", OccupancyModel::InTime},
                               {"LblCountIn", OccupancyModel::InCount},
                               {"LblVremeInOut", OccupancyModel::InOutTime}},
                              Qt::AlignCenter, this);
    m_band->setObjectName(QStringLiteral("FrameSvega"));

    // Both buttons go through print; only the preview runs under the wait cursor.
    auto *see = addPrintButton("CmdSee", QStringLiteral("&Pregled"), QStringLiteral("Pregled izveštaja"));
    auto *print = addPrintButton("CmdPrint", QStringLiteral("&Stampanje izvestaja"));
    connect(see, &QPushButton::clicked, this, [this] {
        const WaitCursor hourglass;
        this->print(ReportDestination::Preview);
    });
    connect(print, &QPushButton::clicked, this, [this] { this->print(ReportDestination::Printer); });

    // A failed open is reported, but the window still opens; RefreshOccupancy then returns early
    // while m_conn is not open, and the grid stays empty.
    const db::OpenError opened = m_conn.open(databasePath, key);
    if (opened != db::OpenError::None)
        ReportError(objectName(), QStringLiteral("Form_Load"), int(opened), m_conn.lastErrorText());
    // The default templates are installed in the folder of the database file, where print looks
    // for them through the site's folder.
    installDefaultTemplates(QFileInfo(databasePath).absolutePath(), m_site.folder());

    // The signal is connected only after the connection is opened, so the periodChanged emitted by
    // setPeriod just below runs the first refresh against an open database.
    connect(period(), &PeriodFrame::periodChanged, this, &OccupancyWindow::RefreshOccupancy);
    const QDate today = QDate::currentDate();
    // The period runs from the first of January of the current year to today, as two dd.MM.yyyy
    // texts.
    period()->setPeriod(QStringLiteral("01.01.") + QString::number(today.year()), dayText(today));
}

OccupancyWindow::~OccupancyWindow() = default;

QList<QLabel *> OccupancyWindow::totalLabels() const
{
    return m_band->totals();
}

void OccupancyWindow::showPass(const QString &text)
{
    // The extension window never shows a pass name, because its count label is never shown.
    if (m_kind != OccupancyKind::Line)
        return;
    countLabel()->setText(text);
}

void OccupancyWindow::RefreshOccupancy()
{
    // The grid is cleared first, so a refresh that stops early or fails leaves no rows of the
    // previous period.
    m_model->setOccupancy({});
    OccupancyOptions options;
    options.kind = m_kind;
    options.from = QDate::fromString(period()->datumOd(), QStringLiteral("dd.MM.yyyy"));
    options.to = QDate::fromString(period()->datumDo(), QStringLiteral("dd.MM.yyyy"));
    // Only the first character of each separator setting is used; an empty setting leaves the
    // separator OccupancyOptions already holds.
    const QString sep1 = keys::centrala::TimeSeparatorFirst.text();
    const QString sep2 = keys::centrala::TimeSeparatorSecond.text();
    if (!sep1.isEmpty())
        options.timeSep1 = sep1.front();
    if (!sep2.isEmpty())
        options.timeSep2 = sep2.front();
    // QDate::fromString gives an invalid date for any text that is not a real day in this form, so
    // an unusable period leaves the grid empty and the totals as they were.
    if (!options.from.isValid() || !options.to.isValid() || !m_conn.isOpen())
        return;

    Occupancy result;
    bool read = false;
    // Only the line window shows the pass label and the busy bar during the read.
    if (m_kind == OccupancyKind::Line) {
        countLabel()->show();
        m_progress->show();
    }
    try {
        // runLong reports whether the read finished; result is assigned only inside the lambda, on
        // that path.
        read = runLong(m_conn, [&] {
            result = readOccupancy(m_conn, options, [this](OccupancyPass pass) {
                showPass(pass == OccupancyPass::Outgoing ? QStringLiteral("Odlazni pozivi")
                                                         : QStringLiteral("Dolazni pozivi"));
            });
        });
    } catch (const db::DbError &e) {
        // A cancelled query ends as an interrupted one (SQLITE_INTERRUPT);
        // only a real failure is told.
        if (e.code() != 9)
            ReportError(objectName(), QStringLiteral("RefreshOccupancy"), e.code(), e.message());
    }
    // Label and bar are hidden on every path, including after a caught database error.
    countLabel()->hide();
    m_progress->hide();
    // A read that did not finish shows an empty grid and the totals of an empty result, not a
    // partial one.
    if (!read)
        result = {};
    m_model->setOccupancy(result);
    // The indexes follow the order in which the band was built: 0 OUT time, 1 OUT count, 2 IN
    // time, 3 IN count, 4 IN/OUT time.
    m_band->total(0)->setText(DurationText(result.total.outSeconds));
    m_band->total(1)->setText(CountText(result.total.outCount));
    m_band->total(2)->setText(DurationText(result.total.inSeconds));
    m_band->total(3)->setText(CountText(result.total.inCount));
    m_band->total(4)->setText(DurationText(result.total.seconds()));
    // The labels are placed again after their texts change, so each stays centred under its
    // column.
    m_band->place();
}

QString OccupancyWindow::print(ReportDestination destination, const QString &pdfFile)
{
    // confirmValid has already shown the warning and focused the wrong field; the same message is
    // returned to the caller.
    if (!period()->confirmValid())
        return period()->invalidMessage();
    try {
        // The staged rows are those the grid shows, with the period texts as they stand in the
        // fields.
        StageOccupancy(m_conn, m_model->occupancy(), period()->datumOd(), period()->datumDo());
    } catch (const db::DbError &e) {
        ReportError(objectName(), QStringLiteral("StageOccupancy"), e.code(), e.message());
        return e.message();
    }
    // The kind chooses the template, just as it chose the window's name.
    const QString name =
        m_kind == OccupancyKind::Line ? QStringLiteral("ReportLineBusy.rpt") : QStringLiteral("ReportLokalBusy.rpt");
    ReportData data(m_databasePath, m_key, ReportSource::TableStampa);
    // The report starts with an empty title; the returned text is the engine's error, empty when
    // it started.
    return m_engine.start(templatePath(m_site.folder(), name), QString(), data, destination, pdfFile);
}

OccupancyWindow *makeFrmIntervalCOLine(const Site &site, const QString &databasePath, const QString &key,
                                       QWidget *parent)
{
    return new OccupancyWindow(site, OccupancyKind::Line, databasePath, key, parent);
}

OccupancyWindow *makeFrmIntervalBusy(const Site &site, const QString &databasePath, const QString &key, QWidget *parent)
{
    return new OccupancyWindow(site, OccupancyKind::Extension, databasePath, key, parent);
}

} // namespace velmora
