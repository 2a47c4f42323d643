#include "tariff/repricingmodels.h"

#include "db/database.h"
#include "foundation/errors.h"
#include "foundation/logs.h"
#include "foundation/runcontext.h"
#include "tariff/duration.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QLabel>

namespace velmora {

void bindTariffChoice(db::Connection &conn, QComboBox *tariff, QLabel *label, QComboBox *packages,
                      const std::function<void()> &changed)
{
    try {
        packages->addItems(packageNames(conn));
    } catch (const db::DbError &e) {
        ShowMessage(QStringLiteral("Form Load ") + QString::number(e.code()) + u' ' + e.message());
    }
    label->hide();
    packages->hide();
    QObject::connect(tariff, &QComboBox::currentIndexChanged, packages, [label, packages, changed](int index) {
        label->setVisible(index == 1);
        packages->setVisible(index == 1);
        changed();
    });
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

template <typename Row> std::vector<LineMoney> linesOf(const std::vector<Row> &rows, const BookedCallPricing *how)
{
    std::vector<LineMoney> lines;
    lines.reserve(rows.size());
    for (const Row &r : rows) {
        const BookedLine *b = how ? how->line(r.co) : nullptr;
        lines.push_back(b ? LineMoney{b->CenaImp, b->Start} : LineMoney{});
    }
    return lines;
}

} // namespace

void RepricingModel::setRows(std::vector<RepricedCall> rows, const BookedCallPricing *how)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_lines = linesOf(m_rows, how);
    endResetModel();
}

int RepricingModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RepricingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RepricingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const RepricedCall &r = m_rows[size_t(index.row())];
    if (role == Qt::BackgroundRole)
        return r.changed && index.column() >= Datum ? QVariant(QBrush(QColor(192, 192, 255))) : QVariant();
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == Cena || index.column() == NovaCena || index.column() == RowNumber)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case RowNumber:
        return index.row() + 1;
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
    case LinePrice:
        return m_lines[size_t(index.row())].price.toString();
    case LineStart:
        return m_lines[size_t(index.row())].start.toString();
    case Marker:
        return r.changed ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

QVariant RepricingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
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
    static const int twips[ColumnCount] = {600, 1200, 2000, 700, 800, 1100, 1100, 1100, 0, 0, 0, 0, 0};
    return column >= 0 && column < ColumnCount ? twips[column] : 0;
}

void AnalysisModel::setCalls(std::vector<AnalysedCall> calls, const BookedCallPricing *how)
{
    beginResetModel();
    m_calls = std::move(calls);
    m_lines = linesOf(m_calls, how);
    endResetModel();
}

int AnalysisModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_calls.size());
}

int AnalysisModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnalysisModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_calls.size())
        return {};
    const AnalysedCall &c = m_calls[size_t(index.row())];
    if (role == Qt::ForegroundRole && index.column() == NovaCena)
        return QBrush(QColor(0, 0, 255));
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == Cena || index.column() == NovaCena || index.column() == RowNumber)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case RowNumber:
        return index.row() + 1;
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
        return c.priced ? c.priced->toString() : QString();
    case LinePrice:
        return m_lines[size_t(index.row())].price.toString();
    case LineStart:
        return m_lines[size_t(index.row())].start.toString();
    default:
        return {};
    }
}

QVariant AnalysisModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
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
