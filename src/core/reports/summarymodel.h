#pragma once

#include "core/reports/summaryreport.h"

#include <QAbstractTableModel>

namespace velmora::reports {

// The grid of a summary (Grid per month, GridGodina per year): the month
// name or year, the calls and their amount, and the extra columns on their
// own background.
class SummaryTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryTableModel)

public:
    enum Column { Blank, Period, Count, Amount, ExtraCount, ExtraAmount, ColumnCount };

    explicit SummaryTableModel(bool monthly, QObject *parent = nullptr);

    bool monthly() const { return m_monthly; }
    // The rows and the extra columns' headers (empty: no extra columns).
    void setRows(const QList<SummaryRow> &rows, const SummaryExtra &extra);
    void clear();
    const QList<SummaryRow> &rows() const { return m_rows; }
    bool hasExtra() const { return !m_countHeader.isEmpty(); }
    QString countHeader() const { return m_countHeader; }
    QString amountHeader() const { return m_amountHeader; }

    // Column widths in twips, as the grids were laid out.
    static int columnWidth(int column, bool monthly);
    // The extra columns' background as 0xRRGGBB: &HC0FFFF per month,
    // &HC0C0FF per year (the window paints it).
    quint32 extraColour() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool m_monthly;
    QList<SummaryRow> m_rows;
    QString m_countHeader;
    QString m_amountHeader;
};

} // namespace velmora::reports
