#pragma once

#include "core/reports/repricing.h"
#include "gui/reports/reportwindow.h"

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class ColumnTotals;
class RepricingModel;

namespace db {
class Connection;
}

// "Retroaktivna Promena Cena": after a tariff, line price or package was
// corrected, the unpaid non-cabin calls of a period on the lines of one
// pricing model are priced again by the pipeline's own pricing; every call
// whose price changes is listed first with its old and new price, under
// both totals, and "Upiši Izmene" writes them all in one transaction.
class FrmRetroaktivno final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmRetroaktivno)

public:
    // pricing: the pipeline's pricing as it stands (asked at every refresh
    // and write, so a tariff edit counts at once).
    FrmRetroaktivno(db::Connection &conn, std::function<BookedCallPricing()> pricing, QWidget *parent = nullptr);
    ~FrmRetroaktivno() override;

    // Refresh and write; public for the tests.
    void PrikaziPromene();
    void UpisiIzmene();
    bool busy() const { return m_busy; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::optional<RepricingQuery> currentQuery();
    void showTotals(Money oldTotal, Money newTotal);
    void setWorking(bool working);

    db::Connection &m_conn;
    std::function<BookedCallPricing()> m_pricing;
    int m_rowLimit = 2000;
    RepricingModel *m_model = nullptr;
    std::unique_ptr<RepricingPreview> m_preview;
    RepricingQuery m_shownQuery;
    QComboBox *m_cmbTarifa = nullptr;
    QComboBox *m_cmbPaket = nullptr;
    QLabel *m_label11 = nullptr;
    QLabel *m_obavest = nullptr;
    QLabel *m_label3 = nullptr;
    QLabel *m_label4 = nullptr;
    ColumnTotals *m_totals = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_busy = false;
    bool m_cancelAsked = false;
    bool m_again = false;
    bool m_closeAfter = false;
};

} // namespace velmora
