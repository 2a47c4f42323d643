#pragma once

#include "core/db/database.h"
#include "core/reports/callexport.h"

#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace velmora {

class PeriodFrame;
class Site;

// "Izvoz Podataka": writes the rows of one call table (outgoing, incoming or
// internal calls), in date order, to a file: the delimited text file with
// the ticked columns, the chosen separator, an optional header line and
// record numbers, or a CSV or a workbook.  A period may narrow the rows (all
// rows unless chosen).  Long exports show progress and can be cancelled;
// the file appears only when it is complete.
class FrmExport final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmExport)

public:
    FrmExport(const Site &site, const QString &databasePath, const QString &key, QWidget *parent = nullptr);
    ~FrmExport() override;

    // Asks for the target file (folder, proposed name, filter); empty when
    // the user cancels.  The default is the save-file dialog.
    using FileChooser = std::function<QString(const QString &folder, const QString &name, const QString &filter)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // Shows a failure; the default is a message box.
    void setMessenger(std::function<void(const QString &)> messenger) { m_messenger = std::move(messenger); }

    // "Izvezi Podatke".
    void CmdSave_Click();
    // Stops a running export (its file is not written).
    void cancelExport() { m_cancel = true; }
    bool isExporting() const { return m_running; }

signals:
    // After every step of a running export: rows written so far.
    void progressed(qint64 written);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseTable(reports::ExportTable table);
    void updateCount();
    reports::ExportOptions options() const;
    std::optional<reports::ListPeriod> chosenPeriod() const;
    reports::ExportFormat format() const;
    QString askFile(reports::ExportFormat format);
    void fail(int code, const QString &description);
    void setBusy(bool busy);

    const Site &m_site;
    db::Connection m_conn;
    std::optional<reports::ExportTable> m_table;
    qint64 m_count = 0;
    FileChooser m_chooser;
    std::function<void(const QString &)> m_messenger;
    bool m_running = false;
    bool m_cancel = false;
    bool m_closeAfter = false;

    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QRadioButton *m_option5 = nullptr;
    QListWidget *m_list1 = nullptr;
    QLabel *m_label2 = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QRadioButton *m_option3 = nullptr;
    QRadioButton *m_option4 = nullptr;
    QLineEdit *m_txtSeparator = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check2 = nullptr;
    QRadioButton *m_optText = nullptr;
    QRadioButton *m_optCsv = nullptr;
    QRadioButton *m_optXlsx = nullptr;
    QCheckBox *m_checkPeriod = nullptr;
    PeriodFrame *m_period = nullptr;
    QPushButton *m_cmdSave = nullptr;
    QPushButton *m_command2 = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace velmora
