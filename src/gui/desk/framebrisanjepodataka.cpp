/*
 * Builds the call-deletion panel and drives it. open() puts CallDeletion's default date for the
 * given day into the date field. Every change of that text runs refreshCounts, which colours an
 * invalid date and asks CallDeletion for the per-kind counts of a valid one; the step buttons
 * rewrite the text and so pass through refreshCounts too. deleteCalls checks the date again,
 * refuses one CallDeletion calls too recent, and in hotel mode asks before uncharged outgoing
 * calls go. It then deletes the ticked kinds and emits deleted. Every question and message goes
 * through m_ask and m_tell, which setQuestionAsker and setMessenger can replace.
 */
#include "gui/desk/framebrisanjepodataka.h"

#include "core/db/database.h"
#include "core/desk/datamaintenance.h"
#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/waitcursor.h"
#include "gui/reports/periodframe.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

namespace velmora {

namespace {

// Creates a push button owned by parent and gives it an object name, so findChild can locate it by
// that name.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QCheckBox *check(const QString &name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

// Count labels show plain text, so whatever countText returns is never read as rich-text markup.
QLabel *label(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// Lays out the title, the date row with its four step buttons, the three kind check boxes each
// beside its count label, and the Ok and Cancel buttons. The frame starts hidden until open()
// shows it.
FrameBrisanjePodataka::FrameBrisanjePodataka(db::Connection &conn, QWidget *parent) : QFrame(parent), m_conn(conn)
{
    setObjectName(QStringLiteral("FrameBrisanjePodataka"));
    setFrameShape(QFrame::StyledPanel);
    m_ask = [this](const QString &question) {
        return askProgramQuestion(this, question, false, QMessageBox::Critical);
    };
    m_tell = [](const QString &message) { ShowMessage(message, programName()); };

    auto *title = new QLabel(QStringLiteral("Brisanje podataka"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *caption = new QLabel(QStringLiteral("&Brisi pozive do"), this);
    caption->setObjectName(QStringLiteral("LblBrisiPozive"));
    m_caption = caption;
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("MaskEdBox1"));
    m_date->setInputMask(QStringLiteral("99.99.9999"));
    // The untouched palette is kept so that refreshCounts can restore the normal look once an
    // invalid date becomes valid again.
    m_normalDate = m_date->palette();
    caption->setBuddy(m_date);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(caption);
    auto *previousMonth = button(QStringLiteral("cmdPreviousMonth2"), QStringLiteral("<<"), this);
    auto *previousDay = button(QStringLiteral("CmdPreviousDate2"), QStringLiteral("<"), this);
    auto *nextDay = button(QStringLiteral("CmdNextDate2"), QStringLiteral(">"), this);
    auto *nextMonth = button(QStringLiteral("CmdNextMonth2"), QStringLiteral(">>"), this);
    dateRow->addWidget(previousMonth);
    dateRow->addWidget(previousDay);
    dateRow->addWidget(m_date);
    dateRow->addWidget(nextDay);
    dateRow->addWidget(nextMonth);
    dateRow->addStretch();

    m_outgoing = check(QStringLiteral("CheckOdlazni"), QStringLiteral("&Odlazni Pozivi"), this);
    // Outgoing calls start ticked. Incoming and internal calls start unticked, and refreshCounts
    // may also disable them.
    m_outgoing->setChecked(true);
    m_incoming = check(QStringLiteral("CheckDolazni"), QStringLiteral("&Dolazni Pozivi"), this);
    m_internal = check(QStringLiteral("CheckInterni"), QStringLiteral("&Interni Pozivi"), this);
    m_countOutgoing = label(QStringLiteral("Label1"), this);
    m_countIncoming = label(QStringLiteral("Label3"), this);
    m_countInternal = label(QStringLiteral("Label4"), this);
    auto *kinds = new QGridLayout;
    kinds->addWidget(m_outgoing, 0, 0);
    kinds->addWidget(m_countOutgoing, 0, 1);
    kinds->addWidget(m_incoming, 1, 0);
    kinds->addWidget(m_countIncoming, 1, 1);
    kinds->addWidget(m_internal, 2, 0);
    kinds->addWidget(m_countInternal, 2, 1);
    kinds->setColumnStretch(1, 1);

    auto *ok = button(QStringLiteral("CmdOkBrisanje"), QStringLiteral("O&k"), this);
    auto *cancel = button(QStringLiteral("CmdCancelBrisanje"), QStringLiteral("Odu&stani"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(dateRow);
    layout->addLayout(kinds);
    layout->addLayout(buttons);

    // The month buttons pass a flat 30 days to step, not a calendar month, and the single arrows
    // pass 1.
    connect(previousMonth, &QPushButton::clicked, this, [this] { step(-30); });
    connect(previousDay, &QPushButton::clicked, this, [this] { step(-1); });
    connect(nextDay, &QPushButton::clicked, this, [this] { step(1); });
    connect(nextMonth, &QPushButton::clicked, this, [this] { step(30); });
    // Every text change, whether typed or set by open() or step(), recounts, so the counts follow
    // the date on screen.
    connect(m_date, &QLineEdit::textChanged, this, &FrameBrisanjePodataka::refreshCounts);
    connect(ok, &QPushButton::clicked, this, &FrameBrisanjePodataka::deleteCalls);
    // Cancel only hides the frame. The next open() sets the date again.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

// Stores the day for deleteCalls' too-recent check. refreshCounts is also called directly, so the
// counts and enabled kinds are brought up to date even if setText leaves the text as it was.
void FrameBrisanjePodataka::open(const QDate &today)
{
    m_today = today;
    show();
    m_date->setText(CallDeletion::defaultDate(today).toString(QStringLiteral("dd.MM.yyyy")));
    refreshCounts();
    m_date->selectAll();
    m_date->setFocus();
}

void FrameBrisanjePodataka::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Reads the date back from the field and writes the shifted one as text, which reaches
// refreshCounts through textChanged.
void FrameBrisanjePodataka::step(int days)
{
    const QDateTime date = DateFromText(m_date->text());
    m_date->setText(ShiftDate(date, 0, qint16(days)));
}

void FrameBrisanjePodataka::refreshCounts()
{
    // The counts belong to the date beside them: while the field holds no
    // date there are none, and the field shows it is wrong.
    for (QLabel *count : {m_countOutgoing, m_countIncoming, m_countInternal})
        count->clear();
    // Each pass starts from the saved palette and only an invalid date gets the invalid base
    // colour, so a corrected date loses the colouring.
    const bool valid = IsValidTextDate(m_date->text());
    QPalette look = m_normalDate;
    if (!valid)
        look.setColor(QPalette::Base, PeriodFrame::invalidColour());
    m_date->setPalette(look);
    if (valid) {
        try {
            const DeletionCounts counts = CallDeletion(m_conn).counts(DateFromText(m_date->text()).date());
            m_countOutgoing->setText(CallDeletion::countText(counts.outgoing));
            m_countIncoming->setText(CallDeletion::countText(counts.incoming));
            m_countInternal->setText(CallDeletion::countText(counts.internal));
        } catch (const db::DbError &e) {
            ReportErrorLabel(QStringLiteral("Subroutine MaskEdBox1_Change"), e.code(), e.message());
        }
    }
    // Incoming and internal calls can be ticked only while their startup settings are on. A
    // disabled box is also unticked, and deleteCalls checks isEnabled as well.
    m_internal->setEnabled(keys::startup::InternalCalls.on());
    m_incoming->setEnabled(keys::startup::IncomingCalls.on());
    if (!m_internal->isEnabled())
        m_internal->setChecked(false);
    if (!m_incoming->isEnabled())
        m_incoming->setChecked(false);
}

void FrameBrisanjePodataka::deleteCalls()
{
    if (!IsValidTextDate(m_date->text())) {
        // The message names the field by its caption without the mnemonic: "&Brisi pozive do"
        // becomes "Brisi pozive do".
        m_tell(PeriodFrame::invalidDateMessage(m_caption->text().remove(u'&'), m_date->text()));
        m_date->setFocus();
        m_date->selectAll();
        return;
    }
    const QDate date = DateFromText(m_date->text()).date();
    // The day set by open() takes precedence; before any open() m_today is invalid and the clock's
    // date is used.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    // The cursor lives in an optional so it can be dropped before each message or question, taken
    // again afterwards, and released on every return.
    std::optional<WaitCursor> wait(std::in_place);
    // A date that is too recent ends the action: the message is shown and the frame hides with
    // nothing deleted.
    if (CallDeletion::tooRecent(date, today)) {
        wait.reset();
        m_tell(CallDeletion::tooRecentMessage());
        hide();
        return;
    }
    CallDeletion deletion(m_conn);
    try {
        // The check for uncharged calls runs only in hotel mode with outgoing calls ticked. An
        // empty result skips the question, and answering no hides the frame without deleting
        // anything.
        if (keys::startup::Hotel.on() && m_outgoing->isChecked()) {
            if (const auto sum = deletion.unchargedBefore(date)) {
                wait.reset();
                if (!m_ask(CallDeletion::unchargedQuestion(*sum))) {
                    hide();
                    return;
                }
                // The wait cursor comes back for the deletion itself.
                wait.emplace();
            }
        }
        // Outgoing calls follow their tick alone, while incoming and internal calls also need
        // their box enabled.
        deletion.deleteBefore(date, DeletionChoice{m_outgoing->isChecked(),
                                                   m_incoming->isEnabled() && m_incoming->isChecked(),
                                                   m_internal->isEnabled() && m_internal->isChecked()});
    } catch (const db::DbError &e) {
        wait.reset();
        // The routine and the number go to the log; the user reads what failed.
        UpisiGresku(objectName() + QStringLiteral(" Subroutine CmdOk_Delete"), QString::number(e.code()) + e.message());
        // The interface text, or the built-in one, is followed by the database message. The frame
        // stays open, so the user can try again.
        m_tell(interfaceText(QStringLiteral("Main"), QStringLiteral("MsgBrisanjeNijeUspelo"),
                             QStringLiteral("Pozivi nisu obrisani: ")) +
               e.message());
        return;
    }
    // Only a deletion that throws nothing hides the frame and emits deleted.
    hide();
    emit deleted();
}

} // namespace velmora
