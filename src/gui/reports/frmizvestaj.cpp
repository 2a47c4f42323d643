/*
 * Shows the outgoing-call report: filter lists for extension, room, line and account, number and
 * working-hours filters, a grid fed by OutgoingReportModel, and four print buttons. The
 * constructor reads settings, opens the window's database, and fills the lists in Startup_Load
 * before creating the model, which is handed the account list. It then sets the period, whose
 * periodChanged signal runs RefreshList. RefreshList turns the fields into an OutgoingReportFilter
 * and reloads the model's first page. print builds its job from the same filter, but with the
 * extension and line of the last refresh. Mouse events on the grid's viewport show the destination
 * name of a dialled number, as a tooltip while moving or as a label while pressed.
 */
#include "gui/reports/frmizvestaj.h"

#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/destinationnames.h"
#include "core/reports/outgoingreportmodel.h"
#include "core/reports/outgoingreportprint.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/windowdatabase.h"
#include "gui/reports/outgoingreportprinting.h"
#include "gui/reports/periodframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace velmora {

using namespace reports;

namespace {

// Used as the window name and as the prefix of logged errors.
const QString kWindow = QStringLiteral("FrmIzvestaj");

// &HC0FFFF: a list with a chosen value.
const QColor kChosen(255, 255, 192);

// Sized to contents with room for at least 8 characters, so a list with only the empty item does
// not collapse.
QComboBox *makeList(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(8);
    return box;
}

QLabel *makeCaption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// The items of a list, sorted with the empty item first, as Startup_Load
// gives them; the plain text of the database never turns into markup in a
// combo box, which shows text as it is.
void fill(QComboBox *box, const QStringList &items)
{
    // When the items contain no empty string, indexOf gives -1 and the box shows no current item.
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(items.indexOf(QString()));
}

} // namespace

FrmIzvestaj::FrmIzvestaj(const Site &site, const QString &databasePath, const QString &key,
                         const QString &templateFolder, QWidget *parent)
    : ReportWindow(kWindow, QStringLiteral("Potrosnja "), parent), m_site(site), m_databasePath(databasePath),
      m_key(key), m_templateFolder(templateFolder), m_engine(this)
{
    // These settings are read before applyLook and buildFilters, because buildFilters shows the
    // room list only when m_hotel is set.
    m_exchangeModel = keys::startup::ExchangeModel.model();
    m_earlierData = m_site.context().EarlierData;
    m_hotel = keys::startup::Hotel.on();
    applyLook(m_earlierData);

    buildFilters();

    if (openWindowDatabase(m_conn, kWindow, databasePath, key))
        useReportPageCache(m_conn);

    OutgoingReportOptions options;
    // A row limit of zero or below falls back to 2000.
    options.rowLimit = keys::startup::ReportRowLimit.integer();
    if (options.rowLimit <= 0)
        options.rowLimit = 2000;
    options.hotel = m_hotel;
    options.exchangeModel = m_exchangeModel;
    options.earlierData = m_earlierData;
    options.reportSum = keys::startup::ReportSum.text();
    options.messageText = [](qint16 number, const QString &builtIn) { return MessageOr(number, builtIn); };
    // Must run before the model is created, since the model takes m_lists.accounts.
    Startup_Load();
    m_model = std::make_unique<OutgoingReportModel>(m_conn, options, m_lists.accounts);
    m_names = std::make_unique<DestinationNames>(m_conn);
    // One width per model column, which depends on whether this is a hotel, handed to setModel.
    QList<int> twips;
    for (int c = 0; c < OutgoingReportModel::ColumnCount; ++c)
        twips << OutgoingReportModel::columnWidth(c, m_hotel);
    setModel(m_model.get(), twips);

    // Clicking a header and double-clicking a cell both sort by that column, then load the first
    // page as RefreshList does.
    const auto sortBy = [this](int column) {
        runLong(m_conn, [&] {
            m_model->sort(column);
            if (m_model->canFetchMore(QModelIndex()))
                m_model->fetchMore(QModelIndex());
        });
    };
    connect(grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, sortBy);
    connect(grid(), &QTableView::doubleClicked, this, [sortBy](const QModelIndex &index) { sortBy(index.column()); });
    // Mouse tracking delivers moves without a pressed button, which the tooltip needs.
    grid()->viewport()->setMouseTracking(true);
    grid()->viewport()->installEventFilter(this);

    // Working hours can be told apart only with a calendar.
    m_framePozivi->setVisible(m_conn.isOpen() && hasCalendar(m_conn));

    // The default templates, for an installation that has none yet.
    installDefaultTemplates(m_templateFolder, m_site.folder());

    connect(period(), &PeriodFrame::periodChanged, this, &FrmIzvestaj::RefreshList);
    // The default period is the 1st of January of this year to today; with earlier data the span
    // of call dates replaces it.
    QString from = QStringLiteral("01.01.") + QString::number(QDate::currentDate().year());
    QString to = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (m_earlierData && m_conn.isOpen()) {
        try {
            const auto span = callDateSpan(m_conn);
            // An empty Log ends the opening here, as it always has.
            if (span.first.isEmpty())
                return;
            from = span.first;
            to = span.second;
        } catch (const db::DbError &e) {
            // After the error the defaults stay and the period is still set below.
            ReportFault(kWindow + QStringLiteral(" Form_Load"), e.message(),
                        QString::number(e.code()) + u' ' + e.message());
        }
    }
    period()->setPeriod(from, to);
}

FrmIzvestaj::~FrmIzvestaj()
{
    // The model's statements go before the connection.
    m_model.reset();
    // DestinationNames was built on m_conn, so it is also released before the connection member.
    m_names.reset();
}

void FrmIzvestaj::buildFilters()
{
    QGridLayout *g = filterLayout();
    m_combo2 = makeList("Combo2", this);
    m_cmbSoba = makeList("CmbSoba", this);
    m_combo1 = makeList("Combo1", this);
    m_cmbAccCode = makeList("CmbAccCode", this);
    g->addWidget(makeCaption(QStringLiteral("&Lokal"), m_combo2, this), 0, 0);
    g->addWidget(m_combo2, 0, 1);
    m_lblSoba = makeCaption(QStringLiteral("&Soba"), m_cmbSoba, this);
    g->addWidget(m_lblSoba, 0, 2);
    g->addWidget(m_cmbSoba, 0, 3);
    g->addWidget(makeCaption(QStringLiteral("L&inija"), m_combo1, this), 1, 0);
    g->addWidget(m_combo1, 1, 1);
    g->addWidget(makeCaption(QStringLiteral("&Account Name"), m_cmbAccCode, this), 1, 2);
    g->addWidget(m_cmbAccCode, 1, 3);
    // The room caption and list appear only in hotel mode.
    m_lblSoba->setVisible(m_hotel);
    m_cmbSoba->setVisible(m_hotel);

    const CallFilters numbers = addCallFilters(2, 4, [this] { RefreshList(); });
    m_txtBiraniBroj = numbers.dialled;
    m_txtOsimBroja = numbers.except;
    m_checkOdziv = numbers.autoRefresh;
    m_framePozivi = numbers.hoursFrame;
    m_check1 = numbers.inHours;
    m_check2 = numbers.outHours;
    // Column 5 takes the spare width and keeps the filters packed to the left.
    g->setColumnStretch(5, 1);

    // A floating name label over the grid, shown while a dialled number is pressed and hidden
    // again on release.
    m_lblPozivniNaziv = new QLabel(this);
    m_lblPozivniNaziv->setObjectName(QStringLiteral("LblPozivniNaziv"));
    makePlain(m_lblPozivniNaziv);
    m_lblPozivniNaziv->setAutoFillBackground(true);
    m_lblPozivniNaziv->setFrameShape(QFrame::Box);
    m_lblPozivniNaziv->hide();

    m_cmdSee = addPrintButton("CmdSee", QStringLiteral("Pre&gled izveštaja"), QStringLiteral("Pogledaj pre stampanja"));
    m_cmdPrint = addPrintButton("CmdPrint", QStringLiteral("Štampanje &izveštaja"));
    m_cmdSeeDetail = addPrintButton("CmdSeeDetail", QStringLiteral("Pregled &detaljnog izveštaja"),
                                    QStringLiteral("Pogledaj pre stampanja"));
    m_cmdPrintDetail = addPrintButton("CmdPrintDetail", QStringLiteral("Štampanje de&taljnog izveštaja"));
    connect(m_cmdSee, &QPushButton::clicked, this, [this] { print(false, ReportDestination::Preview); });
    connect(m_cmdPrint, &QPushButton::clicked, this, [this] { print(false, ReportDestination::Printer); });
    connect(m_cmdSeeDetail, &QPushButton::clicked, this, [this] { print(true, ReportDestination::Preview); });
    connect(m_cmdPrintDetail, &QPushButton::clicked, this, [this] { print(true, ReportDestination::Printer); });

    // activated fires only for a user's choice and not for fill's setCurrentIndex, so loading the
    // lists does not refresh.
    for (QComboBox *box : {m_combo2, m_cmbSoba, m_combo1, m_cmbAccCode})
        connect(box, &QComboBox::activated, this, [this, box] { onFilterChosen(box); });
}

void FrmIzvestaj::Startup_Load()
{
    // With a closed connection the lists stay empty; a query error is logged and leaves them as
    // they were.
    if (!m_conn.isOpen())
        return;
    try {
        m_lists = reports::Startup_Load(m_conn, m_hotel);
    } catch (const db::DbError &e) {
        UpisiGresku(kWindow + QStringLiteral(" Function Startup_Load "), QString::number(e.code()) + e.message());
        return;
    }
    fill(m_cmbAccCode, m_lists.accountItems);
    fill(m_combo1, m_lists.lineItems);
    fill(m_combo2, m_lists.extensionItems);
    fill(m_cmbSoba, m_lists.roomItems);
}

void FrmIzvestaj::onFilterChosen(QComboBox *box)
{
    QPalette p = box->palette();
    // A chosen value is tinted with kChosen; choosing the empty item brings back the window's own
    // colours.
    p.setColor(QPalette::Base, box->currentText().isEmpty() ? palette().color(QPalette::Base) : kChosen);
    p.setColor(QPalette::Button, box->currentText().isEmpty() ? palette().color(QPalette::Button) : kChosen);
    box->setPalette(p);
    // The summary buttons are enabled only while neither an extension nor a room is chosen.
    if (box == m_combo2 || box == m_cmbSoba) {
        // A summary per extension or room says nothing the detail does not.
        const bool none = m_combo2->currentText().isEmpty() && m_cmbSoba->currentText().isEmpty();
        m_cmdSee->setEnabled(none);
        m_cmdPrint->setEnabled(none);
    }
    RefreshList();
}

OutgoingReportFilter FrmIzvestaj::currentFilter() const
{
    OutgoingReportFilter f;
    f.dateFrom = period()->datumOd();
    f.dateTo = period()->datumDo();
    // An empty extension, after trimming, becomes the "%" wildcard; the room is tested without
    // trimming.
    const QString extension = m_combo2->currentText().trimmed();
    f.extension = extension.isEmpty() ? QStringLiteral("%") : extension;
    f.room = m_cmbSoba->currentText().isEmpty() ? QStringLiteral("%") : m_cmbSoba->currentText();
    // Line and account names shown in the lists are turned into their codes.
    f.line = m_lists.lineCode(m_combo1->currentText());
    f.account = m_lists.accounts.codeForName(m_cmbAccCode->currentText());
    f.dialled = m_txtBiraniBroj->text();
    f.except = m_txtOsimBroja->text();
    // Without a calendar the frame is hidden and every call counts.
    const bool hours = m_framePozivi->isVisibleTo(this);
    // With the frame shown, only "in hours" ticked gives true and false, so only calls in working
    // hours count.
    f.inWorkingHours = !hours || m_check1->isChecked();
    f.outsideWorkingHours = !hours || m_check2->isChecked();
    return f;
}

void FrmIzvestaj::RefreshList()
{
    // No model yet, an invalid period or a closed database leaves the list as it is.
    if (!m_model || !period()->isValid() || !m_conn.isOpen())
        return;
    const OutgoingReportFilter filter = currentFilter();
    runLong(m_conn, [&] {
        // The first page at once; the view reads on as it scrolls.
        if (m_model->refresh(filter) && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
    });
    // The count caption and total come from the model after the refresh.
    setCountText(m_model->countLabelText(), m_model->totalText());
}

QString FrmIzvestaj::print(bool detail, ReportDestination destination, const QString &pdfFile)
{
    // Returns a text describing why nothing was printed; otherwise, whatever startPrintJob
    // returns.
    if (!m_model || !m_conn.isOpen())
        return QStringLiteral("Baza podataka nije otvorena");
    // The fields say what is printed: never the calls of an earlier period.
    if (!period()->confirmValid())
        return period()->invalidMessage();
    OutgoingPrintRequest request;
    request.detail = detail;
    request.detailSortKey = m_model->detailSortKey();
    request.earlierData = m_earlierData;
    request.reportSum = keys::startup::ReportSum.text();
    OutgoingReportFilter filter = currentFilter();
    // The extension and line of the last refresh, as the list shows them.
    filter.extension = m_model->filter().extension;
    filter.line = m_model->filter().line;
    OutgoingPrintJob job;
    // runLong returning false means the preparation was interrupted.
    if (!runLong(m_conn, [&] { job = PeparePrint(m_conn, filter, request, m_lists); }))
        return QStringLiteral("Prekinuto");
    return startPrintJob(job, ReportDatabase{m_databasePath, m_key, m_templateFolder}, m_engine, destination, pdfFile);
}

bool FrmIzvestaj::eventFilter(QObject *watched, QEvent *event)
{
    // Press shows the name label, release hides it, and a move updates the tooltip; every event
    // still goes on to the base class.
    if (watched == grid()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            showDestination(static_cast<QMouseEvent *>(event)->position().toPoint(), true);
            break;
        case QEvent::MouseButtonRelease:
            m_lblPozivniNaziv->hide();
            break;
        case QEvent::MouseMove:
            showDestination(static_cast<QMouseEvent *>(event)->position().toPoint(), false);
            break;
        default:
            break;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

void FrmIzvestaj::showDestination(const QPoint &pos, bool press)
{
    const QModelIndex index = grid()->indexAt(pos);
    // Off the dialled-number column, a move clears the tooltip once, only if one is set.
    if (!index.isValid() || index.column() != OutgoingReportModel::BiraniBroj) {
        if (!press && !m_lastToolTip.isEmpty()) {
            m_lastToolTip.clear();
            grid()->viewport()->setToolTip(QString());
        }
        return;
    }
    const QString digits = DestinationNames::dialledDigits(index.data().toString());
    QString name;
    try {
        // A move looks the name up above 3 digits and a press above 6; for example, 5 digits give
        // a tooltip but no label.
        if (digits.size() > (press ? 6 : 3))
            name = m_names->lookup(index.data().toString());
    } catch (const db::DbError &e) {
        UpisiGresku(kWindow + QStringLiteral(" GridIzvestaj_MouseMove"), QString::number(e.code()) + e.message());
        return;
    }
    if (press) {
        if (digits.size() <= 6)
            return;
        m_lblPozivniNaziv->setText(name);
        m_lblPozivniNaziv->adjustSize();
        m_lblPozivniNaziv->move(grid()->mapTo(this, pos) + QPoint(12, 12));
        m_lblPozivniNaziv->show();
        m_lblPozivniNaziv->raise();
    } else if (digits.size() > 3 && name != m_lastToolTip) {
        m_lastToolTip = name;
        grid()->viewport()->setToolTip(plainToolTip(name));
    }
}

} // namespace velmora
