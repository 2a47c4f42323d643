#pragma once

#include "core/db/database.h"
#include "core/reports/extensiongroups.h"
#include "core/reports/groupreport.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportwindow.h"

#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace velmora {

class ChoicePicker;
class EditorRows;
class Site;

// "Potrošnja po Grupama lokala": named groups of extensions kept in the
// settings file, what each group spent in a period, what each extension of
// the chosen group spent (and, with only some outside lines chosen, spent
// on those lines), and the group and partial printed reports.
class FrmIzvestajGrupni final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmIzvestajGrupni)

public:
    // LogGrupa*.rpt live in the site's folder.
    FrmIzvestajGrupni(const Site &site, const QString &databasePath, const QString &key, QWidget *parent = nullptr);
    ~FrmIzvestajGrupni() override;

    QTableView *groupGrid() const { return m_gridGrupa; }
    QStandardItemModel *detail() const { return m_detail.get(); }
    // Command1 (the period frame's "Danas" has that name too).
    QPushButton *lineButton() const { return m_command1; }
    // The group of the selected row, empty when none.
    QString selectedGroup() const;
    void selectGroup(int row);

    // CmdUpisGrupe with the name typed: false when the name is refused.
    bool addGroup(const QString &name);
    // CmdRemoveGroup: the selected group goes at once.
    void removeSelectedGroup();
    // WriteExt: the extension into the detail row (its key), or, on the
    // empty last row, under the group's first free key.
    bool WriteExt(const QString &extension, int row);
    // The extension of a detail row leaves the group.
    void removeExtension(int row);
    // "Dodaj lokal": the extension editor on the empty last row of the
    // detail grid, as a click on that row's cell opens it.
    void startAddingExtension();
    QComboBox *extensionEditor() const { return m_cmbExt; }

    // The group report (partial: on the chosen lines).  Returns the
    // engine's error text, empty when started.
    QString print(bool partial, reports::ReportDestination destination, const QString &pdfFile = QString());
    void openLinePicker();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void PopuniTabeluGrupa();
    void PopuniTabelu();
    void GridGrupa_RowColChange();
    void showExtensionEditor(const QModelIndex &index);
    void storeEditedExtension(bool enter);
    reports::GroupPeriod currentPeriod() const;
    reports::ExtensionGroups groups() const;

    const Site &m_site;
    QString m_databasePath;
    QString m_key;
    bool m_earlierData = false;
    db::Connection m_conn;
    int m_lineCount = 0;
    bool m_ready = false;
    std::unique_ptr<QStandardItemModel> m_detail;
    reports::ReportEngine m_engine;
    QPointer<ChoicePicker> m_picker;
    int m_editRow = -1;

    QTableView *m_gridGrupa = nullptr;
    EditorRows *m_groups = nullptr;
    QPushButton *m_cmdAddGroup = nullptr;
    QPushButton *m_cmdRemoveGroup = nullptr;
    QGroupBox *m_frameNew = nullptr;
    QLineEdit *m_txtNazivGrupe = nullptr;
    QComboBox *m_cmbExt = nullptr;
    QPushButton *m_cmdDodajLokal = nullptr;
    QPushButton *m_command1 = nullptr;
    QLabel *m_label6 = nullptr;
    QLabel *m_lblUtrosak = nullptr;
    QLabel *m_lblSumaCaption = nullptr;
    QLabel *m_lblSumaOdabrano = nullptr;
    QCheckBox *m_detailBox = nullptr;
    QCheckBox *m_partialDetailBox = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
};

} // namespace velmora
