/*
 * Shows up to five cabins from Cabins as rows of a grid; rows for cabins at or beyond
 * Cabins::count() are hidden. Cabins::rowChanged redraws one row and Cabins::loaded redraws them
 * all. A reset button charges and clears its cabin; a double click on an open amount asks for a
 * room through m_askRoom and moves the calls there. The shift-close button runs whatever callback
 * was set.
 */
#include "gui/desk/cabinrows.h"

#include "core/desk/cabins.h"
#include "core/foundation/errors.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace velmora {

namespace {

// Light yellow marks cabins that have open calls or a positive open amount.
const QColor LightYellow(255, 255, 192);

// Texts come from the "Main" section of the interface texts, falling back to the built-in text.
QString mainText(const char *key, const char *builtIn)
{
    return interfaceText(QStringLiteral("Main"), QString::fromLatin1(key), QString::fromUtf8(builtIn));
}

QLabel *amountLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    makePlain(label);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(80);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAutoFillBackground(true);
    return label;
}

QLabel *heading(const char *name, const char *key, const char *builtIn, QWidget *parent)
{
    auto *label = new QLabel(mainText(key, builtIn), parent);
    label->setObjectName(QString::fromLatin1(name));
    makePlain(label);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void paint(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

CabinRows::CabinRows(Cabins &cabins, QWidget *parent) : QWidget(parent), m_cabins(cabins)
{
    setObjectName(QStringLiteral("CabinRows"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Column 2, which holds the calls combo, takes the spare width.
    grid->setColumnStretch(2, 1);

    QLabel *svega = heading("LblSvega", "lblSvega", "Svega", this);
    QLabel *total = heading("LblTotal", "lblTotal", "Total", this);
    QLabel *tekuca = heading("LblTekucaSmena", "lblTekucaSmena", "Tekuca smena", this);
    // The headings sit on grid row 0 over the open, total and shift columns, so cabin i lands on
    // grid row i+1.
    grid->addWidget(svega, 0, 3);
    grid->addWidget(total, 0, 5);
    grid->addWidget(tekuca, 0, 6);

    const QString kabina = mainText("lblKabina", "Kabina");
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Row &r = m_rows[size_t(i)];
        const QString index = QString::number(i);
        // Shown names count from 1 while object names count from 0: cabin index 0 shows "Kabina 1"
        // and is named LblKabina_0.
        r.name = new QLabel(kabina + u' ' + QString::number(i + 1), this);
        r.name->setObjectName(QStringLiteral("LblKabina_") + index);
        makePlain(r.name);
        r.number = new QLabel(QString::number(i + 1), this);
        r.number->setObjectName(QStringLiteral("Label5_") + index);
        r.calls = new QComboBox(this);
        r.calls->setObjectName(QStringLiteral("CmbLog_") + index);
        r.calls->setFont(columnFont(r.calls->font()));
        r.calls->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        r.calls->setMinimumContentsLength(20);
        r.open = amountLabel(QStringLiteral("LblCena_") + index, this);
        // The filter catches double clicks on the open amount; eventFilter maps them to transfer.
        r.open->installEventFilter(this);
        r.reset = new QToolButton(this);
        r.reset->setObjectName(QStringLiteral("CmdReset_") + index);
        r.reset->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
        r.reset->setAccessibleName(QStringLiteral("Naplata"));
        r.total = amountLabel(QStringLiteral("Label7_") + index, this);
        r.shift = amountLabel(QStringLiteral("Label2_") + index, this);
        const int line = i + 1;
        grid->addWidget(r.name, line, 0);
        grid->addWidget(r.number, line, 1);
        grid->addWidget(r.calls, line, 2);
        grid->addWidget(r.open, line, 3);
        grid->addWidget(r.reset, line, 4);
        grid->addWidget(r.total, line, 5);
        grid->addWidget(r.shift, line, 6);
        // i is captured by value, so each button charges and clears its own cabin.
        connect(r.reset, &QToolButton::clicked, this, [this, i] { m_cabins.chargeAndClear(i); });
    }

    m_closeShiftButton = new QPushButton(mainText("cmdresetsmena", "Zaključi Smenu"), this);
    m_closeShiftButton->setObjectName(QStringLiteral("CmdResetSmena"));
    m_closeShiftButton->setToolTip(QStringLiteral("Zaključivanje Smene"));
    m_closeShiftButton->setAutoDefault(false);
    connect(m_closeShiftButton, &QPushButton::clicked, this, [this] {
        // Without a callback set, the click does nothing.
        if (m_closeShift)
            m_closeShift();
    });
    // With five rows, the button spans columns 5 and 6 on grid row 6, and grid row 7 stretches to
    // keep the rows at the top.
    grid->addWidget(m_closeShiftButton, int(m_rows.size()) + 1, 5, 1, 2);
    grid->setRowStretch(int(m_rows.size()) + 2, 1);
    m_common = {svega, total, tekuca, m_closeShiftButton};

    // The default asker is an input box; setRoomAsker can replace it.
    m_askRoom = [this](const QString &question) { return QInputDialog::getText(this, messageCaption(), question); };
    connect(&m_cabins, &Cabins::rowChanged, this, &CabinRows::showRow);
    connect(&m_cabins, &Cabins::loaded, this, &CabinRows::refresh);
    refresh();
}

void CabinRows::refresh()
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        showRow(i);
    // The headings and the shift button are shown only while at least one cabin exists.
    for (QWidget *w : m_common)
        w->setVisible(m_cabins.count() > 0);
}

void CabinRows::showRow(int cabin)
{
    // Indexes outside the five rows are ignored, for example a rowChanged for a sixth cabin.
    if (cabin < 0 || cabin >= int(m_rows.size()))
        return;
    Row &r = m_rows[size_t(cabin)];
    const bool exists = cabin < m_cabins.count();
    for (QWidget *w : std::initializer_list<QWidget *>{r.name, r.number, r.calls, r.open, r.reset, r.total, r.shift})
        w->setVisible(exists);
    if (!exists)
        return;
    const CabinRow &row = m_cabins.row(cabin);
    // The combo is refilled from row.calls on every redraw, and shownCall chooses the item to
    // display.
    r.calls->clear();
    r.calls->addItems(row.calls);
    r.calls->setCurrentIndex(row.shownCall);
    // Both Base and Button are painted so the combo looks yellow whichever role the style draws;
    // an empty list goes back to the widget palette's colours.
    paint(r.calls, QPalette::Base, row.calls.isEmpty() ? palette().color(QPalette::Base) : LightYellow);
    paint(r.calls, QPalette::Button, row.calls.isEmpty() ? palette().color(QPalette::Button) : LightYellow);
    r.open->setText(row.open.toString());
    // The amount turns yellow only when it is above zero; otherwise it takes the Button colour.
    paint(r.open, QPalette::Window, row.open > Money() ? LightYellow : palette().color(QPalette::Button));
    r.total->setText(row.total.toString());
    r.shift->setText(row.shift.toString());
    const QString tip = plainToolTip(m_cabins.toolTip(cabin));
    for (QWidget *w : std::initializer_list<QWidget *>{r.calls, r.open, r.total, r.shift})
        w->setToolTip(tip);
}

void CabinRows::transfer(int cabin)
{
    // Only an existing cabin with a positive open amount is asked about; otherwise nothing
    // happens.
    if (cabin < 0 || cabin >= m_cabins.count() || m_cabins.row(cabin).open <= Money())
        return;
    const QString room = m_askRoom(m_cabins.transferQuestion(cabin));
    // A blank answer, or spaces only, cancels. The room goes to transferToRoom as typed, and the
    // message shows it trimmed.
    if (room.trimmed().isEmpty())
        return;
    const Cabins::Transfer done = m_cabins.transferToRoom(cabin, room);
    if (done.done)
        ShowMessage(Cabins::transferMessage(room.trimmed(), done.calls), messageCaption());
}

bool CabinRows::eventFilter(QObject *watched, QEvent *event)
{
    // Only double clicks on an open-amount label are consumed; every other event passes on.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < int(m_rows.size()); ++i) {
            if (watched == m_rows[size_t(i)].open) {
                transfer(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
