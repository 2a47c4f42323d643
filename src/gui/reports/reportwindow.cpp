/*
 * Base widget for report windows: it builds a period frame with a filter grid beside it, a
 * read-only table, a count and total line, and a button row ending in "Kraj". Subclasses fill
 * these through its protected helpers. Column widths come from the twips given to setModel and are
 * recomputed whenever the window or the grid's viewport is resized. runLong wraps a database query
 * with a progress handler that keeps events flowing, shows a cancellable box after a delay and is
 * removed however the work ends.
 */
#include "gui/reports/reportwindow.h"

#include "core/db/database.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/settingkeys.h"
#include "gui/foundation/readonlygrid.h"
#include "gui/foundation/reportlook.h"
#include "gui/foundation/waitcursor.h"
#include "gui/reports/periodframe.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

// A query shorter than this shows no progress box.
constexpr qint64 kQuietMs = 400;
// How often a long query lets the window's events run.
constexpr qint64 kPumpMs = 40;

} // namespace

ReportWindow::ReportWindow(const QString &objectName, const QString &caption, QWidget *parent)
    : QWidget(parent, Qt::Window), m_caption(caption)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);

    m_period = new PeriodFrame(this);
    auto *filterBox = new QWidget(this);
    m_filters = new QGridLayout(filterBox);
    m_filters->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(m_period);
    top->addWidget(filterBox, 1);

    m_grid = new QTableView(this);
    setupReadOnlyGrid(m_grid, {.pick = GridPick::Rows, .oneLine = true, .rowPadding = 6});
    m_grid->setAlternatingRowColors(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // The columns are sized to fill the viewport, so no horizontal scroll bar is needed.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Watching the viewport rather than the window also catches width changes when a vertical
    // scroll bar appears or goes.
    m_grid->viewport()->installEventFilter(this);

    auto *countCaption = new QLabel(QStringLiteral("Ukupno poziva:"), this);
    countCaption->setObjectName(QStringLiteral("LblUkupnoPoziva"));
    m_countCaption = countCaption;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Label5"));
    auto *totalCaption = new QLabel(QStringLiteral("Cena:"), this);
    totalCaption->setObjectName(QStringLiteral("LblCena"));
    m_totalCaption = totalCaption;
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Label1"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {m_count, m_total})
        l->setTextFormat(Qt::PlainText);
    auto *counts = new QHBoxLayout;
    counts->addWidget(countCaption);
    counts->addWidget(m_count);
    counts->addStretch(1);
    counts->addWidget(totalCaption);
    counts->addWidget(m_total);

    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    auto *kraj = new QPushButton(QStringLiteral("&Kraj"), m_buttons);
    kraj->setObjectName(QStringLiteral("Kraj"));
    connect(kraj, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(kraj);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(counts);
    layout->addWidget(m_buttons);
    resize(1180, 720);
}

ReportWindow::~ReportWindow() = default;

ReportWindow::CallFilters ReportWindow::addCallFilters(int row, int frameColumn, const std::function<void()> &refresh)
{
    CallFilters f;
    f.dialled = new QLineEdit(this);
    f.dialled->setObjectName(QStringLiteral("TxtBiraniBroj"));
    f.dialled->setToolTip(QStringLiteral("Pozivne brojeve odvajajte zarezom"));
    f.except = new QLineEdit(this);
    f.except->setObjectName(QStringLiteral("TxtOsimBroja"));
    auto *dialledCaption = new QLabel(QStringLiteral("Prikazi sve pozive koji &pocinju sa"), this);
    dialledCaption->setBuddy(f.dialled);
    auto *exceptCaption = new QLabel(QStringLiteral("Osi&m"), this);
    exceptCaption->setBuddy(f.except);
    // Captions and fields each span two grid columns; the hours frame placed below spans rows 0 to
    // row + 2 in frameColumn.
    m_filters->addWidget(dialledCaption, row, 0, 1, 2);
    m_filters->addWidget(f.dialled, row, 2, 1, 2);
    m_filters->addWidget(exceptCaption, row + 1, 0, 1, 2);
    m_filters->addWidget(f.except, row + 1, 2, 1, 2);
    f.autoRefresh = new QCheckBox(QStringLiteral("Osvezavaj &listu"), this);
    f.autoRefresh->setObjectName(QStringLiteral("CheckOdziv"));
    f.autoRefresh->setChecked(true);
    m_filters->addWidget(f.autoRefresh, row + 2, 0, 1, 2);

    f.hoursFrame = new QGroupBox(QStringLiteral("Pozivi Obavljeni"), this);
    f.hoursFrame->setObjectName(QStringLiteral("FramePozivi"));
    f.inHours = new QCheckBox(QStringLiteral("U &Radno Vreme"), f.hoursFrame);
    f.inHours->setObjectName(QStringLiteral("Check1"));
    f.outHours = new QCheckBox(QStringLiteral("Van Radnog vr&emena"), f.hoursFrame);
    f.outHours->setObjectName(QStringLiteral("Check2"));
    auto *hours = new QVBoxLayout(f.hoursFrame);
    for (QCheckBox *box : {f.inHours, f.outHours}) {
        box->setChecked(true);
        hours->addWidget(box);
        // The hours boxes refresh on every toggle, whether or not CheckOdziv is checked.
        connect(box, &QCheckBox::toggled, this, [refresh] { refresh(); });
    }
    m_filters->addWidget(f.hoursFrame, 0, frameColumn, row + 3, 1);

    QCheckBox *autoRefresh = f.autoRefresh;
    // Typing refreshes only while CheckOdziv is checked.
    const auto typed = [autoRefresh, refresh] {
        if (autoRefresh->isChecked())
            refresh();
    };
    connect(f.dialled, &QLineEdit::textChanged, this, typed);
    connect(f.except, &QLineEdit::textChanged, this, typed);
    // Checking the box refreshes at once, so the list catches up with text typed while it was off;
    // unchecking does nothing.
    connect(f.autoRefresh, &QCheckBox::toggled, this, [refresh](bool on) {
        if (on)
            refresh();
    });
    return f;
}

void ReportWindow::setModel(QAbstractItemModel *model, const QList<int> &twips)
{
    m_grid->setModel(model);
    m_twips = twips;
    for (int c = 0; c < twips.size(); ++c)
        m_grid->setColumnHidden(c, twips[c] == 0);
    FitColumns();
}

QPushButton *ReportWindow::addPrintButton(const char *name, const QString &text, const QString &toolTip)
{
    auto *button = new QPushButton(text, m_buttons);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(toolTip);
    // After the stretch, before the buttons added so far.
    static_cast<QHBoxLayout *>(m_buttons->layout())->insertWidget(1, button);
    return button;
}

void ReportWindow::applyLook(bool earlierData)
{
    applyReportLook(*this, m_caption, earlierData);
}

void ReportWindow::setCountText(const QString &count, const QString &total)
{
    m_count->setText(count);
    m_total->setText(total);
}

void ReportWindow::setCountCaption(const QString &caption)
{
    m_countCaption->setText(caption);
}

void ReportWindow::hideTotal()
{
    m_totalCaption->hide();
    m_total->hide();
}

bool ReportWindow::runLong(db::Connection &conn, const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    QPointer<QProgressDialog> box;
    bool cancelled = false;
    qint64 pumped = 0;
    // Returning false from the handler asks the connection to stop the statement.
    conn.setProgressHandler([&] {
        // The engine asks often; the events are served every few tens of
        // milliseconds, which keeps the window answering at little cost.
        const qint64 now = clock.elapsed();
        // Calls closer than kPumpMs to the last pump return at once without work.
        if (now - pumped < kPumpMs)
            return true;
        pumped = now;
        // The box is made at most once, and only after kQuietMs; QPointer turns null if the box is
        // deleted elsewhere.
        if (!box && now > kQuietMs) {
            box =
                new QProgressDialog(QStringLiteral("Izveštaj se priprema..."), QStringLiteral("&Prekini"), 0, 0, this);
            box->setObjectName(QStringLiteral("ReportProgress"));
            box->setWindowModality(Qt::WindowModal);
            // Minimum duration 0 makes the box appear at once instead of after QProgressDialog's
            // own delay.
            box->setMinimumDuration(0);
            box->show();
        }
        // Until the box shows, the user's input waits: a refresh must not
        // start inside this one.  The box keeps it from the window after.
        QCoreApplication::processEvents(box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (box && box->wasCanceled())
            cancelled = true;
        // Once cancelled, every later call keeps returning false.
        return !cancelled;
    });
    // The handler refers to this frame: it goes whatever way the work ends.
    struct HandlerOff
    {
        db::Connection &conn;
        QPointer<QProgressDialog> &box;
        ~HandlerOff()
        {
            conn.setProgressHandler({});
            delete box;
        }
    } off{conn, box};
    const WaitCursor hourglass;
    work();
    // False means the user cancelled, even if work itself returned normally.
    return !cancelled;
}

void ReportWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitColumns();
}

bool ReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QWidget::eventFilter(watched, event);
}

void ReportWindow::FitColumns()
{
    int sum = 0;
    for (int w : m_twips)
        sum += w;
    // With no widths, or all of them zero, the columns are left as they are and no division by
    // zero occurs.
    if (sum <= 0)
        return;
    const int width = m_grid->viewport()->width();
    for (int c = 0; c < m_twips.size(); ++c) {
        if (m_twips[c] > 0)
            m_grid->setColumnWidth(c, int(std::lround(0.97 * m_twips[c] * width / sum)));
    }
}

} // namespace velmora
