/*
 * A top-level window listing the rooms with unpaid totals from UnpaidBills and the overall total,
 * with a preview or print of that list through ReportEngine. It opens its own database connection
 * on construction; when that fails the constructor returns early, and refresh and print do nothing
 * because they check the connection. print first calls markForPrint and only then starts the
 * report, choosing the template by whether the site's context holds earlier data. The look and the
 * title depend on that same flag.
 */
#include "gui/desk/frmnenaplaceno.h"

#include "core/desk/unpaidbills.h"
#include "core/foundation/editorrows.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/readonlygrid.h"
#include "gui/foundation/reportlook.h"
#include "gui/foundation/waitcursor.h"
#include "gui/foundation/windowdatabase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString Window = QStringLiteral("FrmNenaplaceno");

// A twip is a fifteenth of a pixel on the screens the widths were made for.
constexpr int TwipsPerPixel = 15;

} // namespace

FrmNenaplaceno::FrmNenaplaceno(const Site &site, const QString &databasePath, const QString &key,
                               const QString &templateFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_site(site), m_databasePath(databasePath), m_key(key),
      m_templateFolder(templateFolder), m_earlierData(site.context().EarlierData), m_engine(this)
{
    setObjectName(Window);
    // The window is deleted when closed, so every opening creates a new one.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *heading = new QLabel(QStringLiteral("Spisak nenaplacenih racuna"), this);
    heading->setObjectName(QStringLiteral("LblNaslov"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    m_rows = new EditorRows({QString(), MessageOr(44, QStringLiteral("Soba")), MessageOr(51, QStringLiteral("Iznos"))},
                            this);
    m_rows->setAlignment(0, Qt::AlignHCenter | Qt::AlignVCenter);
    m_rows->setAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
    m_rows->setAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridNenaplaceno"));
    m_grid->setModel(m_rows);
    setupReadOnlyGrid(m_grid, {.stretchLast = true});
    // Widths in twips, e.g. 450 give 30 pixels and 1020 give 68.
    const int twips[] = {450, 1020, 1020};
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnWidth(c, twips[c] / TwipsPerPixel);

    auto *totalCaption = new QLabel(QStringLiteral("Ukupno:"), this);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Label1"));
    makePlain(m_total);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    totalRow->addWidget(totalCaption);
    totalRow->addWidget(m_total);

    auto *see =
        new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("&Pregled"), this);
    see->setObjectName(QStringLiteral("CmdSee"));
    see->setToolTip(QStringLiteral("Pregled spiska nenaplacenih racuna"));
    auto *printButton = new QPushButton(QStringLiteral("&Stampa"), this);
    printButton->setObjectName(QStringLiteral("CmdPrint"));
    auto *cancel = new QPushButton(QStringLiteral("&Odustani"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    // "Pregled" and "Stampa" both run print and differ only in the destination.
    connect(see, &QPushButton::clicked, this, [this] { print(reports::ReportDestination::Preview); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(reports::ReportDestination::Printer); });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(see);
    buttons->addWidget(printButton);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_grid, 1);
    layout->addLayout(totalRow);
    layout->addLayout(buttons);

    applyLook();
    // When the database cannot be opened, the templates are not installed and the grid is not
    // filled.
    if (!openWindowDatabase(m_conn, Window, databasePath, key))
        return;
    // The templates are installed before any print, given the template folder and the site's
    // folder.
    reports::installDefaultTemplates(m_templateFolder, m_site.folder());
    refresh();
}

FrmNenaplaceno::~FrmNenaplaceno() = default;

void FrmNenaplaceno::applyLook()
{
    applyReportLook(*this, interfaceText(QStringLiteral("FormCaptions"), Window, QStringLiteral("Nenaplaceni racuni")),
                    m_earlierData);
}

void FrmNenaplaceno::refresh()
{
    // Without an open connection the grid and total keep what they show.
    if (!m_conn.isOpen())
        return;
    QList<UnpaidRoom> rooms;
    Money total;
    try {
        UnpaidBills bills(m_conn);
        rooms = bills.rooms();
        total = bills.total();
    } catch (const db::DbError &e) {
        ReportError(Window, QStringLiteral("Form_Load"), e.code(), e.message());
    }
    std::vector<QStringList> cells;
    cells.reserve(size_t(rooms.size()));
    for (int i = 0; i < rooms.size(); ++i)
        cells.push_back({QString::number(i + 1), rooms[i].room, rooms[i].total.toString()});
    m_rows->setRows(std::move(cells));
    m_total->setText(total.toString());
}

QString FrmNenaplaceno::print(reports::ReportDestination destination, const QString &pdfFile)
{
    // Without a connection nothing is marked or printed, and the text returned is empty.
    if (!m_conn.isOpen())
        return QString();
    WaitCursor wait;
    try {
        // The marking must succeed before the report starts; if it fails, the database message is
        // returned as the error text.
        UnpaidBills(m_conn).markForPrint();
    } catch (const db::DbError &e) {
        ReportError(Window, QStringLiteral("CmdPrint_Click"), e.code(), e.message());
        return e.message();
    }
    const QString name =
        QStringLiteral("nenaplaceno") + (m_earlierData ? QStringLiteral("Backup") : QString()) + QStringLiteral(".rpt");
    // The report reads from the same database path and key the window opened.
    reports::ReportData data(m_databasePath, m_key);
    return m_engine.start(reports::templatePath(m_templateFolder, name), QString(), data, destination, pdfFile);
}

} // namespace velmora
