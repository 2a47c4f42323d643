#pragma once

#include "core/desk/roomstatement.h"
#include "gui/desk/framestamparacuna.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace velmora {

class StatementModel;

// "Stanja na racunu": the unpaid calls of one room (`GridStanje`) and
// their sum; the statement printed without paying; a partial bill of the
// rows clicked (`GridRacun`), which pays exactly those after a question;
// the room's earlier bills (`CmbNaplate`), each printed again with exactly
// its calls; and moving all the room's listed calls to another room,
// fictitious or with unpaid calls of its own, after a question.
class FrmStanje final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmStanje)

public:
    FrmStanje(db::Connection &conn, BillFrameOptions options, QWidget *parent = nullptr);
    ~FrmStanje() override;

    // Shows the room's statement ("Ok" with the room chosen); an empty room
    // shows the first room with unpaid calls.
    void showRoom(const QString &room);
    // Reads the rooms and the chosen room's statement again.
    void refresh();
    // A click on a statement row: into the partial bill, or out of it.
    void toggleCall(int row);
    // "Stampanje Stanja" (the printer) or its preview: marks the listed
    // calls, which stay unpaid, and prints the statement.
    QString printStatement(reports::ReportDestination destination);
    // "Stampanje delimičnog Racuna": asks (room and amount, default No),
    // then pays the chosen calls and prints their bill.  Returns the error
    // text.
    QString printPartialBill();
    // The room's earlier bills as `CmbNaplate` lists them, newest first.
    const QList<RoomPayment> &payments() const { return m_payments; }
    // Prints the chosen earlier bill again (the bill template, exactly its
    // calls); nothing is paid.  Returns the error text.
    QString reprintBill(int payment);
    // "Prebaci racun na sobu", then "Upisi" with the typed or chosen room.
    void beginMove();
    void move(const QString &target);
    // Yes/No questions; a message box unless a test answers them.
    void setQuestionAsker(std::function<bool(const QString &)> ask) { m_ask = std::move(ask); }

    QString room() const { return m_room; }
    const StatementModel &statement() const { return *m_statement; }
    const StatementModel &partialBill() const { return *m_partial; }

signals:
    // The room chosen last, for the bill frame and the next opening.
    void roomChosen(const QString &room);
    // Calls were paid or moved: totals elsewhere are stale.
    void callsChanged();

private:
    void ok();
    void clearPartial();
    bool ask(const QString &question);
    bool askBeforeCharge(const QString &question);
    void showPayments();
    reports::ReportDestination destinationFor(reports::ReportDestination wanted) const;

    db::Connection &m_conn;
    BillFrameOptions m_options;
    reports::ReportEngine m_engine;
    StatementModel *m_statement = nullptr;
    StatementModel *m_partial = nullptr;
    QString m_room;
    std::function<bool(const QString &)> m_ask;

    QComboBox *m_rooms = nullptr;
    QLabel *m_total = nullptr;
    QTableView *m_grid = nullptr;
    QWidget *m_partialArea = nullptr;
    QTableView *m_partialGrid = nullptr;
    QLabel *m_partialTotal = nullptr;
    QPushButton *m_moveButton = nullptr;
    QComboBox *m_moveTarget = nullptr;
    QPushButton *m_write = nullptr;
    QComboBox *m_paymentList = nullptr;
    QPushButton *m_reprint = nullptr;
    QList<RoomPayment> m_payments;
};

} // namespace velmora
