// The bill frame "Stampanje racuna" over a real encrypted call database,
// offscreen: the rooms offered in the fixed-pitch list (largest first, no
// zero or negative sum, no cabin) with aligned amounts, "Ok" paying exactly
// the chosen room's unpaid calls and printing its bill (read back from the
// PDF), "Pogledaj" and "Odustani".
#include "roomwindowfixture.h"

#include "db/database.h"
#include "db/schema.h"
#include "desk/framestamparacuna.h"
#include "foundation/appfolder.h"
#include "foundation/keappini.h"
#include "foundation/money.h"
#include "foundation/runcontext.h"
#include "reports/defaulttemplates.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using velmora::test::pdfText;

class FrameStampaRacunaTest : public QObject, private test::RoomWindowFixture
{
    Q_OBJECT

private:
    BillFrameOptions options(const QString &pdf = QString())
    {
        BillFrameOptions o = billOptions(pdf);
        o.cabinExtensions = {QStringLiteral("1300")};
        return o;
    }
    static QStringList entries(QListWidget &list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(openRooms());
        call("12", "0111111111", 10.5);
        call("12", "0112222222", 2.25);
        call("12", "0113333333", 100, true);
        call("7", "0114444444", 1234.5);
        call("120", "0115555555", 3);
        call("3", "0116666666", 0);
        call("1300", "0117777777", 50);
    }

    void cleanup() { closeRooms(); }

    void okPaysTheChosenRoomAndPrintsItsBill()
    {
        const QString pdf = m_dir->filePath(QStringLiteral("racun.pdf"));
        FrameStampaRacuna frame(m_conn, options(pdf));
        frame.show();
        auto *list = frame.findChild<QListWidget *>(QStringLiteral("Combo2"));
        QVERIFY(list);
        // Room width 6 (Log.Soba), amounts as wide as "1,234.50" plus two.
        QCOMPARE(entries(*list), (QStringList{"7       1,234.50", "12         12.75", "120         3.00"}));
        QCOMPARE(list->currentRow(), 0);

        list->setCurrentRow(1);
        QCOMPARE(frame.ok(), QString());
        QCOMPARE(numbers("naplaceno = 0"), (QStringList{"0114444444", "0115555555", "0116666666", "0117777777"}));
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        for (const char *expected : {"0111111111", "0112222222", "10.50", "2.25"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        for (const char *other : {"0113333333", "0114444444", "0115555555"})
            QVERIFY2(!text.contains(QString::fromLatin1(other)), other);
        QVERIFY(frame.isHidden());
        QCOMPARE(list->count(), 0);
    }

    void aBillThatCannotBeMadeLeavesTheCallsUnpaid()
    {
        BillFrameOptions broken = options(m_dir->filePath(QStringLiteral("racun.pdf")));
        broken.billTemplate = QStringLiteral("nema.rpt"); // no such template
        FrameStampaRacuna frame(m_conn, broken);
        frame.show();
        auto *list = frame.findChild<QListWidget *>(QStringLiteral("Combo2"));
        list->setCurrentRow(1);
        // The missing template is shown in a box; answer it.
        QString boxText;
        QTimer::singleShot(0, this, [&boxText] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxText = box->text();
                box->accept();
            }
        });
        const QString error = frame.ok();
        QVERIFY(!error.isEmpty());
        QCOMPARE(boxText, error);
        QCOMPARE(numbers("naplaceno = 0").size(), 6);
        auto q = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE stampa = 1 OR naplata IS NOT NULL"));
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), 0);
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("racun.pdf"))));
    }

    void viewAndCancel()
    {
        FrameStampaRacuna frame(m_conn, options());
        frame.show();
        auto *list = frame.findChild<QListWidget *>(QStringLiteral("Combo2"));
        QSignalSpy spy(&frame, &FrameStampaRacuna::statementRequested);
        list->setCurrentRow(2);
        frame.findChild<QPushButton *>(QStringLiteral("CmdPogledaj"))->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("120"));
        QCOMPARE(frame.selectedRoom(), QStringLiteral("120"));

        frame.findChild<QPushButton *>(QStringLiteral("CmdOdustani"))->click();
        QVERIFY(frame.isHidden());
        QCOMPARE(list->count(), 0);
        QCOMPARE(frame.selectedRoom(), QString());
        // Nothing selected: "Ok" does nothing.
        QCOMPARE(frame.ok(), QString());
        QCOMPARE(numbers("naplaceno = 0").size(), 6);
    }
};

QTEST_MAIN(FrameStampaRacunaTest)
#include "framestamparacuna_test.moc"
