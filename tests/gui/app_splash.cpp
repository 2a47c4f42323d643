/*
 * Drives the splash form offscreen. It checks the version and system lines, and that a
 * second-instance start shows a notice and writes it to the folder's error log. It also checks
 * that every way of dismissing the splash emits done exactly once. Each test starts from a fresh
 * folder with no error log and version 1.0.0.
 */
#include "../core/support/testsite.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/site.h"
#include "gui/foundation/splash.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>

#include <QtTest>

using namespace velmora;

class AppSplash : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        QFile::remove(AppFolder::file(QStringLiteral("ErrorLog.txt")));
        // The version is set before each form is built; the splash shows 1.0.0 as Version 1.0, so
        // only the first two parts appear.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    }

    void showsVersionAndSystem()
    {
        FrmSplash splash(false);
        QCOMPARE(splash.versionText(), QStringLiteral("Version 1.0"));
        QVERIFY(splash.systemText().startsWith(QStringLiteral("Operativni sistem ")));
        QVERIFY(!splash.instanceNoticeShown());
        // A normal start must leave no error log, which is why init removes any log left by an
        // earlier test.
        QVERIFY(!QFile::exists(AppFolder::file(QStringLiteral("ErrorLog.txt"))));
    }

    void systemLine_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("expected");
        QTest::newRow("debian") << QStringLiteral("Debian GNU/Linux 12 (bookworm)")
                                << QStringLiteral("Operativni sistem Debian GNU/Linux 12 (bookworm)");
        // An empty product name and the word unknown both fall back to the same unknown-system
        // text.
        QTest::newRow("empty") << QString() << QStringLiteral("Nepoznati O.S.");
        QTest::newRow("unknown") << QStringLiteral("unknown") << QStringLiteral("Nepoznati O.S.");
    }
    void systemLine()
    {
        QFETCH(QString, product);
        QFETCH(QString, expected);
        QCOMPARE(FrmSplash::systemLine(product), expected);
    }

    void secondInstanceShowsTheNoticeAndLogsIt()
    {
        FrmSplash splash(true);
        splash.show();
        QVERIFY(splash.instanceNoticeShown());
        QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral("Startovanje Velmoraa")));
        QVERIFY(text.contains(QStringLiteral("Jedna instanca programa je već u memoriji")));
    }

    void clickKeyAndTimerCloseItOnce_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("click") << 0;
        QTest::newRow("label click") << 1;
        QTest::newRow("key") << 2;
        // Row 3 sends no input, so the form's own timer must close it; the 10 s wait below bounds
        // that timer.
        QTest::newRow("timer") << 3;
    }
    void clickKeyAndTimerCloseItOnce()
    {
        QFETCH(int, how);
        FrmSplash splash(false);
        QSignalSpy done(&splash, &FrmSplash::done);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        switch (how) {
        case 0: QTest::mouseClick(&splash, Qt::LeftButton); break;
        case 1: QTest::mouseClick(splash.findChild<QLabel *>(QStringLiteral("LblVersion")), Qt::LeftButton); break;
        case 2: QTest::keyClick(&splash, Qt::Key_Space); break;
        default: break;
        }
        // The timer case can take a while, so the count is polled rather than read once.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        // A click after the form has closed must not emit done a second time.
        QTest::mouseClick(&splash, Qt::LeftButton);
        QCOMPARE(done.count(), 1);
        QVERIFY(!splash.isVisible());
    }

private:
    test::TestSite m_home;
};

QTEST_MAIN(AppSplash)
#include "app_splash.moc"
