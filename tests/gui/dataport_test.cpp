// The data port dialog shows "TCP_Login" as the network session reads it:
// only "1" asks for a login, so the box never shows a login the
// connection will not make (nor "Ok" turn such a text into "1").
#include "gui/foundation/dataport.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

class DataPortTest : public QObject
{
    Q_OBJECT

private slots:
    void loginBoxReadsTheFlagRule_data();
    void loginBoxReadsTheFlagRule();
};

void DataPortTest::loginBoxReadsTheFlagRule_data()
{
    QTest::addColumn<QString>("stored"); // null: no such key
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << QStringLiteral("1") << true;
    QTest::newRow("0") << QStringLiteral("0") << false;
    QTest::newRow("True") << QStringLiteral("True") << false;
    QTest::newRow("2") << QStringLiteral("2") << false;
    QTest::newRow("missing") << QString() << false;
}

void DataPortTest::loginBoxReadsTheFlagRule()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Site site(QStringLiteral("Velmora"), dir.path());
    site.editContext().ShowErrorBoxes = false;
    if (!stored.isNull())
        QVERIFY(keys::startup::TcpLogin.write(stored));

    DataPort port(DataPortLinks(), 2);
    auto *box = port.findChild<QCheckBox *>(QStringLiteral("CheckAutorizacija"));
    QVERIFY(box);
    QCOMPARE(box->isChecked(), ticked);
    QCOMPARE(box->isChecked(), keys::startup::TcpLogin.on());
}

QTEST_MAIN(DataPortTest)
#include "dataport_test.moc"
