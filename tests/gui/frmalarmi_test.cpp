// The alarm windows: the log lists unacknowledged alarms first, an
// acknowledgement keeps the operator's name, the log prints to PDF, the
// rights table decides who opens the rules, and the rule editor stores
// only a rule it can read.

#include "editortestsupport.h"

#include "alarms/alarmcommands.h"
#include "alarms/alarmlog.h"
#include "alarms/alarmservice.h"
#include "alarms/alarmrule.h"
#include "alarms/frmalarmi.h"
#include "alarms/frmalarmpravila.h"
#include "desk/application.h"
#include "foundation/frmmain.h"
#include "foundation/operatorsession.h"
#include "reports/periodframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include "../core/support/pdftext.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

alarms::AlarmEntry entry(const QString &text, const QDateTime &when)
{
    alarms::AlarmEntry e;
    e.time = when;
    e.ruleId = 1;
    e.ruleName = QStringLiteral("Skupo");
    e.kind = alarms::AlarmKind::CallPrice;
    e.extension = QStringLiteral("101");
    e.text = text;
    return e;
}

} // namespace

class FrmAlarmiTest : public QObject
{
    Q_OBJECT

private slots:
    void logListsOpenAlarmsFirstAndAcknowledges()
    {
        EditorScratch s;
        Application app;
        QCOMPARE(app.database().open(s.path, db::CallDatabase::DefaultPassword), db::OpenError::None);
        app.operatorSession().set(QStringLiteral("Ana"), 1);
        const QDateTime now = QDateTime::currentDateTime();
        alarms::AlarmEntry older = entry(QStringLiteral("Lokal 101 <broj> 0900"), now.addSecs(-3600));
        alarms::AlarmEntry newer = entry(QStringLiteral("Lokal 102 broj 0049"), now.addSecs(-60));
        alarms::alarmlog::record(s.conn, older);
        alarms::alarmlog::record(s.conn, newer);
        alarms::alarmlog::acknowledge(s.conn, {newer.id}, QStringLiteral("Marko"), now);

        FrmAlarmi w(app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList rows = gridRows(*w.grid());
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows.at(0).contains(QStringLiteral("<broj>")), qPrintable(rows.at(0))); // unacknowledged first
        QCOMPARE(w.countLabel()->text(), QStringLiteral("1"));
        // Only the unacknowledged.
        child<QCheckBox>(w, "CheckNepotvrdjeni")->setChecked(true);
        QCOMPARE(gridRows(*w.grid()).size(), 1);
        child<QCheckBox>(w, "CheckNepotvrdjeni")->setChecked(false);

        // The rules are for full rights only.
        QVERIFY(!child<QPushButton>(w, "CmdPravila")->isEnabled());
        app.operatorSession().set(QStringLiteral("Ana"), 2);
        QVERIFY(child<QPushButton>(w, "CmdPravila")->isEnabled());

        w.grid()->selectRow(0);
        QCOMPARE(w.acknowledgeSelected(), 1);
        QCOMPARE(s.query("SELECT Potvrdio FROM AlarmLog ORDER BY ID"),
                 (QStringList{QStringLiteral("Ana"), QStringLiteral("Marko")}));
        QCOMPARE(w.countLabel()->text(), QStringLiteral("0"));

        // The log as PDF, the data as plain text.
        const QString pdf = QDir(QFileInfo(s.path).absolutePath()).filePath(QStringLiteral("alarmi.pdf"));
        QCOMPARE(w.print(reports::ReportDestination::Pdf, pdf), QString());
        const QString text = velmora::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("<broj>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Marko")), qPrintable(text));
    }

    void ruleEditorStoresOnlyARuleItCanRead()
    {
        EditorScratch s;
        Application app;
        QCOMPARE(app.database().open(s.path, db::CallDatabase::DefaultPassword), db::OpenError::None);
        FrmAlarmPravila w(app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QVERIFY(press(w, "CmdDodaj"));
        child<QLineEdit>(w, "TxtNaziv")->setText(QStringLiteral("Skup poziv"));
        auto *kind = child<QComboBox>(w, "CmbVrsta");
        kind->setCurrentIndex(kind->findData(int(alarms::AlarmKind::CallPrice)));
        auto *amount = child<QLineEdit>(w, "TxtIznos");
        QVERIFY(amount->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "TxtPrefiksi")->isEnabled());
        // The field takes no letters.
        QTest::keyClicks(amount, QStringLiteral("1x2,5"));
        QCOMPARE(Money::parseField(amount->text()), std::optional<Money>(Money::fromDouble(12.5)));
        QVERIFY(press(w, "CmdUpisi"));
        QCOMPARE(s.query("SELECT Naziv, Vrsta, Iznos FROM AlarmPravila"),
                 QStringList{QStringLiteral("Skup poziv|1|125000")});
        // The grid opened empty: its first row widens the columns to show it.
        QVERIFY2(w.grid()->columnWidth(0) > w.grid()->fontMetrics().horizontalAdvance(QStringLiteral("Skup poziv")),
                 qPrintable(QString::number(w.grid()->columnWidth(0))));

        // A prefix rule without a prefix is refused and nothing stored.
        QVERIFY(press(w, "CmdDodaj"));
        child<QLineEdit>(w, "TxtNaziv")->setText(QStringLiteral("Inostranstvo"));
        kind->setCurrentIndex(kind->findData(int(alarms::AlarmKind::DialledPrefix)));
        s.sink.take();
        QVERIFY(press(w, "CmdUpisi"));
        QCOMPARE(s.sink.take().size(), 1);
        QVERIFY(w.inputMode());
        QTest::keyClicks(child<QLineEdit>(w, "TxtPrefiksi"), QStringLiteral("0900, 00x44"));
        QCOMPARE(child<QLineEdit>(w, "TxtPrefiksi")->text(), QStringLiteral("0900, 0044"));
        QVERIFY(press(w, "CmdUpisi"));
        QCOMPARE(s.query("SELECT Prefiksi FROM AlarmPravila WHERE Vrsta = 3"), QStringList{QStringLiteral("0900, 0044")});
        QCOMPARE(gridRows(*w.grid()).size(), 2);

        // A stored rule that cannot be read is named when the window opens.
        s.exec("INSERT INTO AlarmPravila (Naziv, Vrsta, Aktivno) VALUES ('Pokvareno', 99, 1)");
        s.sink.take();
        FrmAlarmPravila again(app);
        const QStringList told = s.sink.take();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("Pokvareno")), qPrintable(told.first()));

        // The test message says what is missing before it connects anywhere.
        QSignalSpy done(&again, &FrmAlarmPravila::testMailDone);
        again.sendTestMail();
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toBool(), false);
    }

    void aRaisedAlarmReachesTheMainWindowNotice()
    {
        EditorScratch s;
        Application app;
        FrmMain w;
        alarms::AlarmService &service = alarms::AlarmService::of(app);
        QCOMPARE(&alarms::AlarmService::of(app), &service); // one per application
        bindAlarmNotices(service, w);
        emit service.raised(entry(QStringLiteral("Lokal 101, broj 0900 <x>"), QDateTime::currentDateTime()));
        QVERIFY2(w.notice().contains(QStringLiteral("Lokal 101, broj 0900 <x>")), qPrintable(w.notice()));
        QVERIFY2(w.notice().contains(QStringLiteral("Skupo")), qPrintable(w.notice()));
    }
};

QTEST_MAIN(FrmAlarmiTest)
#include "frmalarmi_test.moc"
