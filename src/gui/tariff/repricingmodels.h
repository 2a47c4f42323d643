#pragma once

#include "reports/packageanalysis.h"
#include "reports/repricing.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;

namespace velmora {

namespace db {
class Connection;
}

// The tariff choice of the re-pricing and analysis windows: the second
// entry of `tariff` is a package, chosen in `packages` (filled from the
// database), which shows with its label only then; every change of either
// runs `changed`.
void bindTariffChoice(db::Connection &conn, QComboBox *tariff, QLabel *label, QComboBox *packages,
                      const std::function<void()> &changed);

// The pulse price and start fee of each row's line, as the grids show
// them (zero for a line the pricing does not know).
struct LineMoney
{
    Money price;
    Money start;
};

// The grid of the re-pricing window: changed calls first, tinted.
class RepricingModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepricingModel)

public:
    enum Column {
        RowNumber,
        Datum,
        Broj,
        Linija,
        Impuls,
        Trajanje,
        Cena,
        NovaCena,
        VikendTarifa,
        LogId,
        LinePrice,
        LineStart,
        Marker,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<RepricedCall> rows, const BookedCallPricing *how);
    const std::vector<RepricedCall> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Width of a column in twips; 0 hides it.
    static int columnWidth(int column);

private:
    std::vector<RepricedCall> m_rows;
    std::vector<LineMoney> m_lines;
};

// The grid of the package analysis: every selected call as booked and as
// priced by the chosen tariff (blue).
class AnalysisModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnalysisModel)

public:
    enum Column {
        RowNumber,
        Datum,
        Broj,
        Linija,
        Impuls,
        Trajanje,
        Vikend,
        T,
        Cena,
        NovaCena,
        LinePrice,
        LineStart,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setCalls(std::vector<AnalysedCall> calls, const BookedCallPricing *how);
    const std::vector<AnalysedCall> &calls() const { return m_calls; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static int columnWidth(int column);

private:
    std::vector<AnalysedCall> m_calls;
    std::vector<LineMoney> m_lines;
};

} // namespace velmora
