#pragma once

#include "core/db/database.h"
#include "core/reports/occupancy.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportwindow.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class ColumnTotals;
class Site;

// The occupancy windows: how long each outside line (FrmIntervalCOLine) or
// extension (FrmIntervalBusy) spent in outgoing and incoming calls in a
// period, with the numbers of calls, the totals under the grid and the
// printed report.  One window, two configurations.  It reads the call
// database over a connection of its own.
class OccupancyWindow final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OccupancyWindow)

public:
    OccupancyWindow(const Site &site, reports::OccupancyKind kind, const QString &databasePath, const QString &key,
                    QWidget *parent = nullptr);
    ~OccupancyWindow() override;

    reports::OccupancyModel *model() const { return m_model; }
    // The totals under OUT time, OUT calls, IN time, IN calls and IN/OUT.
    QList<QLabel *> totalLabels() const;

    // Reads the period's occupancy into the grid and the totals.
    void RefreshOccupancy();
    // Stages the rows and starts the report.  Returns the error text (empty
    // when started).
    QString print(reports::ReportDestination destination, const QString &pdfFile = QString());

private:
    void showPass(const QString &text);

    const Site &m_site;
    reports::OccupancyKind m_kind;
    QString m_databasePath;
    QString m_key;
    db::Connection m_conn;
    reports::OccupancyModel *m_model = nullptr;
    reports::ReportEngine m_engine;
    ColumnTotals *m_band = nullptr;
    QProgressBar *m_progress = nullptr;
};

// The two configurations, as the menu opens them.
OccupancyWindow *makeFrmIntervalCOLine(const Site &site, const QString &databasePath, const QString &key,
                                       QWidget *parent = nullptr);
OccupancyWindow *makeFrmIntervalBusy(const Site &site, const QString &databasePath, const QString &key,
                                     QWidget *parent = nullptr);

} // namespace velmora
