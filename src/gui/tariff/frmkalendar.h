#pragma once

#include "core/tariff/calendar.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

namespace db {
class Connection;
}

// "Kalendar": the month grid of a year's calendar (working days in the
// button text colour, non-working days red), the day frame that changes one
// day's working flag, hours and name, and the frame that creates a year
// from a weekly pattern.  Pricing reads the calendar for every call, so a
// change counts from the next call.
class FrmKalendar final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmKalendar)

public:
    using Asker = std::function<bool(const QString &question)>;

    // `today` decides the years offered and the month shown first.
    FrmKalendar(db::Connection &conn, const QDate &today, QWidget *parent = nullptr);

    // A Yes/No question's answer (default: a message box).
    void setQuestionAsker(Asker asker) { m_ask = std::move(asker); }
    // The day frame for a day of the month shown (a double click on it).
    void editDay(int day);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseYear();
    void drawMonth();
    void saveDay();
    void closeDay();
    void openCreation(bool fromYear);
    void createYear();
    int year() const;
    int month() const;

    Calendar m_calendar;
    QDate m_today;
    Asker m_ask;

    QComboBox *m_years = nullptr;
    QComboBox *m_months = nullptr;
    QGroupBox *m_monthFrame = nullptr;
    std::array<QLabel *, 42> m_days{};
    QLabel *m_notice = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_change = nullptr;

    QGroupBox *m_dayFrame = nullptr;
    QCheckBox *m_working = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_dayModify = nullptr;
    QDate m_editedDay;

    QGroupBox *m_creationFrame = nullptr;
    QLabel *m_creationYear = nullptr;
    std::array<QCheckBox *, 7> m_weekdays{};
    std::array<QLineEdit *, 7> m_weekdayFrom{};
    std::array<QLineEdit *, 7> m_weekdayTo{};
};

} // namespace velmora
