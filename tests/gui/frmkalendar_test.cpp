// "Kalendar" over a real encrypted call database, offscreen: a year without
// a calendar, its creation from the weekly pattern (and the question before
// it is made again), the month grid with its red non-working days, and a
// holiday set in the day frame that prices the next call of that day
// off-peak.
#include "tariffwindowfixture.h"

#include "core/tariff/calendar.h"
#include "gui/foundation/plaintext.h"
#include "gui/tariff/frmkalendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace velmora;

// The fixture gives the database, the message sink, exec, count, impulses and the tariff helpers
// used below.
class FrmKalendarTest : public QObject, private test::TariffWindowFixture
{
    Q_OBJECT

    static QLabel *day(const FrmKalendar &w, int index)
    {
        // Returns the day label at a position of the month grid; position 0 is the first cell,
        // which can belong to the previous month.
        return w.findChild<QLabel *>(QStringLiteral("LblDan_%1").arg(index));
    }
    static QColor textColour(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

private slots:
    // Each slot starts on a freshly opened database holding a single call, dated 2023.
    void init()
    {
        QVERIFY(open());
        exec(QStringLiteral("INSERT INTO Log (Datum, CO, Cena) VALUES ('2023-05-04 10:00:00', '01', 0)"));
    }
    void cleanup() { close(); }

    void aYearWithoutCalendarIsCreatedFromThePattern()
    {
        // The window opens on 10 February 2024, a year that has no calendar yet.
        FrmKalendar w(m_db, QDate(2024, 2, 10));
        w.show();
        auto *years = w.findChild<QComboBox *>(QStringLiteral("CmbGodina"));
        auto *months = w.findChild<QComboBox *>(QStringLiteral("CmbMesec"));
        auto *notice = w.findChild<QLabel *>(QStringLiteral("LblObavestenje"));
        auto *create = w.findChild<QPushButton *>(QStringLiteral("Command1"));
        auto *change = w.findChild<QPushButton *>(QStringLiteral("Command2"));
        auto *frame = w.findChild<QGroupBox *>(QStringLiteral("Frame3"));
        auto *monthFrame = w.findChild<QGroupBox *>(QStringLiteral("Frame1"));
        QVERIFY(years && months && notice && create && change && frame && monthFrame);
        // Two years are offered here, with 2024 chosen.
        QCOMPARE(years->count(), 2);
        QCOMPARE(years->currentText(), QStringLiteral("2024"));
        QCOMPARE(months->currentText(), QStringLiteral("Februar"));
        QCOMPARE(notice->text(), QStringLiteral("Kalendar za godinu 2024 ne postoji \r\n Morate ga kreirati"));
        QVERIFY(create->isVisible());
        QVERIFY(!change->isVisible());
        QVERIFY(!monthFrame->isEnabled());

        // February 2024 begins on a Thursday and has 29 days; no day is red.
        QCOMPARE(day(w, 3)->text(), QStringLiteral("1"));
        QCOMPARE(day(w, 31)->text(), QStringLiteral("29"));
        QCOMPARE(day(w, 32)->text(), QStringLiteral("1")); // March
        QCOMPARE(day(w, 0)->text(), QStringLiteral("29")); // January
        QCOMPARE(day(w, 0)->frameShape(), QFrame::NoFrame);
        for (int i = 3; i <= 31; ++i)
            QVERIFY(textColour(day(w, i)) != QColor(Qt::red));

        // Command1 opens the weekly pattern frame for the year.
        create->click();
        QVERIFY(frame->isVisible());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LblGodina"))->text(), QStringLiteral("2024"));
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("Check1_0"))->isChecked());
        QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("Check1_5"))->isChecked());
        QVERIFY(!w.findChild<QLineEdit *>(QStringLiteral("TxtOd_6"))->isEnabled());
        // Cell 2 of the pattern is Wednesday; 08:00 is stored as 8 * 60 = 480 minutes, checked
        // below on Wednesday 7 February.
        w.findChild<QLineEdit *>(QStringLiteral("TxtOd_2"))->setText(QStringLiteral("08:00"));
        QStringList questions;
        // The asker records each question and answers No, so any unwanted question shows up in the
        // list.
        w.setQuestionAsker([&](const QString &q) {
            questions << q;
            return false;
        });
        // Creating a year that does not yet exist asks nothing.
        w.findChild<QPushButton *>(QStringLiteral("Command3"))->click();
        QVERIFY(questions.isEmpty());
        QCOMPARE(m_sink.messages, QStringList{QStringLiteral("Inicijalni kalendar za 2024 godinu je kreiran")});
        // 2024 is a leap year starting on Monday: 366 days, which hold 52 Saturdays and 52
        // Sundays, so 104 weekend days.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar")), 366);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar WHERE Vikend = 1 AND RadniDan = 0")), 104);
        QCOMPARE(count(QStringLiteral("SELECT VremeOd FROM Kalendar WHERE Datum = '2024-02-07 00:00:00'")), 480);
        QVERIFY(!frame->isVisible());
        QVERIFY(!create->isVisible());
        QVERIFY(change->isVisible());
        QVERIFY(!notice->isVisible());
        QVERIFY(monthFrame->isEnabled());
        // Saturday 3 and Sunday 4 February are red, weekend tool tips.
        QCOMPARE(textColour(day(w, 5)), QColor(Qt::red));
        QCOMPARE(textColour(day(w, 6)), QColor(Qt::red));
        QVERIFY(day(w, 5)->toolTip().contains(QStringLiteral("Vikend")));
        QVERIFY(textColour(day(w, 7)) != QColor(Qt::red));

        // Made again only after "Yes"; the pattern is read back from the year.
        change->click();
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("TxtOd_2"))->text(), QStringLiteral("08:00"));
        // With Check1_5 checked, the rebuilt year has 52 weekend days in place of 104.
        w.findChild<QCheckBox *>(QStringLiteral("Check1_5"))->setChecked(true);
        w.findChild<QPushButton *>(QStringLiteral("Command3"))->click();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first(), QStringLiteral("Kalendar za Godinu 2024 postoji \r\nPonovnim kreiranjem "
                                                   "Inicijalnog kalendara biće prebrisana sva pojedinačna "
                                                   "podešavanja\r\nDa li želite da nastavite"));
        // After No the stored year is untouched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar WHERE Vikend = 1")), 104);
        w.setQuestionAsker([](const QString &) { return true; });
        w.findChild<QPushButton *>(QStringLiteral("Command3"))->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar WHERE Vikend = 1")), 52);
        // Rebuilding replaces the year's days; the row count stays 366.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar")), 366);
    }

    // The acceptance path: a holiday set on a Wednesday turns red, gets its
    // name as tool tip and makes the next call of that day off-peak.
    void aHolidayMakesTheNextCallOffPeak()
    {
        // Builds an off-peak tariff and the 2025 calendar from the default pattern before the
        // window opens.
        addOffPeakTariff();
        Calendar(m_db).createYear(2025, defaultWeekPattern());
        const QDate wednesday(2025, 3, 5);
        // A working Wednesday at noon costs 5 impulses before the change.
        QCOMPARE(impulses(wednesday, QStringLiteral("12:00")), 5.0f);

        FrmKalendar w(m_db, QDate(2025, 3, 1));
        w.show();
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("CmbMesec"))->currentText(), QStringLiteral("Mart"));
        // March 2025 begins on a Saturday: the 5th is label 9.
        QLabel *label = day(w, 9);
        QCOMPARE(label->text(), QStringLiteral("5"));
        // A double click on a day label opens the day frame.
        QTest::mouseDClick(label, Qt::LeftButton);
        auto *frame = w.findChild<QGroupBox *>(QStringLiteral("Frame2"));
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->title(), QStringLiteral("5 Mart 2025"));
        // This label shows the date as MM/dd/yyyy.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblDatumModify"))->text(), QStringLiteral("03/05/2025"));
        auto *working = w.findChild<QCheckBox *>(QStringLiteral("CheckRadniDan"));
        QVERIFY(working->isChecked());
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("RadOd"))->text(), QStringLiteral("09:00"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("Text1"))->maxLength(), 30);

        working->setChecked(false);
        // The tool tip is compared with plainToolTip of the typed text, not with the raw text,
        // whose angle brackets look like markup.
        w.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("Dan <praznik>"));
        // 16:30 is stored as 16 * 60 + 30 = 990 minutes.
        w.findChild<QLineEdit *>(QStringLiteral("RadDo"))->setText(QStringLiteral("16:30"));
        w.findChild<QPushButton *>(QStringLiteral("Command4"))->click();
        QVERIFY(!frame->isVisible());
        QCOMPARE(textColour(label), QColor(Qt::red));
        QCOMPARE(label->toolTip(), plainToolTip(QStringLiteral("Dan <praznik>")));
        const CalendarDay stored = *Calendar(m_db).day(wednesday);
        QVERIFY(stored.isHoliday());
        QCOMPARE(stored.to, 990);
        // As a holiday the same Wednesday noon call now costs 3 impulses.
        QCOMPARE(impulses(wednesday, QStringLiteral("12:00")), 3.0f);

        // A day frame left with "Odustani" stores nothing.
        QTest::mouseDClick(label, Qt::LeftButton);
        working->setChecked(true);
        w.findChild<QPushButton *>(QStringLiteral("Command5"))->click();
        QVERIFY(Calendar(m_db).day(wednesday)->isHoliday());
        QVERIFY(m_sink.messages.isEmpty());
    }
};

QTEST_MAIN(FrmKalendarTest)
#include "frmkalendar_test.moc"
