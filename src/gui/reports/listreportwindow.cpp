/*
 * Implements the configurable list report window. The constructor opens the window's own database
 * connection, creates one choice list per configured filter and fills it with the column's
 * distinct values, builds the model with a row limit, and sets the starting period. Choosing a
 * list entry or changing the period calls refresh, which hands the filters and whole-day period to
 * the model and updates the count. print marks the listed rows, picks the template from the hotel
 * and earlier-data flags, installs the default templates and starts the engine with a title built
 * from the chosen filters.
 */
#include "gui/reports/listreportwindow.h"

#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportselection.h"
#include "gui/foundation/windowdatabase.h"
#include "gui/reports/periodframe.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora {

using namespace reports;

ListReportWindow::ListReportWindow(const Site &site, Config config, const QString &databasePath, const QString &key,
                                   QWidget *parent)
    : ReportWindow(config.objectName, config.caption, parent), m_site(site), m_config(std::move(config)),
      m_databasePath(databasePath), m_key(key), m_engine(this)
{
    // The hotel and earlier-data flags are read only once, so changing them later does not reshape
    // a window that is already open.
    m_hotel = keys::startup::Hotel.on();
    m_earlierData = m_site.context().EarlierData;
    applyLook(m_earlierData);
    setCountCaption(m_config.countCaption);
    hideTotal();
    period()->setTitle(QStringLiteral("PERIOD"));
    period()->todayButton()->hide();

    // Every later database step checks m_conn.isOpen(). A failed open therefore leaves the lists
    // empty, makes refresh do nothing and makes print return an error text.
    openWindowDatabase(m_conn, objectName(), databasePath, key);

    QGridLayout *g = filterLayout();
    int row = 0;
    for (const Filter &f : m_config.filters) {
        auto *list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(f.objectName));
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        list->setMinimumContentsLength(8);
        auto *label = new QLabel(f.label, this);
        label->setBuddy(list);
        // Hidden hotel-only filters are still created and added to m_lists, so that m_lists index
        // i always matches m_config.filters index i; filters() and title() depend on that.
        const bool shown = !f.hotelOnly || m_hotel;
        label->setVisible(shown);
        list->setVisible(shown);
        // Filters are laid out two per grid row: filter r goes to row r / 2, label column (r % 2)
        // * 2. For example, the fourth filter (r = 3) takes row 1, columns 2 and 3.
        g->addWidget(label, row / 2, (row % 2) * 2);
        g->addWidget(list, row / 2, (row % 2) * 2 + 1);
        ++row;
        // A database error is logged with its code and message, and the list is left empty.
        if (shown && m_conn.isOpen()) {
            try {
                const QStringList items = distinctValues(m_conn, m_config.def.table, f.column);
                list->addItems(items);
                list->setCurrentIndex(0);
            } catch (const db::DbError &e) {
                UpisiGresku(objectName() + QStringLiteral(" Form_Load"), QString::number(e.code()) + e.message());
            }
        }
        // activated fires only on a user's choice, not when the index is set in code.
        connect(list, &QComboBox::activated, this, &ListReportWindow::refresh);
        m_lists << list;
    }
    g->setColumnStretch(4, 1);

    auto *see =
        addPrintButton("CmdSee", QStringLiteral("Pre&gled izvestaja"), QStringLiteral("Pogledaj pre stampanja"));
    auto *printButton = addPrintButton("CmdPrint", QStringLiteral("&Stampanje izvestaja"));
    connect(see, &QPushButton::clicked, this, [this] { print(ReportDestination::Preview); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(ReportDestination::Printer); });

    // The setting "abc" converts to 0, and any value of 0 or less falls back to 1000 rows.
    m_model = std::make_unique<ListReportModel>(m_conn, m_config.def, m_config.headers, m_config.cell, [] {
        const int limit = keys::startup::ReportRowLimit.textOr(QStringLiteral("1000")).toInt();
        return limit > 0 ? limit : 1000;
    }());
    // The hotel widths are used only in hotel mode and only when the configuration provides them.
    setModel(m_model.get(), m_hotel && !m_config.hotelWeights.isEmpty() ? m_config.hotelWeights : m_config.weights);

    // This is connected before the period is set below, so a change signal from that call reaches
    // refresh.
    connect(period(), &PeriodFrame::periodChanged, this, &ListReportWindow::refresh);
    const QDate today = QDate::currentDate();
    // For example, with 7 days the period runs from seven days before today through today.
    const int days = keys::startup::StaleCallDays.integer();
    period()->setPeriod(today.addDays(-days).toString(QStringLiteral("dd.MM.yyyy")),
                        today.toString(QStringLiteral("dd.MM.yyyy")));
}

ListReportWindow::~ListReportWindow()
{
    // Releases the model while the connection and the engine are still alive.
    m_model.reset();
}

QList<ListFilter> ListReportWindow::filters() const
{
    QList<ListFilter> result;
    for (qsizetype i = 0; i < m_lists.size(); ++i) {
        const QString value = m_lists[i]->currentText().trimmed();
        // A blank choice becomes the "%" wildcard, which title() then leaves out.
        result << ListFilter{m_config.filters[i].column, value.isEmpty() ? QStringLiteral("%") : value};
    }
    return result;
}

void ListReportWindow::refresh()
{
    // With no model, an invalid period or a closed connection, the grid keeps its previous rows.
    if (!m_model || !period()->isValid() || !m_conn.isOpen())
        return;
    const QList<ListFilter> chosen = filters();
    // Only the dates are kept, so the period covers whole days from the first to the last.
    const QDate from = DateFromText(period()->datumOd()).date();
    const QDate to = DateFromText(period()->datumDo()).date();
    // The count is updated whatever runLong returns.
    runLong(m_conn, [&] { m_model->refresh(chosen, ListPeriod::days(from, to)); });
    setCountText(m_model->countLabelText());
}

QString ListReportWindow::title() const
{
    QString t;
    const QList<ListFilter> chosen = filters();
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        // With only extension 101 chosen, the title becomes "Lokal: 101 " followed by "    Od
        // <from>  Do <to>".
        if (chosen[i].value != QLatin1String("%"))
            t += m_config.filters[i].titlePrefix + chosen[i].value + m_config.filters[i].titleSuffix;
    }
    // When message texts are available, messages 105 and 106 replace "Od" and "Do".
    if (m_site.context().TextsAvailable)
        return t + QStringLiteral("    ") + MessageText(105) + QStringLiteral("  ") + period()->datumOd() +
               QStringLiteral("  ") + MessageText(106) + u' ' + period()->datumDo();
    return t + QStringLiteral("    Od ") + period()->datumOd() + QStringLiteral("  Do ") + period()->datumDo();
}

QString ListReportWindow::print(ReportDestination destination, const QString &pdfFile)
{
    if (!m_model || !m_conn.isOpen())
        return QStringLiteral("Baza podataka nije otvorena");
    if (!period()->confirmValid())
        return period()->invalidMessage();
    bool marked = true;
    // Rows are marked before the template starts so the report can read them. An interrupted run
    // returns "Prekinuto", and a database error is logged and returns its own text.
    if (!runLong(m_conn, [&] {
            try {
                m_model->markForPrint();
            } catch (const db::DbError &e) {
                ReportErrorLabel(objectName() + QStringLiteral(" Subroutine PreparePrint"), e.code(), e.message());
                marked = false;
            }
        }))
        return QStringLiteral("Prekinuto");
    if (!marked)
        return QStringLiteral("Pozivi za štampu nisu označeni");
    const QString base =
        m_hotel && !m_config.hotelTemplateName.isEmpty() ? m_config.hotelTemplateName : m_config.templateName;
    // In hotel mode with earlier data, the name becomes LogInterniHotelBackup.rpt.
    const QString name = base + (m_earlierData ? QStringLiteral("Backup") : QString()) + QStringLiteral(".rpt");
    // The default templates are installed on every print, before the template path is built from
    // the site folder.
    installDefaultTemplates(QFileInfo(m_databasePath).absolutePath(), m_site.folder());
    // A table name with no matching report source falls back to ReportSource::Log.
    ReportData data(m_databasePath, m_key, sourceFromName(m_config.def.table).value_or(ReportSource::Log));
    return m_engine.start(templatePath(m_site.folder(), name), title(), data, destination, pdfFile);
}

} // namespace velmora
