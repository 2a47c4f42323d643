/*
 * Lists alarm log entries for a chosen date period, lets the operator acknowledge selected
 * entries, prints, previews or saves them as PDF, and opens the rules editor. refresh() reloads
 * m_entries and rebuilds the grid with one row per entry in the same order, which
 * acknowledgeSelected() and print() rely on when they map rows back to entries. A reload follows a
 * toggle of the filter, a period change, every raised alarm and each acknowledgement. The rules
 * button follows the operator's MnuAlarmPravila menu right and is rechecked whenever the operator
 * session changes.
 */
#include "gui/alarms/frmalarmi.h"

#include "core/alarms/alarmservice.h"
#include "core/app/application.h"
#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/menurights.h"
#include "core/foundation/operatorsession.h"
#include "core/foundation/settingkeys.h"
#include "gui/alarms/frmalarmpravila.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/windowcommands.h"
#include "gui/reports/periodframe.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>

namespace velmora {

namespace {

QDateTime dayStart(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    // Text that is not a valid dd.MM.yyyy date gives an invalid QDateTime.
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString shown(const QDateTime &t)
{
    // An invalid time, such as the acknowledgement time of an open entry, is shown as an empty
    // cell.
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

QStringList headers()
{
    return {MessageOr(650, QStringLiteral("Vreme")),    MessageOr(651, QStringLiteral("Pravilo")),
            MessageOr(652, QStringLiteral("Vrsta")),    MessageOr(653, QStringLiteral("Lokal")),
            MessageOr(654, QStringLiteral("Opis")),     MessageOr(655, QStringLiteral("Potvrdio")),
            MessageOr(656, QStringLiteral("Potvrđeno"))};
}

} // namespace

FrmAlarmi::FrmAlarmi(Application &app, QWidget *parent)
    : ReportWindow(QStringLiteral("FrmAlarmi"), QStringLiteral("Alarmi"), parent), m_app(app)
{
    m_onlyOpen = new QCheckBox(QStringLiteral("Samo &nepotvrđeni"), this);
    m_onlyOpen->setObjectName(QStringLiteral("CheckNepotvrdjeni"));
    filterLayout()->addWidget(m_onlyOpen, 0, 0);
    m_acknowledge = new QPushButton(QStringLiteral("&Potvrdi"), this);
    m_acknowledge->setObjectName(QStringLiteral("CmdPotvrdi"));
    filterLayout()->addWidget(m_acknowledge, 1, 0);
    m_rules = new QPushButton(QStringLiteral("Pra&vila..."), this);
    m_rules->setObjectName(QStringLiteral("CmdPravila"));
    filterLayout()->addWidget(m_rules, 2, 0);

    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels(headers());
    // Seven widths, one for each header column.
    setModel(m_model, {2100, 1700, 1700, 800, 4900, 1200, 1800});
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    hideTotal();
    setCountCaption(MessageOr(657, QStringLiteral("Nepotvrđenih alarma:")));

    // The save dialog and the message box are reached only through these two members, from
    // savePdf().
    m_choose = [this](const QString &folder, const QString &name) {
        return QFileDialog::getSaveFileName(this, windowTitle(), QDir(folder).filePath(name),
                                            QStringLiteral("PDF (*.pdf)"));
    };
    m_tell = [this](const QString &message) { showProgramMessage(this, message); };
    auto *pdf = addPrintButton("CmdPdf", QStringLiteral("PD&F"));
    auto *preview = addPrintButton("CmdPregled", QStringLiteral("Pre&gled"));
    auto *printer = addPrintButton("CmdStampa", QStringLiteral("Š&tampa"));
    connect(preview, &QPushButton::clicked, this, [this] { print(reports::ReportDestination::Preview); });
    connect(printer, &QPushButton::clicked, this, [this] { print(reports::ReportDestination::Printer); });
    connect(pdf, &QPushButton::clicked, this, &FrmAlarmi::savePdf);
    connect(m_acknowledge, &QPushButton::clicked, this, [this] { acknowledgeSelected(); });
    connect(m_rules, &QPushButton::clicked, this, &FrmAlarmi::openRules);
    connect(m_onlyOpen, &QCheckBox::toggled, this, &FrmAlarmi::refresh);
    connect(period(), &PeriodFrame::periodChanged, this, &FrmAlarmi::refresh);
    // Every raised alarm reloads the list.
    connect(&app.alarmService(), &alarms::AlarmService::raised, this, &FrmAlarmi::refresh);
    connect(&app.operatorSession(), &OperatorSession::changed, this, &FrmAlarmi::updateRights);
    updateRights();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The window opens on the last 30 days up to today.
    period()->setPeriod(QDate::currentDate().addDays(-30).toString(QStringLiteral("dd.MM.yyyy")), today);
    refresh();
}

FrmAlarmi::~FrmAlarmi() = default;

void FrmAlarmi::updateRights()
{
    const OperatorSession &op = m_app.operatorSession();
    const QHash<QString, bool> rights = menuRights(op.rights(), m_app.context().ReadingInstance, op.name());
    m_rules->setEnabled(rights.value(QStringLiteral("MnuAlarmPravila"), false));
}

void FrmAlarmi::refresh()
{
    if (!m_app.databaseOpen())
        return;
    const QDateTime from = dayStart(period()->datumOd());
    // The end is the start of the day after datumDo, so the last day is included in full:
    // 01.03.–05.03. loads from 01.03. 00:00 up to 06.03. 00:00.
    const QDateTime to = dayStart(period()->datumDo()).addDays(1);
    try {
        // At most 5000 entries are read; the unacknowledged filter is applied afterwards, to those
        // entries only.
        m_entries = alarms::alarmlog::list(*m_app.mainConnection(), 5000, from, to);
        if (m_onlyOpen->isChecked())
            m_entries.removeIf([](const alarms::AlarmEntry &e) { return e.acknowledged(); });
    } catch (const db::DbError &e) {
        ReportError(QStringLiteral("FrmAlarmi"), QStringLiteral("refresh"), e.code(), e.message());
        // On a failed read the grid is left as it was.
        return;
    }
    m_model->removeRows(0, m_model->rowCount());
    int open = 0;
    for (const alarms::AlarmEntry &e : std::as_const(m_entries)) {
        QList<QStandardItem *> row;
        for (const QString &text : {shown(e.time), e.ruleName, alarms::kindText(e.kind), e.extension, e.text,
                                    e.acknowledgedBy, shown(e.acknowledgedAt)}) {
            auto *item = new QStandardItem(text);
            item->setEditable(false);
            // Unacknowledged entries are shown in bold.
            if (!e.acknowledged()) {
                QFont bold = font();
                bold.setBold(true);
                item->setFont(bold);
            }
            row << item;
        }
        // The count caption counts only the unacknowledged rows now shown.
        open += e.acknowledged() ? 0 : 1;
        m_model->appendRow(row);
    }
    setCountText(QString::number(open));
}

int FrmAlarmi::acknowledgeSelected()
{
    QList<qint64> ids;
    for (const QModelIndex &index : grid()->selectionModel()->selectedRows())
        if (index.row() < m_entries.size())
            ids << m_entries.at(index.row()).id;
    if (ids.isEmpty())
        return 0;
    QString name = m_app.operatorSession().name();
    if (name.isEmpty())
        name = QStringLiteral("?");
    int changed = 0;
    try {
        changed = alarms::alarmlog::acknowledge(*m_app.mainConnection(), ids, name, QDateTime::currentDateTime());
    } catch (const db::DbError &e) {
        ReportError(QStringLiteral("FrmAlarmi"), QStringLiteral("acknowledge"), e.code(), e.message());
    }
    refresh();
    // Returns the number of entries the log reports as changed.
    return changed;
}

QString FrmAlarmi::print(reports::ReportDestination destination, const QString &pdfFile)
{
    // An invalid period prints nothing and returns an empty string.
    if (!period()->confirmValid())
        return QString();
    const QString title = MessageOr(658, QStringLiteral("Alarmi od %1 do %2")).arg(period()->datumOd(), period()->datumDo());
    QString html = QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr>")
                       .arg(title.toHtmlEscaped());
    for (const QString &h : headers())
        html += QStringLiteral("<th>%1</th>").arg(h.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    // Prints m_entries as last loaded by refresh(), escaping every cell.
    for (const alarms::AlarmEntry &e : std::as_const(m_entries)) {
        html += QStringLiteral("<tr>");
        for (const QString &text : {shown(e.time), e.ruleName, alarms::kindText(e.kind), e.extension, e.text,
                                    e.acknowledgedBy, shown(e.acknowledgedAt)})
            html += QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    // savePdf() treats a non-empty result as a failure.
    return reports::ReportEngine(this).deliver(std::move(document), title, destination, pdfFile);
}

QString FrmAlarmi::savePdf()
{
    if (!period()->confirmValid())
        return QString();
    QString folder = keys::startup::ExportFolder.text();
    if (folder.isEmpty()) {
        // Without an export folder, the database location is used: the location itself when it is
        // a folder, otherwise the folder that contains it.
        const QFileInfo database(keys::startup::DatabaseLocation.textOr(m_app.site().folder()));
        folder = database.isDir() ? database.filePath() : database.absolutePath();
    }
    // The suggested name carries today's date as yyyyMMdd.
    const QString name = QStringLiteral("Alarmi_%1.pdf").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    QString file = m_choose(folder, name);
    if (file.isEmpty())
        return QString();
    // A name typed without an extension gets ".pdf".
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    // The chosen folder is remembered with a trailing separator before printing, so it is kept
    // even when the PDF fails.
    keys::startup::ExportFolder.write(QDir::toNativeSeparators(QFileInfo(file).absolutePath()) + QDir::separator());
    // The engine shows its own error; a stopped PDF is removed.
    if (!print(reports::ReportDestination::Pdf, file).isEmpty() || !QFileInfo::exists(file))
        return QString();
    m_tell(MessageOr(689, QStringLiteral("Alarmi su sačuvani kao PDF:")) + QStringLiteral("\r\n") +
           QDir::toNativeSeparators(file));
    return file;
}

void FrmAlarmi::openRules()
{
    // The button's enabled state carries the operator's right, so a call while it is disabled
    // opens nothing.
    if (!m_rules->isEnabled())
        return;
    auto *editor = new FrmAlarmPravila(m_app, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    bringForward(editor);
}

} // namespace velmora
