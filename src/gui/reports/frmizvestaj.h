#pragma once

#include "core/db/database.h"
#include "core/foundation/setting.h"
#include "core/reports/reportlists.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportwindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace velmora {

class Site;

namespace reports {
class DestinationNames;
class OutgoingReportModel;
struct OutgoingReportFilter;
} // namespace reports

// "Potrosnja": the booked outgoing calls of a period, narrowed by
// extension, line, room, account, dialled prefixes, excluded numbers and
// working hours, with their count and price total, sorting, destination
// names and the summary and detailed printed reports.  It reads the call
// database over a connection of its own, so a long query never stands in
// the way of the calls being booked.
class FrmIzvestaj final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmIzvestaj)

public:
    // templateFolder: where log*.rpt live (the database's folder).
    FrmIzvestaj(const Site &site, const QString &databasePath, const QString &key, const QString &templateFolder,
                QWidget *parent = nullptr);
    ~FrmIzvestaj() override;

    reports::OutgoingReportModel *model() const { return m_model.get(); }
    // The filter the controls give now.
    reports::OutgoingReportFilter currentFilter() const;

    // Builds the query from the filters, runs it and fills the grid.
    void RefreshList();
    // The four print buttons: marks the calls, picks the template and starts
    // the report.  Returns the engine's error text (empty when started).
    QString print(bool detail, reports::ReportDestination destination, const QString &pdfFile = QString());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFilters();
    void Startup_Load();
    void onFilterChosen(QComboBox *box);
    void showDestination(const QPoint &pos, bool press);

    const Site &m_site;
    QString m_databasePath;
    QString m_key;
    QString m_templateFolder;
    db::Connection m_conn;
    bool m_hotel = false;
    bool m_earlierData = false;
    ExchangeModel m_exchangeModel = ExchangeModel::Panasonic;
    reports::OutgoingReportLists m_lists;
    std::unique_ptr<reports::OutgoingReportModel> m_model;
    std::unique_ptr<reports::DestinationNames> m_names;
    reports::ReportEngine m_engine;
    QString m_lastToolTip;

    QComboBox *m_combo2 = nullptr;  // extension
    QComboBox *m_cmbSoba = nullptr; // room (hotel mode)
    QLabel *m_lblSoba = nullptr;
    QComboBox *m_combo1 = nullptr;     // line
    QComboBox *m_cmbAccCode = nullptr; // account holder
    QLineEdit *m_txtBiraniBroj = nullptr;
    QLineEdit *m_txtOsimBroja = nullptr;
    QCheckBox *m_checkOdziv = nullptr;
    QGroupBox *m_framePozivi = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check2 = nullptr;
    QLabel *m_lblPozivniNaziv = nullptr;
    QPushButton *m_cmdSee = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    QPushButton *m_cmdSeeDetail = nullptr;
    QPushButton *m_cmdPrintDetail = nullptr;
};

} // namespace velmora
