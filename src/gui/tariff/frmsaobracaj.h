#pragma once

#include "core/tariff/calendar.h"

#include <QDate>
#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velmora {

namespace db {
class Connection;
}

// "Saobracaj": the two off-peak periods of working days, Saturdays and
// Sundays ("HH:MM" fields over the period settings) and the tree of this
// year's holidays, whose checked days "Upisi" stores in Praznici.  The
// fields show exactly the periods that price; a time that is no time of day
// is refused by name and nothing is stored.  Stored periods price the next
// call.
class FrmSaobracaj final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSaobracaj)

public:
    // `today` gives the year of the holiday tree.
    FrmSaobracaj(db::Connection &conn, const QDate &today, QWidget *parent = nullptr);

    QTreeWidget *holidayTree() const { return m_tree; }

private:
    void save();
    void toggleHolidays();
    void buildHolidays();

    Calendar m_calendar;
    QDate m_today;
    std::array<QLineEdit *, 12> m_fields{};
    std::array<QLabel *, 6> m_sides{}; // "Od", "Do" of each group
    QPushButton *m_holidays = nullptr;
    QTreeWidget *m_tree = nullptr;
};

} // namespace velmora
