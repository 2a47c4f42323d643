#pragma once

#include "core/reports/packageanalysis.h"
#include "core/reports/repricing.h"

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

// What the grids of the re-pricing and analysis windows share: one row
// per call numbered from 1, the booked and the new price right-aligned,
// and the pulse price and start fee of each call's line in two columns
// of their own.
class PricedCallsModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricedCallsModel)

public:
    // Every grid numbers its rows in its first column.
    static constexpr int RowNumber = 0;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // Where a grid keeps the columns the pattern fills.
    struct Columns
    {
        int count;
        int price;
        int newPrice;
        int linePrice;
        int lineStart;
    };
    PricedCallsModel(Columns columns, QObject *parent);

    // Within a model reset: the calls' lines, one per row.
    template <typename Row> void setLines(const std::vector<Row> &rows, const BookedCallPricing *how);
    // A cell of the call itself (text, tint); an empty value for none.
    virtual QVariant callData(int row, int column, int role) const = 0;
    virtual QString heading(int section) const = 0;

private:
    Columns m_columns;
    std::vector<LineMoney> m_lines;
};

// The grid of the re-pricing window: changed calls first, tinted.
class RepricingModel final : public PricedCallsModel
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

    explicit RepricingModel(QObject *parent = nullptr);

    void setRows(std::vector<RepricedCall> rows, const BookedCallPricing *how);
    const std::vector<RepricedCall> &rows() const { return m_rows; }

    // Width of a column in twips; 0 hides it.
    static int columnWidth(int column);

private:
    QVariant callData(int row, int column, int role) const override;
    QString heading(int section) const override;

    std::vector<RepricedCall> m_rows;
};

// The grid of the package analysis: every selected call as booked and as
// priced by the chosen tariff (blue).
class AnalysisModel final : public PricedCallsModel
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

    explicit AnalysisModel(QObject *parent = nullptr);

    void setCalls(std::vector<AnalysedCall> calls, const BookedCallPricing *how);
    const std::vector<AnalysedCall> &calls() const { return m_calls; }

    static int columnWidth(int column);

private:
    QVariant callData(int row, int column, int role) const override;
    QString heading(int section) const override;

    std::vector<AnalysedCall> m_calls;
};

} // namespace velmora
