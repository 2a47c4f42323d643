/*
 * Offers the rooms with open bills in a list, then charges and prints the chosen one. refresh
 * fills the list from RoomBills::offered. ok reads the pending calls of the selected room, asks
 * with their total, and hands payment and printing to payAndPrintBill. For a direct print that
 * function charges while it prints. For a preview it rehearses the charge to build the bill, and
 * chargeWhenPrinted makes the real charge on the preview's first successful print. cancel empties
 * the list and hides the frame.
 */
#include "gui/desk/framestamparacuna.h"

#include "core/db/database.h"
#include "core/desk/roombills.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/waitcursor.h"
#include "gui/reports/reportpreview.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velmora {

namespace {

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

namespace {

// The preview's first print charges the bill it shows; a later print is a
// copy.  The window owns the preview, its connection outlives both.
void chargeWhenPrinted(db::Connection &conn, reports::ReportPreview *preview, QWidget *window,
                       const QString &faultLabel, const BillPayment &pay, const QDateTime &paidAt, int calls,
                       const std::function<void()> &charged)
{
    // Every copy of the lambda shares the flag, so only one charge succeeds and later prints are
    // copies.
    auto done = std::make_shared<bool>(false);
    // The window is the context when one is given, so the connection ends with the window;
    // otherwise it ends with the preview.
    QObject::connect(preview, &reports::ReportPreview::printed, window ? window : preview,
                     [&conn, window, faultLabel, pay, paidAt, calls, charged, done](const QString &printError) {
                         // A failed print charges nothing, and a print after a successful charge
                         // is a copy.
                         if (!printError.isEmpty() || *done)
                             return;
                         int paid = 0;
                         try {
                             RoomBills bills(conn);
                             // The number of calls the rehearsal paid is passed to RoomBills as
                             // the expected count.
                             bills.setExpectedCalls(calls);
                             // No render step is passed here, because the bill already exists in
                             // the preview.
                             paid = pay(bills, paidAt, {});
                         } catch (const db::DbError &e) {
                             // A database error leaves done false, so a later print tries the
                             // charge again.
                             ReportErrorLabel(faultLabel, e.code(), e.message());
                             showPlainMessage(window, messageCaption(), e.message(), QMessageBox::Warning);
                             return;
                         }
                         *done = true;
                         // Zero calls paid means the charge did not go through. The text is logged
                         // and shown with a warning.
                         if (paid == 0) {
                             const QString changed = MessageOr(
                                 761, QStringLiteral("Račun nije naplaćen: pozivi sobe su se u međuvremenu promenili. "
                                                     "Odštampani račun ne važi; otvorite račun ponovo."));
                             UpisiGresku(changed);
                             showPlainMessage(window, messageCaption(), changed, QMessageBox::Warning);
                             return;
                         }
                         if (charged)
                             charged();
                     });
}

} // namespace

// Returns an empty string on success, otherwise the error text. bill and logged tell the later
// steps which path ran.
QString payAndPrintBill(db::Connection &conn, const BillFrameOptions &options, reports::ReportEngine &engine,
                        QWidget *window, const QString &room, const QString &faultLabel, const BillPayment &pay,
                        const std::function<void()> &charged)
{
    const bool preview = options.destination == reports::ReportDestination::Preview;
    // A fresh folder has no templates until a report window puts them
    // there; the bill must not wait for one.
    reports::installDefaultTemplates(options.templateFolder, options.applicationFolder);
    // The same time serves the rehearsal and any later charge on print, so the previewed bill and
    // the charge agree.
    const QDateTime paidAt = QDateTime::currentDateTime();
    QString error;
    bool logged = false;
    int paid = 0;
    std::unique_ptr<QTextDocument> bill;
    try {
        RoomBills bills(conn);
        // Shown is not paid: the preview's bill is made as the charge would
        // make it, and rolled back.
        bills.setRehearsal(preview);
        // pay runs the charge and calls this render step inside it; the step's result tells pay
        // whether the bill was built and delivered.
        paid = pay(bills, paidAt, [&] {
            reports::ReportData data(conn);
            bill = reports::buildReportDocument(reports::templatePath(options.templateFolder, options.billTemplate),
                                                room, data, &error);
            // For a preview the document is kept for use after the rehearsal. A build failure
            // returns false with error as buildReportDocument set it.
            if (!bill || preview)
                return bill != nullptr;
            // An engine without a window only logs: no message box may wait
            // while the charge is held open.
            reports::ReportEngine quiet;
            // deliver takes the document, so bill is empty afterwards and the preview branch below
            // is skipped.
            error = quiet.deliver(std::move(bill), room, options.destination, options.pdfFile);
            // logged marks an error the quiet engine has already recorded.
            logged = !error.isEmpty();
            return error.isEmpty();
        });
    } catch (const db::DbError &e) {
        ReportErrorLabel(faultLabel, e.code(), e.message());
        return e.message();
    }
    // Only the preview path keeps a document here.
    if (bill) {
        error = engine.deliver(std::move(bill), room, reports::ReportDestination::Preview);
        if (error.isEmpty())
            if (auto *shown = qobject_cast<reports::ReportPreview *>(engine.preview()))
                chargeWhenPrinted(conn, shown, window, faultLabel, pay, paidAt, paid, charged);
        return error;
    }
    // charged runs only when the direct print actually paid some calls.
    if (paid > 0 && charged)
        charged();
    // No error returns empty, and an error not yet logged, such as a bill that failed to build,
    // goes through engine.fail. A delivery error that was logged is shown in a box now that the
    // charge is finished.
    if (error.isEmpty() || !logged)
        return error.isEmpty() ? error : engine.fail(error);
    showPlainMessage(window, messageCaption(), error, QMessageBox::Warning);
    return error;
}

// The default question is a plain yes/no box under the message caption. The list is filled once at
// construction and again on each refresh.
FrameStampaRacuna::FrameStampaRacuna(db::Connection &conn, BillFrameOptions options, QWidget *parent)
    : QFrame(parent), m_conn(conn), m_options(std::move(options)), m_engine(this)
{
    setObjectName(QStringLiteral("FrameStampaRacuna"));
    m_ask = [this](const QString &question) { return askPlainQuestion(this, messageCaption(), question, true); };
    setFrameShape(QFrame::StyledPanel);
    auto *caption = new QLabel(QStringLiteral("Stampanje racuna"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Combo2"));
    // A fixed-width font keeps the padded room and amount columns lined up.
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *okButton = button("CmdOk", QStringLiteral("&Ok"), this);
    auto *cancelButton = button("CmdOdustani", QStringLiteral("Od&ustani"), this);
    auto *viewButton = button("CmdPogledaj", QStringLiteral("&Pogledaj"), this);
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancelButton, &QPushButton::clicked, this, &FrameStampaRacuna::cancel);
    connect(viewButton, &QPushButton::clicked, this, [this] {
        // Remembers the trimmed room and leaves the viewing to whatever receives
        // statementRequested.
        m_selectedRoom = currentRoom().trimmed();
        emit statementRequested(m_selectedRoom);
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(viewButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    refresh();
}

void FrameStampaRacuna::refresh()
{
    m_list->clear();
    QList<BillEntry> entries;
    try {
        // The declared width of the room column pads each entry, and currentRoom needs it again to
        // read the room back out of an item's text.
        m_roomWidth = m_conn.declaredWidth(QStringLiteral("Log"), QStringLiteral("Soba"));
        entries = RoomBills(m_conn).offered(m_options.cabinExtensions);
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral(" Function CmdRacunOk"), e.code(), e.message());
        return;
    }
    if (entries.isEmpty())
        return;
    // Largest first: its amount is the widest.
    const int amountWidth = int(entries.first().total.toString().size());
    for (const BillEntry &entry : entries)
        m_list->addItem(billEntryText(entry, m_roomWidth, amountWidth));
    m_list->setCurrentRow(0);
}

QString FrameStampaRacuna::currentRoom() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // The room is read back from the entry text using the same width. With no current item the
    // room is empty, and ok then does nothing.
    return item ? roomOfBillEntry(item->text(), m_roomWidth) : QString();
}

QString FrameStampaRacuna::ok()
{
    const QString room = currentRoom();
    if (room.isEmpty())
        return QString();
    PendingBill pending;
    try {
        pending = RoomBills(m_conn).pending(room);
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral(" Function CmdRacunOk"), e.code(), e.message());
        return e.message();
    }
    if (pending.ids.isEmpty()) {
        // Collected meanwhile at another desk.
        refresh();
        return QString();
    }
    // One click in the list must not settle a room: the calls charged are
    // the ones whose sum the question showed; a call booked meanwhile waits
    // for the next bill.
    if (!m_ask(billQuestion(room, pending.total)))
        return QString();
    // The cursor waits through the charge and the print, and is released when ok returns.
    WaitCursor wait;
    const QString error = payAndPrintBill(
        m_conn, m_options, m_engine, this, room, QStringLiteral(" Function CmdRacunOk"),
        [room, ids = pending.ids](RoomBills &bills, const QDateTime &paidAt, const RoomBills::Render &render) {
            return bills.payCalls(room, ids, paidAt, render);
        });
    // The frame closes whatever the result, and the error goes back to the caller.
    cancel();
    return error;
}

void FrameStampaRacuna::cancel()
{
    m_list->clear();
    m_selectedRoom.clear();
    hide();
}

} // namespace velmora
