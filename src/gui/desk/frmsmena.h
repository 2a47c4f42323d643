#pragma once

#include "core/db/database.h"
#include "gui/reports/reportengine.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace velmora {

class ShiftDetailModel;
class ShiftListModel;
class Site;

// "Smena": the closed shifts that collected paid calls, with their totals
// (GridSmena), the chosen shift's calls per room and extension
// (GridDetalj), and its report again in preview or on the printer.  It
// reads the call database over a connection of its own.
class FrmSmena final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSmena)

public:
    // templateFolder: where smena.rpt lives (the database's folder).
    FrmSmena(const Site &site, const QString &databasePath, const QString &key, const QString &templateFolder,
             QWidget *parent = nullptr);
    ~FrmSmena() override;

    ShiftListModel *shifts() const { return m_shifts; }
    ShiftDetailModel *detail() const { return m_detail; }

    // Reads the shift list again and shows the first shift.
    void refresh();
    // CmdSee / CmdPrint: marks the chosen shift's paid calls and starts the
    // report.  Returns the engine's error text; empty when it started or
    // when the list is empty (nothing happens then).
    QString print(reports::ReportDestination destination, const QString &pdfFile = QString());

private:
    void applyLook();
    void showShift(int row);
    int currentRow() const;

    const Site &m_site;
    QString m_databasePath;
    QString m_key;
    QString m_templateFolder;
    bool m_earlierData = false;
    db::Connection m_conn;
    reports::ReportEngine m_engine;
    ShiftListModel *m_shifts = nullptr;
    ShiftDetailModel *m_detail = nullptr;
    QTableView *m_gridSmena = nullptr;
    QTableView *m_gridDetalj = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_label3 = nullptr;
    QPushButton *m_cmdSee = nullptr;
    QPushButton *m_cmdPrint = nullptr;
};

} // namespace velmora
