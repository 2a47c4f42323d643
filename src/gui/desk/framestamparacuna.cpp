#include "desk/framestamparacuna.h"

#include "db/database.h"
#include "desk/roombills.h"
#include "foundation/errors.h"
#include "foundation/waitcursor.h"
#include "reports/defaulttemplates.h"
#include "reports/reportdata.h"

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

QString payAndPrintBill(db::Connection &conn, const BillFrameOptions &options, reports::ReportEngine &engine,
                        const QString &room, const QString &faultLabel,
                        const std::function<int(RoomBills &, const RoomBills::Render &)> &pay)
{
    QString error;
    std::unique_ptr<QTextDocument> bill;
    try {
        RoomBills bills(conn);
        pay(bills, [&] {
            reports::ReportData data(conn);
            bill = reports::buildReportDocument(reports::templatePath(options.templateFolder, options.billTemplate),
                                                room, data, &error);
            return bill != nullptr;
        });
    } catch (const db::DbError &e) {
        ReportErrorLabel(faultLabel, e.code(), e.message());
        return e.message();
    }
    if (bill)
        return engine.deliver(std::move(bill), room, options.destination, options.pdfFile);
    return error.isEmpty() ? error : engine.fail(error);
}

FrameStampaRacuna::FrameStampaRacuna(db::Connection &conn, BillFrameOptions options, QWidget *parent)
    : QFrame(parent), m_conn(conn), m_options(std::move(options)), m_engine(this)
{
    setObjectName(QStringLiteral("FrameStampaRacuna"));
    setFrameShape(QFrame::StyledPanel);
    auto *caption = new QLabel(QStringLiteral("Stampanje racuna"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Combo2"));
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *okButton = button("CmdOk", QStringLiteral("&Ok"), this);
    auto *cancelButton = button("CmdOdustani", QStringLiteral("Od&ustani"), this);
    auto *viewButton = button("CmdPogledaj", QStringLiteral("&Pogledaj"), this);
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancelButton, &QPushButton::clicked, this, &FrameStampaRacuna::cancel);
    connect(viewButton, &QPushButton::clicked, this, [this] {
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
    return item ? roomOfBillEntry(item->text(), m_roomWidth) : QString();
}

QString FrameStampaRacuna::ok()
{
    const QString room = currentRoom();
    if (room.isEmpty())
        return QString();
    WaitCursor wait;
    const QString error = payAndPrintBill(m_conn, m_options, m_engine, room, QStringLiteral(" Function CmdRacunOk"),
                                          [&room](RoomBills &bills, const RoomBills::Render &render) {
                                              return bills.pay(room, QDateTime::currentDateTime(), render);
                                          });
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
