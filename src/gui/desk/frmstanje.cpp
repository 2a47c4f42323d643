/*
 * Shows one room's account in a dialog that works on the caller's connection, which it holds by
 * reference. The constructor builds the widgets and calls refresh, which fills only the room combo
 * box. A room's statement appears once ok runs, from "Ok", from a pick in the list, or from
 * showRoom. ok loads the room's unpaid total, its calls into m_statement and its earlier payments
 * into m_payments. It also records the room in m_room, which every later print and move uses.
 * Clicks on statement rows build the partial bill in m_partial. printStatement, printPartialBill
 * and reprintBill mark or pay calls through RoomStatement or payAndPrintBill, then give the work
 * to m_engine. beginMove and move hand the listed calls to another room. Questions go through
 * m_ask when a test has set it.
 */
#include "gui/desk/frmstanje.h"

#include "core/db/database.h"
#include "core/desk/roomstatement.h"
#include "core/desk/statementmodel.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/readonlygrid.h"
#include "gui/foundation/reportlook.h"
#include "gui/foundation/waitcursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString Window = QStringLiteral("FrmStanje");

// With autoDefault off, a button never becomes the dialog's default, so Enter in a combo box is
// not taken by a button.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QTableView *makeGrid(const char *name, StatementModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    setupReadOnlyGrid(grid, {.oneLine = true});
    // One line per call: the columns are as wide as their texts, the
    // dialled number takes what is left.
    QHeaderView *header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The hidden Id column still feeds StatementModel::ids, which marking, paying and moving use.
    grid->setColumnHidden(StatementModel::Id, true);
    header->setSectionResizeMode(StatementModel::Dialled, QHeaderView::Stretch);
    return grid;
}

// Right-aligned because these labels show amounts.
QLabel *plainLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    makePlain(label);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

FrmStanje::FrmStanje(db::Connection &conn, BillFrameOptions options, QWidget *parent)
    : QDialog(parent), m_conn(conn), m_options(std::move(options)), m_engine(this)
{
    setObjectName(Window);
    m_statement = new StatementModel(StatementModel::Kind::Statement, this);
    m_partial = new StatementModel(StatementModel::Kind::PartialBill, this);

    auto *roomCaption = new QLabel(QStringLiteral("Odaberi &broj sobe"), this);
    m_rooms = new QComboBox(this);
    m_rooms->setObjectName(QStringLiteral("Combo1"));
    // With NoInsert, a typed room is not added to the list, but ok reads currentText, so a room
    // with no unpaid calls can still be shown with its earlier bills.
    m_rooms->setEditable(true);
    m_rooms->setInsertPolicy(QComboBox::NoInsert);
    m_rooms->setMinimumContentsLength(8);
    roomCaption->setBuddy(m_rooms);
    auto *okButton = button("CmdOk", QStringLiteral("&Ok"), this);
    m_total = plainLabel("Label1", this);
    auto *top = new QHBoxLayout;
    top->addWidget(roomCaption);
    top->addWidget(m_rooms);
    top->addWidget(okButton);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Ukupno:"), this));
    top->addWidget(m_total);

    m_grid = makeGrid("GridStanje", m_statement, this);

    auto *see = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString(), this);
    see->setObjectName(QStringLiteral("CmdSee"));
    see->setToolTip(QStringLiteral("Pregled stanja na racunu"));
    see->setAutoDefault(false);
    auto *printButton = button("CmdStampa", QStringLiteral("&Stampanje Stanja"), this);
    m_moveButton = button("CmdPrebaci", QStringLiteral("&Prebaci racun na sobu"), this);
    m_moveTarget = new QComboBox(this);
    m_moveTarget->setObjectName(QStringLiteral("CmbSobaPrebaci"));
    m_moveTarget->setEditable(true);
    m_moveTarget->setMinimumContentsLength(8);
    m_write = button("CmdUpisi", QStringLiteral("&Upisi"), this);
    auto *cancel = button("CmdCancel", QStringLiteral("&Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(see);
    buttons->addWidget(printButton);
    buttons->addStretch(1);
    buttons->addWidget(m_moveButton);
    buttons->addWidget(m_moveTarget);
    buttons->addWidget(m_write);
    buttons->addWidget(cancel);

    // The room's earlier bills, to be printed again.
    auto *paidCaption = new QLabel(QStringLiteral("Ranije &naplaćeni računi:"), this);
    m_paymentList = new QComboBox(this);
    m_paymentList->setObjectName(QStringLiteral("CmbNaplate"));
    m_paymentList->setMinimumContentsLength(32);
    m_paymentList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    paidCaption->setBuddy(m_paymentList);
    m_reprint = button("CmdPonovo", QStringLiteral("Ponovo štampaj &račun"), this);
    auto *earlier = new QHBoxLayout;
    earlier->addWidget(paidCaption);
    earlier->addWidget(m_paymentList);
    earlier->addWidget(m_reprint);
    earlier->addStretch(1);

    // The partial bill: shown at the first click on a statement row.
    m_partialArea = new QWidget(this);
    m_partialArea->setObjectName(QStringLiteral("FrameRacun"));
    auto *partialCaption = new QLabel(QStringLiteral("Racun"), m_partialArea);
    QFont bold = partialCaption->font();
    bold.setBold(true);
    partialCaption->setFont(bold);
    m_partialGrid = makeGrid("GridRacun", m_partial, m_partialArea);
    m_partialTotal = plainLabel("LblZaNaplatu", m_partialArea);
    auto *printPartial = button("CmdDelimicni", QStringLiteral("Stampanje &delimičnog Racuna"), m_partialArea);
    auto *partialFoot = new QHBoxLayout;
    partialFoot->addWidget(printPartial);
    partialFoot->addStretch(1);
    partialFoot->addWidget(new QLabel(QStringLiteral("Za naplatu:"), m_partialArea));
    partialFoot->addWidget(m_partialTotal);
    auto *partialLayout = new QVBoxLayout(m_partialArea);
    partialLayout->setContentsMargins(0, 0, 0, 0);
    partialLayout->addWidget(partialCaption);
    partialLayout->addWidget(m_partialGrid, 1);
    partialLayout->addLayout(partialFoot);
    m_partialArea->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 2);
    layout->addLayout(buttons);
    layout->addLayout(earlier);
    layout->addWidget(m_partialArea, 1);

    connect(okButton, &QPushButton::clicked, this, &FrmStanje::ok);
    // Picking a room from the list runs ok just as the button does.
    connect(m_rooms, &QComboBox::activated, this, &FrmStanje::ok);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) { toggleCall(index.row()); });
    connect(see, &QPushButton::clicked, this, [this] { printStatement(reports::ReportDestination::Preview); });
    connect(printButton, &QPushButton::clicked, this, [this] { printStatement(reports::ReportDestination::Printer); });
    connect(printPartial, &QPushButton::clicked, this, &FrmStanje::printPartialBill);
    connect(m_moveButton, &QPushButton::clicked, this, &FrmStanje::beginMove);
    // Upisi moves to whatever text the target box holds, typed or chosen.
    connect(m_write, &QPushButton::clicked, this, [this] { move(m_moveTarget->currentText()); });
    connect(m_reprint, &QPushButton::clicked, this, [this] { reprintBill(m_paymentList->currentIndex()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    applyReportLook(*this, interfaceText(QStringLiteral("FormCaptions"), Window, QStringLiteral("Stanja na racunu")),
                    false);
    resize(sizeHint().expandedTo(QSize(760, 420)));
    reports::installDefaultTemplates(m_options.templateFolder, m_options.applicationFolder);
    // Fills only the room list; the statement grid stays empty until ok or showRoom runs.
    refresh();
}

FrmStanje::~FrmStanje() = default;

// For example, with options set to PDF, a request for the printer goes to PDF with
// m_options.pdfFile.
reports::ReportDestination FrmStanje::destinationFor(reports::ReportDestination wanted) const
{
    // A PDF file in the options takes every print (scripting and tests).
    return m_options.destination == reports::ReportDestination::Pdf ? reports::ReportDestination::Pdf : wanted;
}

bool FrmStanje::ask(const QString &question)
{
    // A test's asker takes precedence over the message box.
    return m_ask ? m_ask(question) : askPlainQuestion(this, messageCaption(), question);
}

bool FrmStanje::askBeforeCharge(const QString &question)
{
    // Differs from ask only in the extra true passed to askPlainQuestion; a test's asker answers
    // both in the same way.
    return m_ask ? m_ask(question) : askPlainQuestion(this, messageCaption(), question, true);
}

void FrmStanje::showRoom(const QString &room)
{
    // Refreshing first lets the room be found among the current rooms with unpaid calls. An empty
    // room leaves whatever refresh chose, usually the first room.
    refresh();
    const QString wanted = room.trimmed();
    if (!wanted.isEmpty()) {
        const int at = m_rooms->findText(wanted);
        if (at >= 0)
            m_rooms->setCurrentIndex(at);
        else
            m_rooms->setEditText(wanted);
    }
    ok();
}

void FrmStanje::refresh()
{
    // Read before the list is cleared, so the room on screen survives the rebuild.
    const QString current = m_rooms->currentText();
    QStringList rooms;
    try {
        rooms = RoomStatement(m_conn).roomsWithUnpaidCalls();
    } catch (const std::exception &e) {
        // On a read failure the list is rebuilt empty.
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 Subroutine CmdOk ")), e);
    }
    // No signal of the combo box reaches listeners while it is cleared and filled.
    const QSignalBlocker block(m_rooms);
    m_rooms->clear();
    m_rooms->addItems(rooms);
    // Falls back to the room last shown by ok when nothing is typed.
    const QString wanted = current.isEmpty() ? m_room : current;
    const int at = m_rooms->findText(wanted);
    if (at < 0 && !wanted.isEmpty()) {
        // A room paid in full stays chosen: its earlier bills are still
        // listed.
        m_rooms->setCurrentIndex(-1);
        m_rooms->setEditText(wanted);
        return;
    }
    // For example, with no wanted room and rooms "101" and "102", index 0 is chosen; with no
    // rooms, it is -1.
    m_rooms->setCurrentIndex(at >= 0 ? at : (rooms.isEmpty() ? -1 : 0));
}

void FrmStanje::ok()
{
    const QString room = m_rooms->currentText().trimmed();
    // An empty choice clears the statement, the total, the payments and the move button; m_room is
    // left unchanged.
    if (room.isEmpty()) {
        m_statement->setCalls({});
        m_total->clear();
        m_moveButton->setEnabled(false);
        m_payments.clear();
        showPayments();
        return;
    }
    m_room = room;
    emit roomChosen(room);
    QList<StatementCall> calls;
    Money total;
    m_payments.clear();
    // The three reads run in order, so a failure keeps what was read before it, e.g. a total shown
    // with an empty call list.
    try {
        RoomStatement statement(m_conn);
        total = statement.unpaidTotal(room);
        calls = statement.unpaidCalls(room);
        m_payments = statement.payments(room);
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 Subroutine CmdOk ")), e);
    }
    m_total->setText(total.toString());
    m_statement->setCalls(calls);
    showPayments();
    // Each ok ends an unfinished move: the target box and Upisi hide again, and moving is possible
    // only when there are calls.
    m_moveTarget->hide();
    m_write->hide();
    m_moveButton->show();
    m_moveButton->setEnabled(!calls.isEmpty());
}

void FrmStanje::showPayments()
{
    // Entries follow m_payments in order, so the combo index that reprintBill receives is an index
    // into m_payments.
    m_paymentList->clear();
    for (const RoomPayment &payment : std::as_const(m_payments))
        m_paymentList->addItem(paymentEntryText(payment));
    m_paymentList->setEnabled(!m_payments.isEmpty());
    m_reprint->setEnabled(!m_payments.isEmpty());
}

void FrmStanje::toggleCall(int row)
{
    if (row < 0 || row >= m_statement->calls().size())
        return;
    // Once shown, the area stays visible until clearPartial.
    m_partialArea->show();
    m_partial->toggle(m_statement->calls().at(row));
    // The total is recalculated from m_partial after every click.
    m_partialTotal->setText(m_partial->total().toString());
}

void FrmStanje::clearPartial()
{
    m_partial->setCalls({});
    m_partialTotal->clear();
    m_partialArea->hide();
}

QString FrmStanje::printStatement(reports::ReportDestination destination)
{
    // Works on m_room, the room last loaded by ok, not on the combo's text.
    if (m_room.isEmpty())
        return QString();
    WaitCursor wait;
    try {
        // Only a database error stops the print; it is both logged and reported, and its message
        // is returned.
        RoomStatement(m_conn).markForStatement(m_statement->ids());
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral(" Function PripremiStampu "), e.code(), e.message());
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 Subroutine CmdSee ")), e);
        return e.message();
    }
    reports::ReportData data(m_conn);
    // The title is the room number, and the template is always racun1.rpt.
    return m_engine.start(reports::templatePath(m_options.templateFolder, QStringLiteral("racun1.rpt")), m_room, data,
                          destinationFor(destination), m_options.pdfFile);
}

QString FrmStanje::printPartialBill()
{
    const QList<qint64> ids = m_partial->ids();
    if (ids.isEmpty() || m_room.isEmpty())
        return QString();
    // Declining returns an empty string, the same result as success.
    if (!askBeforeCharge(billQuestion(m_room, m_partial->total())))
        return QString();
    WaitCursor wait;
    BillFrameOptions options = m_options;
    // Each partial bill goes to preview unless the options force PDF.
    options.destination = destinationFor(reports::ReportDestination::Preview);
    // The preview's bill is charged when it is printed: the partial bill
    // is cleared then.  A bill that did not go out leaves it as it was
    // chosen.
    const QString error = payAndPrintBill(
        m_conn, options, m_engine, this, m_room, QStringLiteral(" Subroutine CmdDelimicni "),
        [room = m_room, ids](RoomBills &bills, const QDateTime &paidAt, const RoomBills::Render &render) {
            // The room and the ids are captured by value, so they stay fixed while the bill is
            // paid and printed.
            return bills.payCalls(room, ids, paidAt, render);
        },
        [this] {
            clearPartial();
            refresh();
            ok();
            emit callsChanged();
        });
    // An error still reloads the rooms and the statement and signals callsChanged, while the
    // partial bill keeps its rows.
    if (!error.isEmpty()) {
        refresh();
        ok();
        emit callsChanged();
    }
    return error;
}

QString FrmStanje::reprintBill(int payment)
{
    if (payment < 0 || payment >= m_payments.size() || m_room.isEmpty())
        return QString();
    // Copied before ok can replace m_payments.
    const RoomPayment chosen = m_payments.at(payment);
    WaitCursor wait;
    QString error;
    std::unique_ptr<QTextDocument> bill;
    try {
        // Filled while the payment's calls are the marked rows, so the copy
        // holds exactly them whatever another desk prints meanwhile.
        RoomStatement(m_conn).markPayment(m_room, chosen.paidAt, [&] {
            reports::ReportData data(m_conn);
            bill = reports::buildReportDocument(reports::templatePath(m_options.templateFolder, m_options.billTemplate),
                                                m_room, data, &error);
        });
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral(" Function PripremiStampu "), e.code(), e.message());
        ShowMessage(e.message(), messageCaption());
        return e.message();
    }
    if (!bill) {
        // A failed template build goes through the engine's failure path, which returns the error
        // text.
        if (!error.isEmpty())
            return m_engine.fail(error);
        ok(); // the payment is gone (its calls were deleted)
        return QString();
    }
    // The reprint goes to preview unless the options force PDF.
    return m_engine.deliver(std::move(bill), m_room, destinationFor(reports::ReportDestination::Preview),
                            m_options.pdfFile);
}

void FrmStanje::beginMove()
{
    if (m_statement->calls().isEmpty())
        return;
    QStringList rooms;
    try {
        // Offers every room, not only rooms with unpaid calls. A read failure is reported and
        // leaves the move controls as they were.
        rooms = RoomStatement(m_conn).rooms();
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 Sub CmdUpdate ")), e);
        return;
    }
    m_moveTarget->clear();
    m_moveTarget->addItems(rooms);
    // Nothing is preselected, so Upisi with an empty box moves nothing.
    m_moveTarget->setCurrentIndex(-1);
    m_moveTarget->clearEditText();
    m_moveButton->hide();
    m_moveTarget->show();
    m_write->show();
    m_moveTarget->setFocus();
}

void FrmStanje::move(const QString &typed)
{
    const QString target = typed.trimmed();
    try {
        // An empty target, or the room itself, moves nothing; ok below still runs and restores the
        // move button.
        if (!target.isEmpty() && target != m_room) {
            RoomStatement statement(m_conn);
            const QString roomText = MessageOr(70, QStringLiteral("Soba broj ")) + target;
            bool yes = true;
            // An unknown room prompts the fictitious-room question. A known room that owes money
            // prompts the add question, e.g. owing 12.50. A known room owing nothing is moved to
            // without a question.
            if (!statement.rooms().contains(target)) {
                yes = ask(roomText + MessageOr(74, QStringLiteral(" Ne postoji ")) + QStringLiteral("\r\n") +
                          MessageOr(75, QStringLiteral("Da li zelite prebacivanje racuna na fiktivnu Sobu  br ")) +
                          target);
            } else if (const Money owed = statement.unpaidTotal(target); owed != Money()) {
                yes = ask(roomText + MessageOr(71, QStringLiteral(" ima nenaplacene racune u iznosu od: ")) +
                          owed.toString() + QStringLiteral("\r\n") +
                          MessageOr(72, QStringLiteral("Da li zelite dodavanje racuna ")));
            }
            if (yes) {
                // Moves every listed call of the room, not just those in the partial bill.
                statement.move(m_statement->ids(), target);
                clearPartial();
                refresh();
                const int at = m_rooms->findText(target);
                // The target now has unpaid calls, so it is normally listed, and the ok below
                // shows its statement.
                m_rooms->setCurrentIndex(at);
                emit callsChanged();
            }
        }
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 Sub CmdUpdate ")), e);
    }
    // Runs in every case, including after an error, to reload the statement and reset the move
    // controls.
    ok();
}

} // namespace velmora
