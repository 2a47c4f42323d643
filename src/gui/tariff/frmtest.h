#pragma once

#include "core/reports/packageanalysis.h"
#include "core/reports/repricing.h"
#include "gui/reports/formgrafikon.h"
#include "gui/reports/reportwindow.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace velmora {

class AnalysisModel;
class ColumnTotals;

namespace db {
class Connection;
}

// "Analiza": what the booked calls to chosen prefixes in a period would
// have cost under the fixed-network tariff or a provider package, against
// what they were booked at, and how many outside lines they needed, shown
// in the chart window beside it.  It changes no data.
class FrmTest final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmTest)

public:
    FrmTest(db::Connection &conn, std::function<BookedCallPricing()> pricing, QWidget *parent = nullptr);
    ~FrmTest() override;

    void Refresh();
    const PackageAnalysis &analysis() const { return m_analysis; }
    FormGrafikon *chartWindow() const { return m_chart; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showChart();

    db::Connection &m_conn;
    std::function<BookedCallPricing()> m_pricing;
    AnalysisModel *m_model = nullptr;
    PackageAnalysis m_analysis;
    QPlainTextEdit *m_filter = nullptr;
    QComboBox *m_cmbTarifa = nullptr;
    QComboBox *m_combo1 = nullptr;
    QLabel *m_label11 = nullptr;
    QLabel *m_label3 = nullptr;
    QLabel *m_label4 = nullptr;
    ColumnTotals *m_totals = nullptr;
    QPointer<FormGrafikon> m_chart;
};

} // namespace velmora
