// "Saobracaj" over a real encrypted call database and settings file,
// offscreen: the fields showing the periods that price, periods stored by
// "Upisi" pricing the next call, an impossible time refused by name,
// "Odustani" storing nothing, and the holiday tree rewriting Praznici.
#include "tariffwindowfixture.h"

#include "core/tariff/calendar.h"
#include "gui/tariff/frmsaobracaj.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace velmora;

// Drives the FrmSaobracaj window offscreen over the fixture's database and settings file, which
// init reopens and cleanup closes around every test. Periods are typed into the named fields and
// saved with CmdOk. The test then reads the Startup keys, where each time is stored as minutes
// since midnight (21:00 is 1260), and prices calls through impulses(): 3 impulses inside a stored
// period against 5 outside shows the period took effect. The holiday test marks calendar days as
// not working, opens the tree with Command1, and checks what CmdOk writes to Praznici.
class FrmSaobracajTest : public QObject, private test::TariffWindowFixture
{
    Q_OBJECT

    static QLineEdit *field(const FrmSaobracaj &w, const char *name)
    {
        // Looks a field up by object name; a null result means the window has no child of that
        // name.
        return w.findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    static QStringList names()
    {
        // The twelve period fields: two from/to pairs for each of the Mask, Subota and Nedelja
        // groups, matching Startup keys such as od1 and Subotaod2.
        return {"MaskOd1",   "MaskDo1",   "MaskOd2",    "MaskDo2",    "SubotaOd1",  "SubotaDo1",
                "SubotaOd2", "SubotaDo2", "NedeljaOd1", "NedeljaDo1", "NedeljaOd2", "NedeljaDo2"};
    }
    static QByteArray settingsBytes()
    {
        QFile f(AppFolder::settingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    static QString key(const char *name)
    {
        return settings().GetIniValue(QStringLiteral("Startup"), QString::fromLatin1(name), QStringLiteral("<none>"));
    }

private slots:
    void init()
    {
        // Fails the test at once if the fixture cannot open its database, rather than running
        // every check against nothing.
        QVERIFY(open());
    }
    void cleanup() { close(); }

    // A fresh settings file has no periods, and the window says so: every
    // field shows what pricing holds (00:00), and Upisi of what is shown
    // leaves the pricing as it was.
    void aFreshFileShowsThePeriodsThatPrice()
    {
        addOffPeakTariff();
        FrmSaobracaj w(m_db, QDate(2025, 3, 1));
        w.show();
        for (const QString &n : names())
            QCOMPARE(field(w, n.toLatin1().constData())->text(), QStringLiteral("00:00"));
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("Command1")));
        // The holiday tree stays hidden until Command1 is pressed.
        QVERIFY(!w.holidayTree()->isVisible());
        w.findChild<QPushButton *>(QStringLiteral("CmdOk"))->click();
        QVERIFY(!w.isVisible());
        // Saving the unchanged 00:00 values writes no od1 key, so the file still has no periods.
        QCOMPARE(key("od1"), QStringLiteral("<none>"));
        // Wednesday 05:49 still prices at the out-of-period 5, so saving the shown values changed
        // no pricing.
        QCOMPARE(impulses(QDate(2025, 3, 5), QStringLiteral("05:49")), 5.0f);
    }

    // Periods already in the settings price the calls before the window is
    // ever saved, exactly as it then shows them.
    void storedPeriodsPriceAsShown()
    {
        addOffPeakTariff();
        // Times are stored as minutes since midnight: 1260 is 21 × 60, shown as 21:00; 420 is
        // 07:00, 900 is 15:00 and 1020 is 17:00.
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("od1"), QStringLiteral("1260"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("do1"), QStringLiteral("420"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("od2"), QStringLiteral("900"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("do2"), QStringLiteral("1020"));
        FrmSaobracaj w(m_db, QDate(2025, 3, 1));
        QCOMPARE(field(w, "MaskOd1")->text(), QStringLiteral("21:00"));
        QCOMPARE(field(w, "MaskDo1")->text(), QStringLiteral("07:00"));
        QCOMPARE(field(w, "MaskOd2")->text(), QStringLiteral("15:00"));
        QCOMPARE(field(w, "MaskDo2")->text(), QStringLiteral("17:00"));
        const QDate wednesday(2025, 3, 5);
        // 05:49 lies in 21:00–07:00, a period that runs over midnight, and prices 3; 15:10 lies in
        // 15:00–17:00; noon lies in neither and prices 5.
        QCOMPARE(impulses(wednesday, QStringLiteral("05:49")), 3.0f);
        QCOMPARE(impulses(wednesday, QStringLiteral("15:10")), 3.0f);
        QCOMPARE(impulses(wednesday, QStringLiteral("12:00")), 5.0f);
    }

    // Stored periods price the next call; an impossible time is refused by
    // name with the window open and the settings file untouched.
    void storedPeriodsPriceTheNextCall()
    {
        addOffPeakTariff();
        const QDate wednesday(2025, 3, 5);
        // Before anything is saved, 22:30 prices at the full 5.
        QCOMPARE(impulses(wednesday, QStringLiteral("22:30")), 5.0f);

        FrmSaobracaj w(m_db, QDate(2025, 3, 1));
        w.show();
        field(w, "MaskOd1")->setText(QStringLiteral("21:00"));
        field(w, "MaskDo1")->setText(QStringLiteral("07:00"));
        field(w, "MaskOd2")->setText(QStringLiteral("15:00"));
        field(w, "MaskDo2")->setText(QStringLiteral("17:00"));
        field(w, "SubotaOd2")->setText(QStringLiteral("15:00"));
        // 24:00 is accepted as the end of the day and is stored as 1440.
        field(w, "SubotaDo2")->setText(QStringLiteral("24:00"));
        // Snapshot of the file bytes, compared after each refused save.
        const QByteArray before = settingsBytes();
        // Each value breaks one limit: an hour over 24, a time past 24:00, and a minute of 60.
        for (const char *bad : {"25:61", "24:01", "12:60"}) {
            field(w, "MaskOd1")->setText(QString::fromLatin1(bad));
            // Cleared each round so the count below holds only this click's message.
            m_sink.messages.clear();
            w.findChild<QPushButton *>(QStringLiteral("CmdOk"))->click();
            // A refused save keeps the window open, with the other typed values kept for the later
            // successful save.
            QVERIFY(w.isVisible());
            QCOMPARE(m_sink.messages.size(), 1);
            // The message names the field by its label, in quotes.
            QVERIFY2(m_sink.messages.first().contains(QStringLiteral("\"Radnim danima 1. Od\"")),
                     qPrintable(m_sink.messages.first()));
            // Not even the valid fields are written; the file is byte for byte as before.
            QCOMPARE(settingsBytes(), before);
            QCOMPARE(impulses(wednesday, QStringLiteral("22:30")), 5.0f);
        }
        // With a valid time back in place, the same save succeeds and closes the window.
        field(w, "MaskOd1")->setText(QStringLiteral("21:00"));
        m_sink.messages.clear();
        w.findChild<QPushButton *>(QStringLiteral("CmdOk"))->click();
        QVERIFY(!w.isVisible());
        QVERIFY(m_sink.messages.isEmpty());
        // Every typed time is stored in minutes: 21:00 → 1260, 07:00 → 420, 15:00 → 900, 17:00 →
        // 1020, and for Subota 15:00 → 900 and 24:00 → 1440.
        QCOMPARE(key("od1"), QStringLiteral("1260"));
        QCOMPARE(key("do1"), QStringLiteral("420"));
        QCOMPARE(key("od2"), QStringLiteral("900"));
        QCOMPARE(key("do2"), QStringLiteral("1020"));
        QCOMPARE(key("Subotaod2"), QStringLiteral("900"));
        QCOMPARE(key("Subotado2"), QStringLiteral("1440"));
        QCOMPARE(key("Nedeljaod1"), QStringLiteral("<none>")); // unchanged 00:00 is not written
        // The tree was never opened: Praznici is left as it was.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Praznici")), 0);

        // Pricing reads the new keys at once: 22:30 and 16:00 now fall inside periods and price 3,
        // while noon still prices 5.
        QCOMPARE(impulses(wednesday, QStringLiteral("22:30")), 3.0f);
        QCOMPARE(impulses(wednesday, QStringLiteral("16:00")), 3.0f);
        QCOMPARE(impulses(wednesday, QStringLiteral("12:00")), 5.0f);
        // Saturday 8 March at 16:00 prices 3, inside the stored Subota 15:00–24:00 pair.
        QCOMPARE(impulses(QDate(2025, 3, 8), QStringLiteral("16:00")), 3.0f);
    }

    void cancelStoresNothing()
    {
        FrmSaobracaj w(m_db, QDate(2025, 3, 1));
        field(w, "MaskOd1")->setText(QStringLiteral("22:00"));
        // CmdCancel drops the typed 22:00 without writing it.
        w.findChild<QPushButton *>(QStringLiteral("CmdCancel"))->click();
        QCOMPARE(key("od1"), QStringLiteral("<none>"));
    }

    void theHolidayTreeRewritesPraznici()
    {
        Calendar calendar(m_db);
        // Builds the 2025 days, so that day() finds each date below.
        calendar.createYear(2025, defaultWeekPattern());
        for (const QDate &d : {QDate(2025, 1, 1), QDate(2025, 1, 7), QDate(2025, 12, 25)}) {
            CalendarDay day = *calendar.day(d);
            // A day that is not working is shown checked in the tree, and isHoliday() reports it
            // at the end of the test.
            day.working = false;
            calendar.updateDay(day);
        }
        FrmSaobracaj w(m_db, QDate(2025, 6, 1));
        w.show();
        auto *toggle = w.findChild<QPushButton *>(QStringLiteral("Command1"));
        // The first press of Command1 builds and shows the tree.
        toggle->click();
        QTreeWidget *tree = w.holidayTree();
        QVERIFY(tree->isVisible());
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("2025 Praznici"));
        QCOMPARE(root->childCount(), 12);
        // A month's label carries its count of checked days after two spaces: January has 1 and 7
        // January, December has 25 December, and February, with none, shows no count.
        QCOMPARE(root->child(0)->text(0), QStringLiteral("Januar  (2)"));
        QCOMPARE(root->child(1)->text(0), QStringLiteral("Februar"));
        QCOMPARE(root->child(11)->text(0), QStringLiteral("Decembar  (1)"));
        // There is one child per day: 28 for February 2025, which is not a leap year.
        QCOMPARE(root->child(1)->childCount(), 28);
        // Days are zero-based children, so index 6 is the 7th.
        QTreeWidgetItem *jan7 = root->child(0)->child(6);
        QVERIFY(jan7->text(0).startsWith(QStringLiteral("7 ")));
        QCOMPARE(jan7->checkState(0), Qt::Checked);

        // Uncheck 7 January, check 1 May.
        jan7->setCheckState(0, Qt::Unchecked);
        // Month index 4 is May, and its child 0 is 1 May.
        root->child(4)->child(0)->setCheckState(0, Qt::Checked);
        // A row from another year is added after the window loaded. It is gone after the save, so
        // CmdOk rewrites Praznici from the tree's checks rather than adding to it.
        exec(QStringLiteral("INSERT INTO Praznici (Datum, Naziv) VALUES ('2020-01-01 00:00:00', 'x')"));
        w.findChild<QPushButton *>(QStringLiteral("CmdOk"))->click();
        QStringList stored;
        // Each row is read as its date part plus its name; every saved row carries the same name
        // text.
        db::Statement st = m_db.prepare(QStringLiteral("SELECT Datum, Naziv FROM Praznici ORDER BY Datum"));
        while (st.next())
            stored << st.text(0).left(10) + u' ' + st.text(1);
        // 7 January has left, 1 May has joined, and the 2020 row was dropped.
        QCOMPARE(stored, (QStringList{"2025-01-01 praynik", "2025-05-01 praynik", "2025-12-25 praynik"}));
        // Only Praznici: the calendar keeps its days.
        QVERIFY(calendar.day(QDate(2025, 1, 7))->isHoliday());

        // A second press folds the tree away again.
        FrmSaobracaj again(m_db, QDate(2025, 6, 1));
        again.show();
        auto *toggleAgain = again.findChild<QPushButton *>(QStringLiteral("Command1"));
        toggleAgain->click();
        // The second press folds the tree away and empties it.
        toggleAgain->click();
        QCOMPARE(again.holidayTree()->topLevelItemCount(), 0);
        QVERIFY(!again.holidayTree()->isVisible());
        // No message was raised anywhere in this test.
        QVERIFY(m_sink.messages.isEmpty());
    }
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(FrmSaobracajTest)
#include "frmsaobracaj_test.moc"
