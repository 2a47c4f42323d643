// The notice of a database still keyed with the program's built-in key: on
// the main window whenever its notice line is free, naming the command in
// Setup that gives the database a key of its own; that command asks first,
// changes nothing while another connection has the file, and once the key
// is renewed the notice is gone for good.
#include "tariffwindowfixture.h"

#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/foundation/operatorsession.h"
#include "gui/foundation/databasekeynotice.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/frmsetup.h"
#include "gui/foundation/mainwindowbinding.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

using namespace velmora;

class DatabaseKeyNoticeTest : public QObject, private test::TariffWindowFixture
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(open()); }
    void cleanup() { close(); }

    void noticeLeadsToTheNewKeyInSetup()
    {
        const QString path = AppFolder::file(QStringLiteral("telefon.mdb"));
        Application app(m_home->site());
        NetworkInput net{app};
        ApplicationDeskHost host(app, net);
        FrmMain main(host);
        app.context().ShowErrorBoxes = false;
        bindMainWindow(app, net, main);
        app.context().DatabasePath = path;
        QCOMPARE(app.database().open(path, db::CallDatabase::DefaultPassword), db::OpenError::None);
        app.operatorSession().set(QStringLiteral("Ana"), 2);
        main.show();

        // The housekeeping tick empties the line: the notice fills it.
        emit app.notice(QString());
        const QString notice = main.notice();
        QVERIFY2(notice.startsWith(Application::builtInKeyText()), qPrintable(notice));
        QCOMPARE(notice, databaseKeyNotice(main));
        QVERIFY2(notice.endsWith(QStringLiteral("(") + main.menuPath(QStringLiteral("mnuSetup")) +
                                 QStringLiteral(" -> Novi ključ baze podataka)")),
                 qPrintable(notice));
        QVERIFY(!notice.contains(db::CallDatabase::DefaultPassword));
        // A notice of the run takes the line; the next tick gives it back.
        emit app.notice(QStringLiteral("Obrisano 12 poziva"));
        QCOMPARE(main.notice(), QStringLiteral("Obrisano 12 poziva"));
        emit app.notice(QString());
        QCOMPARE(main.notice(), notice);

        main.menuAction(QStringLiteral("mnuSetup"))->trigger();
        auto *setup = main.findChild<FrmSetup *>(QStringLiteral("FrmSetup"));
        QVERIFY(setup);
        auto *newKey = setup->findChild<QPushButton *>(QStringLiteral("CmdNoviKljuc"));
        QVERIFY(newKey);
        QVERIFY(newKey->isEnabled());
        QVERIFY(newKey->text().contains(u'&'));
        QStringList told;
        int asked = 0;
        bool answer = false;
        setup->setMessenger([&told](const QString &text) { told << text; });
        setup->setQuestionAsker([&](const QString &) {
            ++asked;
            return answer;
        });

        // "No": nothing happens.
        newKey->click();
        QCOMPARE(asked, 1);
        QVERIFY(told.isEmpty());
        QVERIFY(app.databaseKeyBuiltIn());

        // "Yes" while another connection has the file open: the key stays,
        // and the operator is told.
        answer = true;
        newKey->click();
        QVERIFY(app.databaseKeyBuiltIn());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.last().contains(QStringLiteral("nije promenjen")), qPrintable(told.last()));
        QCOMPARE(db::CallDatabase::configuredPassword(), db::CallDatabase::DefaultPassword);
        QCOMPARE(main.notice(), notice);

        m_db.close();
        newKey->click();
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.last().contains(QStringLiteral("novi ključ")), qPrintable(told.last()));
        QVERIFY(!app.databaseKeyBuiltIn());
        QVERIFY(main.notice().isEmpty());
        emit app.notice(QString());
        QVERIFY(main.notice().isEmpty());
        const QString key = db::CallDatabase::configuredPassword();
        QCOMPARE(key.size(), 64);
        // The run and a backup go on with the new key.
        app.mainConnection()->exec(QStringLiteral("INSERT INTO Log (Broj) VALUES ('0113')"));
        setup->setFileChooser([](bool, const QString &, const QString &suggested) { return suggested; });
        const QString copy = AppFolder::file(QStringLiteral("copy.mdb"));
        QVERIFY2(setup->backupTo(copy), qPrintable(told.join(u'\n')));
        db::Connection c;
        QCOMPARE(c.open(copy, key), db::OpenError::None);
        setup->close();
        app.database().close();
    }

    // A database with a key of its own leaves the line to the run.
    void aKeyOfItsOwnHasNoNotice()
    {
        const QString key = db::CallDatabase::newRandomKey();
        QVERIFY(m_db.isOpen());
        m_db.rekey(key);
        m_db.close();
        QVERIFY(settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), key));
        Application app(m_home->site());
        NetworkInput net{app};
        ApplicationDeskHost host(app, net);
        FrmMain main(host);
        app.context().ShowErrorBoxes = false;
        bindMainWindow(app, net, main);
        QCOMPARE(app.database().open(), db::OpenError::None);
        app.operatorSession().set(QStringLiteral("Ana"), 2);
        main.show();
        emit app.notice(QString());
        QVERIFY(!app.databaseKeyBuiltIn());
        QVERIFY2(main.notice().isEmpty(), qPrintable(main.notice()));
        app.database().close();
    }
};

QTEST_MAIN(DatabaseKeyNoticeTest)
#include "databasekeynotice_test.moc"
