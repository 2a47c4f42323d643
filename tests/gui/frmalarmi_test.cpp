// The alarm windows: the log lists unacknowledged alarms first, an
// acknowledgement keeps the operator's name, the log prints to PDF (also
// from its button, into the file chosen), the rights table decides who
// opens the rules, the rule editor stores only a rule it can read, and the
// mail set in Setup carries the rule window's test message to a local SMTP
// server, with the password kept out of every window and message.

#include "editortestsupport.h"

#include "core/alarms/alarmlog.h"
#include "core/alarms/alarmrule.h"
#include "core/alarms/alarmservice.h"
#include "core/app/application.h"
#include "core/foundation/operatorsession.h"
#include "gui/alarms/alarmcommands.h"
#include "gui/alarms/frmalarmi.h"
#include "gui/alarms/frmalarmpravila.h"
#include "gui/foundation/frmmain.h"
#include "gui/reports/periodframe.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/settingkeys.h"
#include "gui/foundation/frmsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include "../core/alarms/smtpsink.h"
#include "../core/support/pdftext.h"
#include "testdeskhost.h"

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
        Application app(s.site());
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

        // The button asks for the file (".pdf" added to a bare name) and says where it went.
        QStringList asked;
        QStringList told;
        const QString chosen = QDir(QFileInfo(s.path).absolutePath()).filePath(QStringLiteral("izvoz/alarmi-dugme"));
        QDir().mkpath(QFileInfo(chosen).absolutePath());
        w.setFileChooser([&](const QString &folder, const QString &name) {
            asked << folder << name;
            return chosen;
        });
        w.setMessenger([&](const QString &m) { told << m; });
        child<QPushButton>(w, "CmdPdf")->click();
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(1).startsWith(QStringLiteral("Alarmi_")) && asked.at(1).endsWith(QStringLiteral(".pdf")),
                 qPrintable(asked.at(1)));
        const QString written = chosen + QStringLiteral(".pdf");
        const QString fromButton = velmora::test::pdfText(written);
        QVERIFY2(fromButton.contains(QStringLiteral("<broj>")) && fromButton.contains(QStringLiteral("Ana")),
                 qPrintable(fromButton));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(written)), qPrintable(told.first()));
        // The next choice opens where this one went; a cancelled choice writes nothing.
        asked.clear();
        told.clear();
        QFile::remove(written);
        w.setFileChooser([&](const QString &folder, const QString &) {
            asked << folder;
            return QString();
        });
        QCOMPARE(w.savePdf(), QString());
        QCOMPARE(QDir(asked.value(0)).absolutePath(), QFileInfo(chosen).absolutePath());
        QVERIFY(!QFile::exists(written));
        QVERIFY(told.isEmpty());
    }

    // Setup's mail tab stores what the alarm mail reads; the password is
    // kept like the database key (never shown again, an empty field keeps
    // it); the rule window's test message then goes, off the window's
    // thread, through the same sender to the recipients, and a refused
    // login is told with the server's words but never the password.
    void mailSetInSetupCarriesTheTestMessage()
    {
        EditorScratch s;
        Application app(s.site());
        QCOMPARE(app.database().open(s.path, db::CallDatabase::DefaultPassword), db::OpenError::None);
        velmora::test::SmtpSink sink;
        QVERIFY2(sink.ready(), "openssl could not make a certificate");
        QVERIFY2(sink.start(), qPrintable(sink.startError()));

        const QString password = QStringLiteral("Tajna-lozinka-7");
        QStringList told;
        const auto setup = [&] {
            SetupLinks links;
            links.conn = &s.conn;
            auto dialog = std::make_unique<FrmSetup>(links);
            dialog->setMessenger([&](const QString &m) { told << m; });
            dialog->show();
            return dialog;
        };
        {
            auto dialog = setup();
            auto *passwordField = child<QLineEdit>(*dialog, "TxtMailPassword");
            QCOMPARE(passwordField->echoMode(), QLineEdit::Password);
            QVERIFY(passwordField->placeholderText().isEmpty()); // nothing stored yet
            child<QLineEdit>(*dialog, "TxtMailServer")->setText(QStringLiteral("127.0.0.1"));
            child<QLineEdit>(*dialog, "TxtMailPort")->setText(QString::number(sink.port()));
            child<QComboBox>(*dialog, "CmbMailSecurity")->setCurrentIndex(0);
            child<QLineEdit>(*dialog, "TxtMailSender")->setText(QStringLiteral("velmora@example.com"));
            child<QLineEdit>(*dialog, "TxtMailUser")->setText(QStringLiteral("alarm"));
            passwordField->setText(password);
            child<QLineEdit>(*dialog, "TxtMailRecipients")
                ->setText(QStringLiteral("desk@example.com; noc@example.com"));
            child<QLineEdit>(*dialog, "TxtMailCaFile")->setText(sink.certFile());
            QVERIFY(dialog->save());
            QVERIFY(passwordField->text().isEmpty());
        }
        QCOMPARE(keys::mail::Password.text(), password);
        QCOMPARE(keys::mail::Security.text(), QStringLiteral("starttls"));
        {
            // Opened again: the password is not in the window, and saving keeps it.
            auto dialog = setup();
            auto *passwordField = child<QLineEdit>(*dialog, "TxtMailPassword");
            QVERIFY(passwordField->text().isEmpty());
            QVERIFY(!passwordField->placeholderText().isEmpty());
            QCOMPARE(child<QLineEdit>(*dialog, "TxtMailServer")->text(), QStringLiteral("127.0.0.1"));
            QVERIFY(dialog->save());
        }
        QCOMPARE(keys::mail::Password.text(), password);

        FrmAlarmPravila w(app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *button = child<QPushButton>(w, "CmdProbnaPoruka");
        QSignalSpy done(&w, &FrmAlarmPravila::testMailDone);
        s.sink.take();
        button->click();
        QVERIFY(!button->isEnabled()); // the window is not held while the mail goes
        QVERIFY(done.wait(30000));
        QCOMPARE(done.first().at(0).toBool(), true);
        QVERIFY(button->isEnabled());
        QList<QByteArray> mails = sink.messages();
        QCOMPARE(mails.size(), 1);
        QVERIFY2(mails.first().contains("To: <desk@example.com>, <noc@example.com>"), mails.first().constData());
        QFile rcpt(QDir(sink.outDir()).filePath(QStringLiteral("0001.rcpt")));
        QVERIFY(rcpt.open(QIODevice::ReadOnly));
        QCOMPARE(rcpt.readAll(), QByteArray("desk@example.com\nnoc@example.com"));
        QCOMPARE(s.sink.take(), QStringList{QStringLiteral("Probna poruka je poslata.")});

        // A wrong password typed in Setup: refused by the server, said so, never repeated.
        const QString wrong = QStringLiteral("Pogresna-lozinka-9");
        {
            auto dialog = setup();
            child<QLineEdit>(*dialog, "TxtMailPassword")->setText(wrong);
            QVERIFY(dialog->save());
        }
        done.clear();
        button->click();
        QVERIFY(done.wait(30000));
        QCOMPARE(done.first().at(0).toBool(), false);
        const QString error = done.first().at(1).toString();
        QVERIFY(!error.isEmpty());
        QCOMPARE(sink.messages().size(), 1);
        const QStringList shown = s.sink.take();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("Probna poruka nije poslata: ")), qPrintable(shown.first()));
        for (const QString &text : shown + told + QStringList{error})
            QVERIFY2(!text.contains(wrong) && !text.contains(password), qPrintable(text));
        QDir folder(AppFolder::path());
        for (const QString &log : folder.entryList({QStringLiteral("*.txt"), QStringLiteral("*.log")}, QDir::Files)) {
            QFile f(folder.filePath(log));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray content = f.readAll();
            QVERIFY2(!content.contains(wrong.toUtf8()) && !content.contains(password.toUtf8()), qPrintable(log));
        }
    }

    void ruleEditorStoresOnlyARuleItCanRead()
    {
        EditorScratch s;
        Application app(s.site());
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
        Application app(s.site());
        test::TestDeskHost host;
        host.run = &s.site().context();
        FrmMain w(host);
        alarms::AlarmService &service = app.alarmService();
        QCOMPARE(&app.alarmService(), &service); // one per application
        bindAlarmNotices(service, w);
        emit service.raised(entry(QStringLiteral("Lokal 101, broj 0900 <x>"), QDateTime::currentDateTime()));
        QVERIFY2(w.notice().contains(QStringLiteral("Lokal 101, broj 0900 <x>")), qPrintable(w.notice()));
        QVERIFY2(w.notice().contains(QStringLiteral("Skupo")), qPrintable(w.notice()));
    }
};

QTEST_MAIN(FrmAlarmiTest)
#include "frmalarmi_test.moc"
