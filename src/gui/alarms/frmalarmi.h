#pragma once

#include "core/alarms/alarmlog.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportwindow.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QStandardItemModel;

namespace velmora {

class Application;

// "Alarmi": the alarm log of the period, unacknowledged alarms first.  The
// operator acknowledges the chosen ones (his name and the time are kept);
// the log is previewed, printed or written as PDF (`CmdPdf`, to a file the
// operator chooses) by the report engine.
// Every operator sees the alarms; the rights table decides who opens the
// rules from here (`MnuAlarmPravila`).
class FrmAlarmi final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmAlarmi)

public:
    FrmAlarmi(Application &app, QWidget *parent = nullptr);
    ~FrmAlarmi() override;

    void refresh();
    const QList<alarms::AlarmEntry> &entries() const { return m_entries; }
    // Acknowledges the selected rows; how many changed.
    int acknowledgeSelected();
    // The listed alarms as a report; the engine's error text.
    QString print(reports::ReportDestination destination, const QString &pdfFile = QString());
    // "PDF": asks for the file and writes the listed alarms into it; the
    // file written, or empty when none was (cancelled or failed).
    QString savePdf();
    // Opens the rule editor (when the rights allow it).
    void openRules();
    // Dialog seams for tests: the file chooser (the folder and the name it
    // proposes; empty: cancelled) and the messages.
    using FileChooser = std::function<QString(const QString &folder, const QString &name)>;
    void setFileChooser(FileChooser choose) { m_choose = std::move(choose); }
    void setMessenger(std::function<void(const QString &)> tell) { m_tell = std::move(tell); }

private:
    void updateRights();

    Application &m_app;
    QStandardItemModel *m_model = nullptr;
    QCheckBox *m_onlyOpen = nullptr;
    QPushButton *m_acknowledge = nullptr;
    QPushButton *m_rules = nullptr;
    QList<alarms::AlarmEntry> m_entries;
    FileChooser m_choose;
    std::function<void(const QString &)> m_tell;
};

} // namespace velmora
