#pragma once

#include "core/desk/roombills.h"
#include "gui/reports/reportengine.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;

namespace velmora {

namespace db {
class Connection;
}

// What the bill frame needs from the run: where the call database and the
// templates are, the bill template's name and the cabins' extensions.
struct BillFrameOptions
{
    QString databasePath;
    QString key;
    QString templateFolder;    // the database's folder
    QString applicationFolder; // the program's folder, with the templates kept beside it
    QString billTemplate = QStringLiteral("racun.rpt");
    QStringList cabinExtensions;
    reports::ReportDestination destination = reports::ReportDestination::Preview;
    QString pdfFile; // with ReportDestination::Pdf
};

// Charges the calls that `pay` marks at the payment time it is given and
// delivers their bill (the bill template, the room as title) where the
// options say.  The bill is filled from the marked calls before the charge
// is committed, so it holds exactly the charged calls.  Paper and PDF go out
// before the commit: a bill that cannot be made or delivered leaves the
// calls unpaid, with the error shown over `window`.  The preview shows the
// bill as it will be charged and charges nothing: its first print does,
// with the same payment time, when exactly the shown calls are still unpaid
// (else the user is told and nothing is paid); a preview closed unprinted
// leaves the calls unpaid.  `charged` runs after each committed charge.  A
// database fault is logged with faultLabel.  Returns the error text; empty
// also when nothing was left to pay.
using BillPayment = std::function<int(RoomBills &, const QDateTime &paidAt, const RoomBills::Render &)>;
QString payAndPrintBill(db::Connection &conn, const BillFrameOptions &options, reports::ReportEngine &engine,
                        QWidget *window, const QString &room, const QString &faultLabel, const BillPayment &pay,
                        const std::function<void()> &charged = {});

// "Stampanje racuna": the rooms with unpaid calls above zero in the
// fixed-pitch list `Combo2`, largest first, each amount aligned.  "Ok"
// asks (room and amount, default No), then charges the selected room's
// unpaid calls as they were asked about and prints its bill,
// "Pogledaj" asks for the room's statement, "Odustani" hides the frame.
class FrameStampaRacuna final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameStampaRacuna)

public:
    FrameStampaRacuna(db::Connection &conn, BillFrameOptions options, QWidget *parent = nullptr);

    // The bill template and the cabins may have changed since the frame was
    // made.
    void setOptions(BillFrameOptions options) { m_options = std::move(options); }
    // Reads the rooms again; the first entry is selected.
    void refresh();
    // The room chosen last (for the statement window); empty when none.
    QString selectedRoom() const { return m_selectedRoom; }
    // "Ok": returns the engine's error text, empty when it started, when
    // no room is selected or when the question was answered No.
    QString ok();
    // Yes/No questions; a message box (default No) unless a test answers.
    void setQuestionAsker(std::function<bool(const QString &)> ask) { m_ask = std::move(ask); }

signals:
    // "Pogledaj": the statement of the room should open.
    void statementRequested(const QString &room);

private:
    void cancel();
    QString currentRoom() const;

    db::Connection &m_conn;
    BillFrameOptions m_options;
    reports::ReportEngine m_engine;
    QListWidget *m_list = nullptr;
    QString m_selectedRoom;
    int m_roomWidth = 0;
    std::function<bool(const QString &)> m_ask;
};

} // namespace velmora
