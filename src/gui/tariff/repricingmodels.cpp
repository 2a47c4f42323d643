/*
 * Table models for the re-pricing and tariff-analysis grids, and a helper that ties the tariff
 * combo to the package list. PricedCallsModel answers the shared parts: the row number, the booked
 * line's pulse price and start, and alignment. It passes everything else to the subclass's
 * callData and heading. Each subclass resets the model with its rows and builds the line money in
 * the same step. That keeps m_lines one entry per row.
 */
#include "gui/tariff/repricingmodels.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/tariff/duration.h"
#include "gui/foundation/failure.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QLabel>

namespace velmora {

void bindTariffChoice(db::Connection &conn, QComboBox *tariff, QLabel *label, QComboBox *packages,
                      const std::function<void()> &changed)
{
    // If reading the package names fails, the error is reported and the list stays empty; the
    // signal wiring below still happens.
    try {
        packages->addItems(packageNames(conn));
    } catch (const db::DbError &e) {
        reportFailure(FailurePlace::message(QStringLiteral("Form Load %1 %2"), QStringLiteral("Velmora")), e);
    }
    label->hide();
    packages->hide();
    // The label and package list show only while the tariff combo is at index 1. A change in
    // either combo calls changed, so the caller recomputes from both.
    QObject::connect(tariff, &QComboBox::currentIndexChanged, packages, [label, packages, changed](int index) {
        label->setVisible(index == 1);
        packages->setVisible(index == 1);
        changed();
    });
    // packages is the context of both connections, so they end when the package combo is
    // destroyed.
    QObject::connect(packages, &QComboBox::currentIndexChanged, packages, [changed] { changed(); });
}

namespace {

Money twoDecimals(Money m)
{
    return Money::fromDouble(roundHalfEven(m.toDouble(), 2));
}

QString dayText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

PricedCallsModel::PricedCallsModel(Columns columns, QObject *parent) : QAbstractTableModel(parent), m_columns(columns)
{
}

template <typename Row> void PricedCallsModel::setLines(const std::vector<Row> &rows, const BookedCallPricing *how)
{
    m_lines.clear();
    m_lines.reserve(rows.size());
    for (const Row &r : rows) {
        // Without a pricing, or when line returns null for the row's line, the row gets a default
        // LineMoney.
        const BookedLine *b = how ? how->line(r.co) : nullptr;
        m_lines.push_back(b ? LineMoney{b->CenaImp, b->Start} : LineMoney{});
    }
}

int PricedCallsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int PricedCallsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.count;
}

QVariant PricedCallsModel::data(const QModelIndex &index, int role) const
{
    // Rows past m_lines are rejected here. This is also the only bounds check before callData
    // indexes the subclass's rows.
    if (!index.isValid() || size_t(index.row()) >= m_lines.size())
        return {};
    const int column = index.column();
    // Alignment is answered here for every column, so callData never receives TextAlignmentRole.
    if (role == Qt::TextAlignmentRole) {
        if (column == m_columns.price || column == m_columns.newPrice || column == RowNumber)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::DisplayRole) {
        const LineMoney &line = m_lines[size_t(index.row())];
        // The row number is 1-based. Other columns and roles fall through to callData.
        if (column == RowNumber)
            return index.row() + 1;
        if (column == m_columns.linePrice)
            return line.price.toString();
        if (column == m_columns.lineStart)
            return line.start.toString();
    }
    return callData(index.row(), column, role);
}

QVariant PricedCallsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return heading(section);
}

// Passes the base the column count, the two price columns to right-align and the positions of the
// line price and start.
RepricingModel::RepricingModel(QObject *parent)
    : PricedCallsModel({ColumnCount, Cena, NovaCena, LinePrice, LineStart}, parent)
{
}

void RepricingModel::setRows(std::vector<RepricedCall> rows, const BookedCallPricing *how)
{
    beginResetModel();
    m_rows = std::move(rows);
    setLines(m_rows, how);
    endResetModel();
}

QVariant RepricingModel::callData(int row, int column, int role) const
{
    const RepricedCall &r = m_rows[size_t(row)];
    // Changed calls are tinted from column Datum onward, in enum order.
    if (role == Qt::BackgroundRole)
        return r.changed && column >= Datum ? QVariant(QBrush(QColor(192, 192, 255))) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Datum:
        return dayText(r.datum);
    case Broj:
        return r.broj;
    case Linija:
        return r.co;
    case Impuls:
        return r.impuls;
    case Trajanje:
        return r.trajanje;
    case Cena:
        return twoDecimals(r.oldPrice).toString();
    case NovaCena:
        return twoDecimals(r.newPrice).toString();
    case LogId:
        return r.id;
    case Marker:
        return r.changed ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

// A section with no case gets an empty heading.
QString RepricingModel::heading(int section) const
{
    switch (section) {
    case Datum:
        return MessageOr(35, QStringLiteral("Datum"));
    case Broj:
        return MessageOr(45, QStringLiteral("Broj"));
    case Linija:
        return MessageOr(104, QStringLiteral("Linija"));
    case Impuls:
        return MessageOr(46, QStringLiteral("Impuls"));
    case Trajanje:
        return MessageOr(34, QStringLiteral("Trajanje"));
    case Cena:
        return MessageOr(47, QStringLiteral("Cena"));
    case NovaCena:
        return MessageOr(139, QStringLiteral("Nova Cena"));
    case VikendTarifa:
        return MessageOr(126, QStringLiteral("Vikend Tarifa"));
    default:
        return QString();
    }
}

int RepricingModel::columnWidth(int column)
{
    // Widths are in twips, one per column; an out-of-range column gives 0.
    static const int twips[ColumnCount] = {600, 1200, 2000, 700, 800, 1100, 1100, 1100, 0, 0, 0, 0, 0};
    return column >= 0 && column < ColumnCount ? twips[column] : 0;
}

AnalysisModel::AnalysisModel(QObject *parent)
    : PricedCallsModel({ColumnCount, Cena, NovaCena, LinePrice, LineStart}, parent)
{
}

void AnalysisModel::setCalls(std::vector<AnalysedCall> calls, const BookedCallPricing *how)
{
    beginResetModel();
    m_calls = std::move(calls);
    setLines(m_calls, how);
    endResetModel();
}

QVariant AnalysisModel::callData(int row, int column, int role) const
{
    const AnalysedCall &c = m_calls[size_t(row)];
    // Only the new-price column gets a colour; other non-display roles return nothing.
    if (role == Qt::ForegroundRole && column == NovaCena)
        return QBrush(QColor(0, 0, 255));
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Datum:
        return c.datum.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case Broj:
        return c.broj;
    case Linija:
        return c.co;
    case Impuls:
        return c.impuls;
    case Trajanje:
        return c.trajanje;
    case Vikend:
        return JeVikend(c.datum.date()) ? MessageOr(538, QStringLiteral("Da")) : MessageOr(539, QStringLiteral("Ne"));
    case T:
        return c.tarifaVrsta;
    case Cena:
        return c.booked.toString();
    case NovaCena:
        // A call with no price under the chosen tariff shows an empty cell, not zero.
        return c.priced ? c.priced->toString() : QString();
    default:
        return {};
    }
}

QString AnalysisModel::heading(int section) const
{
    // When texts are available, the date and weekend headings are fixed English words; the other
    // headings always go through MessageOr.
    const bool texts = runContext().TextsAvailable;
    switch (section) {
    case Datum:
        return texts ? QStringLiteral("Date") : QStringLiteral("Datum");
    case Broj:
        return MessageOr(120, QStringLiteral("Broj"));
    case Linija:
        return MessageOr(42, QStringLiteral("Linija"));
    case Impuls:
        return MessageOr(46, QStringLiteral("Impuls"));
    case Trajanje:
        return MessageOr(182, QStringLiteral("Trajanje"));
    case Vikend:
        return texts ? QStringLiteral("weekend") : QStringLiteral("Vikend");
    case T:
        return QStringLiteral("T");
    case Cena:
        return MessageOr(47, QStringLiteral("Cena"));
    case NovaCena:
        return MessageOr(194, QStringLiteral("Cena po odabranoj tarifi"));
    default:
        return QString();
    }
}

int AnalysisModel::columnWidth(int column)
{
    static const int twips[ColumnCount] = {600, 1700, 1800, 700, 700, 1000, 800, 300, 1000, 1600, 0, 0};
    return column >= 0 && column < ColumnCount ? twips[column] : 0;
}

} // namespace velmora
