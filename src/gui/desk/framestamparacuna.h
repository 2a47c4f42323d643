#pragma once

#include "desk/roombills.h"
#include "reports/reportengine.h"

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
    QString templateFolder; // the database's folder
    QString billTemplate = QStringLiteral("racun.rpt");
    QStringList cabinExtensions;
    reports::ReportDestination destination = reports::ReportDestination::Preview;
    QString pdfFile; // with ReportDestination::Pdf
};

// Pays the calls that `pay` marks and sends their bill (the bill template,
// the room as title) where the options say.  The bill is filled from the
// marked calls before the marking is committed, so a bill that cannot be
// made leaves them unpaid.  A database fault is logged with faultLabel.
// Returns the error text; empty also when nothing was left to pay.
QString payAndPrintBill(db::Connection &conn, const BillFrameOptions &options, reports::ReportEngine &engine,
                        const QString &room, const QString &faultLabel,
                        const std::function<int(RoomBills &, const RoomBills::Render &)> &pay);

// "Stampanje racuna": the rooms with unpaid calls above zero in the
// fixed-pitch list `Combo2`, largest first, each amount aligned.  "Ok"
// marks the selected room's unpaid calls paid and prints its bill,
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
    // "Ok": returns the engine's error text, empty when it started or when
    // no room is selected.
    QString ok();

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
};

} // namespace velmora
