// "Saobracaj" over a real encrypted call database and settings file,
// offscreen: the fields on a fresh settings file, periods stored by "Upisi"
// pricing the next call, a field that is no clock time clearing its period,
// "Odustani" storing nothing, and the holiday tree rewriting Praznici.
#include "tariffwindowfixture.h"

#include "tariff/calendar.h"
#include "tariff/frmsaobracaj.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace velmora;

class FrmSaobracajTest : public QObject, private test::TariffWindowFixture
{
    Q_OBJECT

    static QLineEdit *field(const FrmSaobracaj &w, const char *name)
    {
        return w.findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    static QString key(const char *name)
    {
        return settings().GetIniValue(QStringLiteral("Startup"), QString::fromLatin1(name), QStringLiteral("<none>"));
    }

private slots:
    void init()
    {
        QVERIFY(open());
        UcitajSaobracaj(); // no periods
    }
    void cleanup() { close(); }

    void storedPeriodsPriceTheNextCall()
    {
        addOffPeakTariff();
        const QDate wednesday(2025, 3, 5);
        QCOMPARE(impulses(wednesday, QStringLiteral("22:30")), 5.0f);

        FrmSaobracaj w(m_db, QDate(2025, 3, 1));
        w.show();
        const QStringList names = {"MaskOd1",   "MaskDo1",   "MaskOd2",    "MaskDo2",    "SubotaOd1",  "SubotaDo1",
                                   "SubotaOd2", "SubotaDo2", "NedeljaOd1", "NedeljaDo1", "NedeljaOd2", "NedeljaDo2"};
        QStringList shown;
        for (const QString &n : names)
            shown << field(w, n.toLatin1().constData())->text();
        QCOMPARE(shown, (QStringList{"21:00", "07:00", "15:00", "17:00", "00:00", "07:00", "15:00", "24:00", "00:00",
                                     "24:00", "00:00", "00:00"}));
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("Command1")));
        QVERIFY(!w.holidayTree()->isVisible());

        field(w, "SubotaDo2")->setText(QStringLiteral("24:61"));
        w.findChild<QPushButton *>(QStringLiteral("CmdOk"))->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(key("od1"), QStringLiteral("1260"));
        QCOMPARE(key("do1"), QStringLiteral("420"));
        QCOMPARE(key("od2"), QStringLiteral("900"));
        QCOMPARE(key("do2"), QStringLiteral("1020"));
        QCOMPARE(key("Subotaod2"), QStringLiteral("<none>"));
        QCOMPARE(key("Subotado2"), QStringLiteral("<none>"));
        // The tree was never opened: Praznici is left as it was.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Praznici")), 0);

        QCOMPARE(impulses(wednesday, QStringLiteral("22:30")), 3.0f);
        QCOMPARE(impulses(wednesday, QStringLiteral("16:00")), 3.0f);
        QCOMPARE(impulses(wednesday, QStringLiteral("12:00")), 5.0f);
        QCOMPARE(impulses(QDate(2025, 3, 8), QStringLiteral("16:00")), 5.0f); // Saturday's second period is gone
    }

    void cancelStoresNothing()
    {
        FrmSaobracaj w(m_db, QDate(2025, 3, 1));
        field(w, "MaskOd1")->setText(QStringLiteral("22:00"));
        w.findChild<QPushButton *>(QStringLiteral("CmdCancel"))->click();
        QCOMPARE(key("od1"), QStringLiteral("<none>"));
    }

    void theHolidayTreeRewritesPraznici()
    {
        Calendar calendar(m_db);
        calendar.createYear(2025, defaultWeekPattern());
        for (const QDate &d : {QDate(2025, 1, 1), QDate(2025, 1, 7), QDate(2025, 12, 25)}) {
            CalendarDay day = *calendar.day(d);
            day.working = false;
            calendar.updateDay(day);
        }
        FrmSaobracaj w(m_db, QDate(2025, 6, 1));
        w.show();
        auto *toggle = w.findChild<QPushButton *>(QStringLiteral("Command1"));
        toggle->click();
        QTreeWidget *tree = w.holidayTree();
        QVERIFY(tree->isVisible());
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("2025 Praznici"));
        QCOMPARE(root->childCount(), 12);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("Januar  (2)"));
        QCOMPARE(root->child(1)->text(0), QStringLiteral("Februar"));
        QCOMPARE(root->child(11)->text(0), QStringLiteral("Decembar  (1)"));
        QCOMPARE(root->child(1)->childCount(), 28);
        QTreeWidgetItem *jan7 = root->child(0)->child(6);
        QVERIFY(jan7->text(0).startsWith(QStringLiteral("7 ")));
        QCOMPARE(jan7->checkState(0), Qt::Checked);

        // Uncheck 7 January, check 1 May.
        jan7->setCheckState(0, Qt::Unchecked);
        root->child(4)->child(0)->setCheckState(0, Qt::Checked);
        exec(QStringLiteral("INSERT INTO Praznici (Datum, Naziv) VALUES ('2020-01-01 00:00:00', 'x')"));
        w.findChild<QPushButton *>(QStringLiteral("CmdOk"))->click();
        QStringList stored;
        db::Statement st = m_db.prepare(QStringLiteral("SELECT Datum, Naziv FROM Praznici ORDER BY Datum"));
        while (st.next())
            stored << st.text(0).left(10) + u' ' + st.text(1);
        QCOMPARE(stored, (QStringList{"2025-01-01 praynik", "2025-05-01 praynik", "2025-12-25 praynik"}));
        // Only Praznici: the calendar keeps its days.
        QVERIFY(calendar.day(QDate(2025, 1, 7))->isHoliday());

        // A second press folds the tree away again.
        FrmSaobracaj again(m_db, QDate(2025, 6, 1));
        again.show();
        auto *toggleAgain = again.findChild<QPushButton *>(QStringLiteral("Command1"));
        toggleAgain->click();
        toggleAgain->click();
        QCOMPARE(again.holidayTree()->topLevelItemCount(), 0);
        QVERIFY(!again.holidayTree()->isVisible());
        QVERIFY(m_sink.messages.isEmpty());
    }
};

QTEST_MAIN(FrmSaobracajTest)
#include "frmsaobracaj_test.moc"
