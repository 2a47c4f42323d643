#pragma once

#include "core/db/database.h"
#include "gui/reports/reportengine.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace velmora {

class EditorRows;
class Site;

// "Nenaplaceni racuni": every room with unpaid calls and its sum in
// `GridNenaplaceno`, the total of all unpaid calls in `Label1`, and the
// list printed from "nenaplaceno" (+ "Backup" over earlier data) ".rpt" in
// the database's folder.  It reads over a connection of its own.
class FrmNenaplaceno final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmNenaplaceno)

public:
    // templateFolder: the database's folder.  In the site's earlier-data
    // mode the window shows and prints a backup copy.
    FrmNenaplaceno(const Site &site, const QString &databasePath, const QString &key, const QString &templateFolder,
                   QWidget *parent = nullptr);
    ~FrmNenaplaceno() override;

    // Reads the rooms and the total again.
    void refresh();
    // Marks the unpaid calls and starts the report; returns the engine's
    // error text, empty when it started.
    QString print(reports::ReportDestination destination, const QString &pdfFile = QString());

private:
    void applyLook();

    const Site &m_site;
    QString m_databasePath;
    QString m_key;
    QString m_templateFolder;
    bool m_earlierData = false;
    db::Connection m_conn;
    reports::ReportEngine m_engine;
    QTableView *m_grid = nullptr;
    EditorRows *m_rows = nullptr;
    QLabel *m_total = nullptr;
};

} // namespace velmora
