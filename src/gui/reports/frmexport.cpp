/*
 * Lets the user pick one call table, tick its columns, set separator, header line, record numbers,
 * file format and an optional period, and then writes those rows to a file through CallExport.
 * Choosing a table loads its columns and row count from the connection opened in the constructor,
 * and the period checkbox and period edits recount. CmdSave_Click collects options(), opens the
 * exporter, asks for a path through the replaceable chooser, and writes kStepRows rows at a time.
 * Between steps it pumps events, so the cancel button and a close request can set m_cancel.
 * setBusy locks the inputs during the loop, and closeEvent postpones the close until the loop has
 * ended, using m_closeAfter.
 */
#include "gui/reports/frmexport.h"

#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/waitcursor.h"
#include "gui/reports/periodframe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

namespace velmora {

using namespace reports;

namespace {

// Rows written between two looks at the window's events.
constexpr int kStepRows = 2000;

// Looks the key up in the "Export" section of the interface texts, with builtIn as the fallback.
QString text(const char *key, const QString &builtIn)
{
    return interfaceText(QStringLiteral("Export"), QString::fromLatin1(key), builtIn);
}

// Sets the object name and hands back the same pointer, so a widget can be created and named in
// one expression and later found by its name.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Delimited leaves the switch and shares the final return with any value not listed, so the
// plain-text filter is also the fallback.
QString filterOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral("CSV (*.csv)");
    case ExportFormat::Xlsx:
        return QStringLiteral("Excel radna sveska (*.xlsx)");
    case ExportFormat::Delimited:
        break;
    }
    return QStringLiteral("Samo tekst (*.txt)");
}

} // namespace

// A failed database open at the end is only reported; the window is built and kept either way.
FrmExport::FrmExport(const Site &site, const QString &databasePath, const QString &key, QWidget *parent)
    : QWidget(parent, Qt::Window), m_site(site)
{
    setObjectName(QStringLiteral("FrmExport"));
    // The window is deleted once closed, which is why closeEvent refuses to close while the export
    // loop still runs on it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(
        interfaceText(QStringLiteral("FormCaptions"), QStringLiteral("FrmExport"), QStringLiteral("Izvoz Podataka")));

    auto *tables = new QGroupBox(QStringLiteral("Tabela"), this);
    m_option1 = named(new QRadioButton(text("Option1", QStringLiteral("&Odlazni Pozivi")), tables), "Option1");
    m_option2 = named(new QRadioButton(text("Option2", QStringLiteral("&Dolazni pozivi")), tables), "Option2");
    m_option5 = named(new QRadioButton(interfaceText(QStringLiteral("Main"), QStringLiteral("checkInterni"),
                                                     QStringLiteral("&Interni pozivi")),
                                       tables),
                      "Option5");
    auto *tableBox = new QVBoxLayout(tables);
    for (QRadioButton *b : {m_option1, m_option2, m_option5})
        tableBox->addWidget(b);
    // clicked fires on every user click, also on the table already chosen, and that reloads its
    // columns and count.
    connect(m_option1, &QRadioButton::clicked, this, [this] { chooseTable(ExportTable::Log); });
    connect(m_option2, &QRadioButton::clicked, this, [this] { chooseTable(ExportTable::Incoming); });
    connect(m_option5, &QRadioButton::clicked, this, [this] { chooseTable(ExportTable::InternalCall); });

    m_list1 = named(new QListWidget(this), "List1");
    auto *label1 = named(new QLabel(text("Label1", QStringLiteral("Po&lja u Tabeli")), this), "Label1");
    label1->setBuddy(m_list1);
    // The count of the chosen table's rows: nothing until a table is chosen.
    m_label2 = named(new QLabel(this), "Label2");
    // The caption can come from the message texts; plain-text format keeps it from being read as
    // markup.
    m_label2->setTextFormat(Qt::PlainText);

    m_frame1 = named(new QGroupBox(text("Frame1", QStringLiteral("Delimiter Polja")), this), "Frame1");
    m_option3 = named(new QRadioButton(text("Option3", QStringLiteral("&Tab karakter")), m_frame1), "Option3");
    m_option4 = named(new QRadioButton(text("Option4", QStringLiteral("&Upiši delimiter")), m_frame1), "Option4");
    // Starts as ","; options() uses it only when Option4 is chosen, and then exactly as typed,
    // even when empty or longer than one character.
    m_txtSeparator = named(new QLineEdit(QStringLiteral(","), m_frame1), "TxtSeparator");
    m_option3->setChecked(true);
    auto *frameGrid = new QGridLayout(m_frame1);
    frameGrid->addWidget(m_option3, 0, 0, 1, 2);
    frameGrid->addWidget(m_option4, 1, 0);
    frameGrid->addWidget(m_txtSeparator, 1, 1);

    m_check1 = named(new QCheckBox(text("Check1", QStringLiteral("Prvi red &nazivi polja")), this), "Check1");
    m_check2 = named(new QCheckBox(text("Check2", QStringLiteral("Nu&meriši Zapise")), this), "Check2");

    auto *formats = named(new QGroupBox(QStringLiteral("Format"), this), "FrameFormat");
    m_optText = named(new QRadioButton(QStringLiteral("Te&kst sa delimiterom (.txt)"), formats), "OptFormatText");
    m_optCsv = named(new QRadioButton(QStringLiteral("&CSV (.csv)"), formats), "OptFormatCsv");
    m_optXlsx = named(new QRadioButton(QStringLiteral("&Excel (.xlsx)"), formats), "OptFormatXlsx");
    m_optText->setChecked(true);
    auto *formatBox = new QVBoxLayout(formats);
    // toggled fires for the button being switched off and for the one switched on; the lambda
    // reads m_optText, so either call leaves the frame right.
    for (QRadioButton *b : {m_optText, m_optCsv, m_optXlsx}) {
        formatBox->addWidget(b);
        // The separator belongs to the delimited file only.
        connect(b, &QRadioButton::toggled, this, [this] { m_frame1->setEnabled(m_optText->isChecked()); });
    }

    m_checkPeriod = named(new QCheckBox(QStringLiteral("Samo pozivi iz &perioda"), this), "CheckPeriod");
    m_period = new PeriodFrame(this);
    m_period->todayButton()->setObjectName(QStringLiteral("CmdDanas"));
    // The default period runs from the 1st of the current month to today, in the dd.MM.yyyy form
    // that chosenPeriod parses back.
    const QDate today = QDate::currentDate();
    m_period->setPeriod(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy")),
                        today.toString(QStringLiteral("dd.MM.yyyy")));
    // Disabled until the period checkbox is ticked; setBusy keeps this rule as well.
    m_period->setEnabled(false);
    // The count depends on chosenPeriod, so ticking or unticking recounts.
    connect(m_checkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        m_period->setEnabled(on);
        updateCount();
    });
    // Period edits change the count only while the period is in use.
    connect(m_period, &PeriodFrame::periodChanged, this, [this] {
        if (m_checkPeriod->isChecked())
            updateCount();
    });

    m_cmdSave = named(new QPushButton(text("cmdsave", QStringLiteral("Izve&zi Podatke")), this), "CmdSave");
    m_command2 = named(new QPushButton(text("command2", QStringLiteral("Odu&stani")), this), "Command2");
    connect(m_cmdSave, &QPushButton::clicked, this, &FrmExport::CmdSave_Click);
    // Command2 is left out of setBusy's list, so during an export it stays enabled and cancels
    // rather than closes.
    connect(m_command2, &QPushButton::clicked, this, [this] {
        if (m_running)
            cancelExport();
        else
            close();
    });
    m_progress = named(new QProgressBar(this), "ProgressBar1");
    m_progress->hide();

    auto *left = new QVBoxLayout;
    left->addWidget(tables);
    left->addWidget(label1);
    left->addWidget(m_list1, 1);
    left->addWidget(m_label2);
    auto *right = new QVBoxLayout;
    right->addWidget(m_frame1);
    right->addWidget(m_check1);
    right->addWidget(m_check2);
    right->addWidget(formats);
    right->addWidget(m_checkPeriod);
    right->addWidget(m_period);
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addStretch(0);
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_command2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // The default chooser opens the save dialog at the folder joined with the proposed name;
    // setFileChooser can replace it.
    m_chooser = [this](const QString &folder, const QString &name, const QString &filter) {
        return QFileDialog::getSaveFileName(this, windowTitle(), QDir(folder).filePath(name), filter);
    };
    m_messenger = [this](const QString &message) { showPlainMessage(this, windowTitle(), message); };

    if (m_conn.open(databasePath, key) != db::OpenError::None)
        ReportError(objectName(), QStringLiteral("Form_Load"), 0, m_conn.lastErrorText());
}

FrmExport::~FrmExport() = default;

void FrmExport::chooseTable(ExportTable table)
{
    // The list is cleared and m_table is set before loading, so updateCount still runs for the new
    // table if loading the columns throws.
    m_list1->clear();
    m_table = table;
    try {
        for (const ExportColumn &c : exportColumns(m_conn, table)) {
            auto *item = new QListWidgetItem(c.name, m_list1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Every column starts ticked, so an untouched list exports all of them.
            item->setCheckState(Qt::Checked);
        }
    } catch (const db::DbError &e) {
        ReportError(objectName(), QStringLiteral("Option_Click"), e.code(), e.message());
    }
    updateCount();
}

void FrmExport::updateCount()
{
    // Before the first table is chosen there is nothing to count.
    if (!m_table)
        return;
    // For the Log table, when message texts are available, the caption is message 163 plus a
    // space; otherwise it is the built-in text.
    const QString caption = *m_table == ExportTable::Log && m_site.context().TextsAvailable
                                ? MessageText(163) + u' '
                                : QStringLiteral("Ukupno Zapisa: ");
    try {
        // The wait cursor lasts for the query, which is the scope of the try block.
        const WaitCursor hourglass;
        // m_count is kept as the progress bar's range for the next export.
        m_count = exportRowCount(m_conn, *m_table, chosenPeriod());
        m_label2->setText(caption + QString::number(m_count));
    } catch (const db::DbError &e) {
        ReportError(objectName(), QStringLiteral("Option_Click"), e.code(), e.message());
    }
}

std::optional<ListPeriod> FrmExport::chosenPeriod() const
{
    // Unticked or invalid means no period, so all rows count; CmdSave_Click rejects an invalid
    // ticked period before it gets here.
    if (!m_checkPeriod->isChecked() || !m_period->isValid())
        return std::nullopt;
    return ListPeriod::days(QDate::fromString(m_period->datumOd(), QStringLiteral("dd.MM.yyyy")),
                            QDate::fromString(m_period->datumDo(), QStringLiteral("dd.MM.yyyy")));
}

ExportFormat FrmExport::format() const
{
    if (m_optCsv->isChecked())
        return ExportFormat::Csv;
    if (m_optXlsx->isChecked())
        return ExportFormat::Xlsx;
    return ExportFormat::Delimited;
}

ExportOptions FrmExport::options() const
{
    ExportOptions o;
    o.table = m_table;
    // Only ticked columns, in list order.
    for (int i = 0; i < m_list1->count(); ++i) {
        if (m_list1->item(i)->checkState() == Qt::Checked)
            o.columns << m_list1->item(i)->text();
    }
    // The tab option wins; otherwise the typed separator.
    o.separator = m_option3->isChecked() ? QStringLiteral("\t") : m_txtSeparator->text();
    o.header = m_check1->isChecked();
    o.numbering = m_check2->isChecked();
    o.format = format();
    o.period = chosenPeriod();
    o.decimalSeparator = m_site.context().DecimalSeparator;
    return o;
}

QString FrmExport::askFile(ExportFormat fileFormat)
{
    // The last export folder comes first.
    QString folder = keys::startup::ExportFolder.text();
    if (folder.isEmpty()) {
        // "lokacija" names the database file; the dialog opens in its folder.
        const QString location = keys::startup::DatabaseLocation.textOr(m_site.folder());
        const QFileInfo info(location);
        folder = info.isDir() ? location : info.absolutePath();
    }
    QString path = m_chooser(folder, CallExport::proposedName(fileFormat, QDate::currentDate()), filterOf(fileFormat));
    // An empty path means the dialog was cancelled; it is returned unchanged.
    if (path.isEmpty())
        return path;
    // A name typed without a suffix gets the format's extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += CallExport::extension(fileFormat);
    // The folder is stored with native separators and a trailing separator, for the next export.
    keys::startup::ExportFolder.write(QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QDir::separator());
    return path;
}

void FrmExport::fail(int code, const QString &description)
{
    // The log keeps the routine and the number; the user reads what failed.
    UpisiGresku(objectName(), QStringLiteral("CmdSave_Click ") + QString::number(code) + description);
    m_messenger(text("MsgFailed", QStringLiteral("Izvoz nije uspeo: ")) + description);
}

void FrmExport::setBusy(bool busy)
{
    // m_command2 and m_progress are not in the list, so cancelling stays possible and the bar can
    // show progress.
    m_running = busy;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_option1, m_option2, m_option5, m_list1, m_frame1, m_check1, m_check2,
                                          m_optText, m_optCsv, m_optXlsx, m_checkPeriod, m_cmdSave})
        w->setEnabled(!busy);
    m_period->setEnabled(!busy && m_checkPeriod->isChecked());
    // The loop above enabled m_frame1 whatever the format; this puts back the rule that only
    // delimited text uses a separator.
    if (!busy)
        m_frame1->setEnabled(m_optText->isChecked());
    m_progress->setVisible(busy);
}

void FrmExport::CmdSave_Click()
{
    // CmdSave_Click is public and the loop pumps events, so a second call during an export returns
    // at once.
    if (m_running)
        return;
    // The period frame's word on which date is wrong; nothing is exported.
    if (m_checkPeriod->isChecked() && !m_period->isValid()) {
        m_messenger(m_period->invalidMessage());
        return;
    }
    const ExportOptions o = options();
    CallExport exporter(m_conn, o);
    try {
        // No rows: no dialog, no file, no message.
        if (!exporter.open())
            return;
        const QString path = askFile(o.format);
        if (path.isEmpty())
            return;
        // Clears the flag left by an earlier cancelled export.
        m_cancel = false;
        setBusy(true);
        // QProgressBar takes int, so the row count is clamped to the int range.
        m_progress->setRange(0, int(qMin<qint64>(m_count, std::numeric_limits<int>::max())));
        m_progress->setValue(0);
        exporter.begin(path);
        while (exporter.step(kStepRows)) {
            // Clamped to the maximum in case more rows are written than were counted.
            m_progress->setValue(int(qMin<qint64>(exporter.written(), m_progress->maximum())));
            emit progressed(exporter.written());
            // Lets the cancel button and a close request run between steps; they only set flags
            // that are read here.
            QCoreApplication::processEvents();
            if (m_cancel)
                break;
        }
        // A cancelled export drops its temporary file with the exporter.
        if (!m_cancel)
            exporter.finish();
    } catch (const ExportError &e) {
        // Also a failed query: the same error class.
        fail(e.code(), e.message());
    }
    // Runs after success, cancel and failure alike, so the inputs always come back.
    setBusy(false);
    // A close asked for during the export happens now; m_running is already false, so closeEvent
    // lets it through.
    if (m_closeAfter)
        close();
}

// While an export runs, the close is refused and turned into a cancel; the loop breaks at its next
// check and CmdSave_Click closes the window afterwards.
void FrmExport::closeEvent(QCloseEvent *event)
{
    // The export's loop still runs on this window: it closes it when done.
    if (m_running) {
        m_cancel = true;
        m_closeAfter = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace velmora
