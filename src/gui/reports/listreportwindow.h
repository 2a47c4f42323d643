#pragma once

#include "core/db/database.h"
#include "core/reports/listreport.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportwindow.h"

#include <memory>

class QComboBox;

namespace velmora {

class Site;

// A list report window: the report-window pattern over one table, with
// choice lists as filters, a count, and one printed report.  FrmInterni
// and FrmMassages are configurations of it.
class ListReportWindow final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListReportWindow)

public:
    struct Filter
    {
        const char *objectName; // the choice list
        QString label;
        QString column;
        bool hotelOnly = false;
        // The filter's part of the printed title, when a value is chosen.
        QString titlePrefix;
        QString titleSuffix;
    };

    struct Config
    {
        QString objectName;
        QString caption;
        QString countCaption;
        reports::ListReportDef def;
        QStringList headers;
        reports::ListReportModel::Cell cell;
        // Column shares of the grid's width (0 hides), outside and in hotel
        // mode.
        QList<int> weights;
        QList<int> hotelWeights;
        QList<Filter> filters;
        // Template in the application folder, without "Backup" and ".rpt";
        // in hotel mode the hotel one when given.
        QString templateName;
        QString hotelTemplateName;
    };

    ListReportWindow(const Site &site, Config config, const QString &databasePath, const QString &key,
                     QWidget *parent = nullptr);
    ~ListReportWindow() override;

    reports::ListReportModel *model() const { return m_model.get(); }
    void refresh();
    // Marks the listed rows and starts the report; the engine's error text.
    QString print(reports::ReportDestination destination, const QString &pdfFile = QString());
    // The printed report's title for the current filters.
    QString title() const;

private:
    QList<reports::ListFilter> filters() const;

    const Site &m_site;
    Config m_config;
    QString m_databasePath;
    QString m_key;
    bool m_hotel = false;
    bool m_earlierData = false;
    db::Connection m_conn;
    std::unique_ptr<reports::ListReportModel> m_model;
    reports::ReportEngine m_engine;
    QList<QComboBox *> m_lists;
};

} // namespace velmora
