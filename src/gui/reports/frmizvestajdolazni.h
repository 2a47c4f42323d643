#pragma once

#include "core/db/database.h"
#include "core/reports/listreport.h"
#include "core/reports/missedcalls.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportwindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace velmora {

class Site;

// "Incoming Calls": the incoming calls of a period given by date and time
// of day, narrowed by extension, room, caller prefixes, excluded numbers,
// answered or missed and working hours, with the call-back list of the
// callers whose last call was missed.
class FrmIzvestajDolazni final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmIzvestajDolazni)

public:
    FrmIzvestajDolazni(const Site &site, const QString &databasePath, const QString &key, QWidget *parent = nullptr);
    ~FrmIzvestajDolazni() override;

    reports::ListReportModel *model() const { return m_model.get(); }
    QLineEdit *vremeOd() const { return m_vremeOd; }
    QLineEdit *vremeDo() const { return m_vremeDo; }
    const reports::MissedCallRule &missedRule() const { return m_rule; }

    void refresh();
    // The report to the preview, the printer or a PDF; custom: the
    // installer's own template.  Returns the engine's error text.
    QString print(reports::ReportDestination destination, bool custom = false, const QString &pdfFile = QString());
    // The callers whose last call of the period was missed, once each.
    QString printCallBack(reports::ReportDestination destination, const QString &pdfFile = QString());
    QString title() const;

    // "hh:mm" one hour on or back, wrapping round the day.
    static QString stepHour(const QString &time, int hours);
    // Hour at most 24, minute at most 60.
    static bool isValidTime(const QString &time);

private:
    void buildFilters();
    void onTimeChanged(QLineEdit *field);
    bool periodValid() const;
    // Before a print: the dates and times are valid, or the user is told
    // which field is wrong and nothing is printed.
    bool confirmPeriod();
    reports::ListPeriod periodChosen() const;
    // The filter's conditions; `forPrint` leaves out the registered-line test.
    QList<reports::ListCondition> conditions(bool forPrint) const;
    QList<reports::ListFilter> filters() const;
    QString startEngine(const QString &templatePath, const QString &title, reports::ReportDestination destination,
                        const QString &pdfFile);

    const Site &m_site;
    QString m_databasePath;
    QString m_key;
    bool m_hotel = false;
    bool m_earlierData = false;
    reports::MissedCallRule m_rule;
    db::Connection m_conn;
    std::unique_ptr<reports::ListReportModel> m_model;
    reports::ReportEngine m_engine;

    QLineEdit *m_vremeOd = nullptr;
    QLineEdit *m_vremeDo = nullptr;
    QComboBox *m_combo2 = nullptr;
    QComboBox *m_cmbSoba = nullptr;
    QLineEdit *m_txtBiraniBroj = nullptr;
    QLineEdit *m_txtOsimBroja = nullptr;
    QCheckBox *m_checkOdziv = nullptr;
    QGroupBox *m_framePozivi = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check2 = nullptr;
    QCheckBox *m_checkAnswered = nullptr;
    QCheckBox *m_checkReceived = nullptr;
};

} // namespace velmora
