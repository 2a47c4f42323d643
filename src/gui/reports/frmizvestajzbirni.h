#pragma once

#include "core/db/database.h"
#include "core/reports/summarymodel.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportwindow.h"

#include <QPointer>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace velmora {

class ChoicePicker;
class Site;

// "Zbirni mesečni i godišnji izveštaj": the priced outgoing calls per month
// of a chosen year and per year, on the chosen outside lines and optionally
// a group of extensions, with the calls whose number begins (or does not
// begin) with a text in two extra columns; both summaries print from
// TableStampa.
class FrmIzvestajZbirni final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmIzvestajZbirni)

public:
    // ReportZbirni*.rpt live in the site's folder.
    FrmIzvestajZbirni(const Site &site, const QString &databasePath, const QString &key, QWidget *parent = nullptr);
    ~FrmIzvestajZbirni() override;

    reports::SummaryTableModel *monthly() const { return m_monthly.get(); }
    reports::SummaryTableModel *yearly() const { return m_yearly.get(); }
    QTabWidget *tabs() const { return m_tabs; }
    ChoicePicker *linePicker() const;
    // Command1 (the hidden period frame has a "Danas" of that name too).
    QPushButton *lineButton() const { return m_command1; }

    // The visible tab's grid, filled anew.
    void refreshVisible();
    // StageSummary for the visible tab and its template started.  Returns
    // the engine's error text, empty when started.
    QString print(reports::ReportDestination destination, const QString &pdfFile = QString());
    // Command1: the line picker beside this window.
    void openLinePicker();

protected:
    bool event(QEvent *event) override;

private:
    void buildControls();
    void PopuniTabelu();
    void PopuniTabeluG();
    reports::SummaryFilter currentFilter();
    void fill(reports::SummaryTableModel &model, const QString &routine,
              const std::function<QList<reports::SummaryRow>(const reports::SummaryFilter &)> &query);

    const Site &m_site;
    QString m_databasePath;
    QString m_key;
    db::Connection m_conn;
    int m_lineCount = 0;
    bool m_ready = false;
    std::unique_ptr<reports::SummaryTableModel> m_monthly;
    std::unique_ptr<reports::SummaryTableModel> m_yearly;
    reports::ReportEngine m_engine;
    QPointer<ChoicePicker> m_picker;

    QComboBox *m_cmbGodina = nullptr;
    QComboBox *m_cmbGrupa = nullptr;
    QPushButton *m_command1 = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QLineEdit *m_txtPocinjeSa = nullptr;
    QLineEdit *m_txtNePocinjeSa = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grid = nullptr;
    QTableView *m_gridGodina = nullptr;
};

} // namespace velmora
