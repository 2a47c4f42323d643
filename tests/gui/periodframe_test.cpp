// The period frame of the report windows: steps rewrite one field, a change
// either refreshes (both dates valid, one signal) or paints only the changed
// field and stays quiet; names and tooltips the windows rely on.
#include "gui/reports/periodframe.h"

#include "messageboxcatcher.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace velmora;

// Each test builds its own PeriodFrame, so signal counts and colours start fresh.
class PeriodFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void stepButtons_data();
    void stepButtons();
    void namesTooltipsAndMask();
    void invalidChangePaintsOnlyTheChangedField();
    void typingADateRefreshesOnceWhenBothAreValid();
    void setPeriodAndDanasRefreshOnce();
    void anImpossibleDateRefusesTheActionWithTheFramesMessage();

private:
    // The Base palette colour is the field's background, which the frame sets to invalidColour for
    // a date it cannot read.
    static QColor base(QLineEdit *field) { return field->palette().color(QPalette::Base); }
};

void PeriodFrameTest::stepButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("second"); // the button steps DatumDo
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // 31 January plus one month overflows the 29 days of February 2024 by two days and lands on 2
    // March.
    QTest::newRow("month on, day 31 carries over") << "CmdNextMonth1" << false << "31.01.2024"
                                                   << "02.03.2024";
    QTest::newRow("day back into a leap day") << "CmdPreviousDate1" << false << "01.03.2024"
                                              << "29.02.2024";
    QTest::newRow("month back") << "cmdPreviousMonth1" << false << "15.03.2024"
                                << "15.02.2024";
    QTest::newRow("day on into a new year") << "CmdNextDate1" << false << "31.12.2024"
                                            << "01.01.2025";
    QTest::newRow("to: month on") << "CmdNextMonth2" << true << "31.01.2024"
                                  << "02.03.2024";
    QTest::newRow("to: day back") << "CmdPreviousDate2" << true << "01.03.2024"
                                  << "29.02.2024";
    QTest::newRow("to: month back into the old year") << "cmdPreviousMonth2" << true << "10.01.2024"
                                                      << "10.12.2023";
    QTest::newRow("to: day on") << "CmdNextDate2" << true << "28.02.2023"
                                << "01.03.2023";
    // An unreadable date such as 31.02.2024 is stepped from 30.12.1899, so one day on gives
    // 31.12.1899.
    QTest::newRow("unreadable starts from 30.12.1899") << "CmdNextDate2" << true << "31.02.2024"
                                                       << "31.12.1899";
    // An empty field also starts from 30.12.1899, and one month back gives 30.11.1899.
    QTest::newRow("empty starts from 30.12.1899") << "cmdPreviousMonth1" << false << ""
                                                  << "30.11.1899";
}

void PeriodFrameTest::stepButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, second);
    QFETCH(QString, before);
    QFETCH(QString, after);

    PeriodFrame frame;
    // Both fields first get valid dates, so the untouched field has a known text to compare
    // afterwards.
    frame.setPeriod(QStringLiteral("05.05.2020"), QStringLiteral("06.06.2020"));
    QLineEdit *stepped = second ? frame.datumDoField() : frame.datumOdField();
    QLineEdit *other = second ? frame.datumOdField() : frame.datumDoField();
    const QString otherText = other->text();
    // The field is written directly to set the starting point for the step.
    stepped->setText(before);

    auto *b = frame.findChild<QAbstractButton *>(button);
    QVERIFY(b);
    b->click();
    QCOMPARE(stepped->text(), after);
    // A step rewrites only its own field; the other keeps its text.
    QCOMPARE(other->text(), otherText);
}

void PeriodFrameTest::namesTooltipsAndMask()
{
    PeriodFrame frame;
    QCOMPARE(frame.title(), QStringLiteral("Period"));
    const struct
    {
        const char *name;
        const char *tip;
    } steps[] = {
        {"cmdPreviousMonth1", "mesec dana unazad"}, {"CmdNextMonth1", "mesec dana unapred"},
        {"CmdPreviousDate1", "1 dan unazad"},       {"CmdNextDate1", "1 dan unapred"},
        {"cmdPreviousMonth2", "mesec dana unazad"}, {"CmdNextMonth2", "mesec dana unapred"},
        {"CmdPreviousDate2", "1 dan unazad"},       {"CmdNextDate2", "1 dan unapred"},
    };
    for (const auto &s : steps) {
        auto *b = frame.findChild<QToolButton *>(QLatin1String(s.name));
        QVERIFY2(b, s.name);
        QCOMPARE(b->toolTip(), QString::fromUtf8(s.tip));
    }
    // Eight step tool buttons plus the Danas push button.
    QCOMPARE(frame.findChildren<QAbstractButton *>().size(), 9);

    for (const char *name : {"DatumOd", "DatumDo"}) {
        auto *field = frame.findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY2(field, name);
        // The mask accepts digits only, with fixed dots, and shows empty places as underscores.
        QCOMPARE(field->inputMask(), QStringLiteral("99.99.9999;_"));
    }
    QCOMPARE(frame.datumOdField()->objectName(), QStringLiteral("DatumOd"));
    QStringList labels;
    for (QLabel *label : frame.findChildren<QLabel *>())
        labels << label->text();
    // Labels are found in creation order, Od before Do, and the first one is the buddy of the from
    // field.
    QCOMPARE(labels, (QStringList{"Od", "Do"}));
    QCOMPARE(frame.findChildren<QLabel *>().first()->buddy(), frame.datumOdField());

    QCOMPARE(frame.todayButton()->text(), QStringLiteral("Danas"));
    QCOMPARE(frame.todayButton()->objectName(), QStringLiteral("Command1"));
    // A window may rename the Danas button, as the occupancy windows expect a CmdDanas.
    // todayButton must still return the same button after the rename.
    frame.todayButton()->setObjectName(QStringLiteral("CmdDanas"));
    QCOMPARE(frame.findChild<QPushButton *>(QStringLiteral("CmdDanas")), frame.todayButton());
}

void PeriodFrameTest::invalidChangePaintsOnlyTheChangedField()
{
    PeriodFrame frame;
    frame.setPeriod(QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
    const QColor normal = base(frame.datumOdField());
    // The normal background must differ from the invalid one, or the colour checks below would
    // prove nothing.
    QVERIFY(normal != PeriodFrame::invalidColour());
    QSignalSpy changed(&frame, &PeriodFrame::periodChanged);

    // 31 February does not exist. Only the Do field turns invalid, and no periodChanged is sent.
    frame.setDatumDo(QStringLiteral("31.02.2024"));
    QCOMPARE(base(frame.datumDoField()), PeriodFrame::invalidColour());
    QCOMPARE(base(frame.datumOdField()), normal);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!frame.isValid());

    // A valid change while the other field is wrong: that field is the changed one.
    frame.setDatumOd(QStringLiteral("02.03.2024"));
    QCOMPARE(base(frame.datumOdField()), PeriodFrame::invalidColour());
    QCOMPARE(changed.count(), 0);

    // 29.02.2024 exists because 2024 is a leap year. Both fields turn normal, and one signal is
    // sent even though Do is now before Od: the order of the dates is not checked.
    frame.setDatumDo(QStringLiteral("29.02.2024"));
    QCOMPARE(base(frame.datumOdField()), normal);
    QCOMPARE(base(frame.datumDoField()), normal);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(frame.datumOd(), QStringLiteral("02.03.2024"));
    QCOMPARE(frame.datumDo(), QStringLiteral("29.02.2024"));
}

void PeriodFrameTest::typingADateRefreshesOnceWhenBothAreValid()
{
    PeriodFrame frame;
    frame.setPeriod(QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
    QSignalSpy changed(&frame, &PeriodFrame::periodChanged);

    QLineEdit *field = frame.datumOdField();
    field->selectAll();
    // Deleting the whole text leaves only mask blanks, which are unreadable, so the field is
    // painted invalid at once.
    QTest::keyClick(field, Qt::Key_Delete);
    QCOMPARE(base(field), PeriodFrame::invalidColour());
    field->setCursorPosition(0);
    // Only the digits are typed; the mask supplies the dots. Partial dates along the way send
    // nothing, and the signal comes once, when the eighth digit completes a valid date.
    QTest::keyClicks(field, QStringLiteral("05072024"));
    QCOMPARE(frame.datumOd(), QStringLiteral("05.07.2024"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(base(field) != PeriodFrame::invalidColour());
}

void PeriodFrameTest::setPeriodAndDanasRefreshOnce()
{
    PeriodFrame frame;
    QSignalSpy changed(&frame, &PeriodFrame::periodChanged);
    // The window's first refresh: both fields written from empty.
    frame.setPeriod(QStringLiteral("01.01.2024"), QStringLiteral("15.06.2024"));
    QCOMPARE(changed.count(), 1);
    frame.setPeriod(QStringLiteral("01.01.2024"), QStringLiteral("15.06.2024"));
    QCOMPARE(changed.count(), 1); // nothing changed, nothing to refresh

    // "1.1.2024" does not fill the mask's two-digit places, so Do becomes unreadable and is
    // painted.
    frame.setDatumDo(QStringLiteral("1.1.2024"));
    QCOMPARE(base(frame.datumDoField()), PeriodFrame::invalidColour());
    // The date is read before and after the click, so a run that crosses midnight still passes.
    const QDate before = QDate::currentDate();
    frame.todayButton()->click();
    const QStringList today = {before.toString(QStringLiteral("dd.MM.yyyy")),
                               QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))};
    QVERIFY(today.contains(frame.datumOd()));
    // Danas sets both fields to the same day and clears the invalid paint.
    QCOMPARE(frame.datumDo(), frame.datumOd());
    QVERIFY(base(frame.datumDoField()) != PeriodFrame::invalidColour());
    QCOMPARE(changed.count(), 2);

    // 31 April does not exist, so setPeriod sends no signal and paints only Do.
    frame.setPeriod(QStringLiteral("01.01.2024"), QStringLiteral("31.04.2024"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(base(frame.datumDoField()), PeriodFrame::invalidColour());
}

void PeriodFrameTest::anImpossibleDateRefusesTheActionWithTheFramesMessage()
{
    PeriodFrame frame;
    // The frame is shown so its message box has a parent window to be modal over.
    frame.show();
    frame.setPeriod(QStringLiteral("01.02.2026"), QStringLiteral("28.02.2026"));
    {
        // The catcher is scoped, so its polling timer stops before the cases below create their
        // own.
        testing::MessageBoxCatcher boxes;
        QVERIFY(frame.confirmValid());
        QVERIFY(frame.invalidMessage().isEmpty());
        QVERIFY(boxes.texts.isEmpty());
    }

    const struct
    {
        const char *from;
        const char *to;
        const char *field;
        const char *shown;
    } cases[] = {
        {"31.02.2026", "28.02.2026", "Od", "31.02.2026"},
        {"01.02.2026", "30.02.2026", "Do", "30.02.2026"},
        {"00.00.0000", "28.02.2026", "Od", "00.00.0000"},
    };
    for (const auto &c : cases) {
        frame.setPeriod(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        testing::MessageBoxCatcher boxes;
        QVERIFY(!frame.confirmValid());
        // Exactly one box per refused action, holding the same text that invalidMessage returns.
        QCOMPARE(boxes.texts.size(), 1);
        const QString text = boxes.texts.first();
        QCOMPARE(text, frame.invalidMessage());
        // The message names the wrong field inside „ and “ quotes.
        QVERIFY2(text.contains(QStringLiteral("„") + QString::fromLatin1(c.field) + QStringLiteral("“")),
                 qPrintable(text));
        QVERIFY2(text.contains(QString::fromLatin1(c.shown)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("dd.MM.yyyy")), qPrintable(text));
        // Nothing internal reaches the user.
        QVERIFY(!text.contains(QStringLiteral("Subroutine")) && !text.contains(QStringLiteral("_Click")));
        // The case's field name tells which line edit should now be selected.
        QLineEdit *wrong = QString::fromLatin1(c.field) == u"Od" ? frame.datumOdField() : frame.datumDoField();
        // The wrong field is selected for the correction.
        QCOMPARE(wrong->selectedText(), wrong->text());
    }
}

QTEST_MAIN(PeriodFrameTest)
#include "periodframe_test.moc"
