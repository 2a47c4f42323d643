// The unknown-number and ignored-record windows: a missing file says so, a
// 50 MB file opens at once and loads while the window answers, every line
// is shown as written, and "Obrisi" deletes the file and empties the list.
#include "gui/reports/logfilewindow.h"

#include "../core/support/testsite.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/site.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace velmora;

class LogFileWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Destroying the previous site before the next one is constructed means two sites never
        // exist at the same time.
        m_home.reset();
        m_home = std::make_unique<test::TestSite>();
        QVERIFY(m_home->isValid());
    }

    void missingFileSaysSo()
    {
        // No Ignorisani.txt was written, so the list is empty and the status label reports that
        // the file does not exist.
        std::unique_ptr<LogFileWindow> w(makeFrmIgnorisani(m_home->site()));
        QCOMPARE(w->objectName(), QStringLiteral("FrmIgnorisani"));
        QCOMPARE(w->list()->model()->rowCount(), 0);
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("LblStatus"))->text().contains(QStringLiteral("ne postoji")));
    }

    void largeFileLoadsWhileTheWindowAnswers()
    {
        const QString path = AppFolder::file(QStringLiteral("Nepoznati.txt"));
        // One header line plus 999,999 data lines gives one million rows.
        const int lines = 1000000;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Datum       Vreme  Lokal  Broj <I>\n");
            QByteArray chunk;
            for (int i = 1; i < lines; ++i) {
                // For i = 500000 the number becomes 0631 followed by 0500000; the word Čačak
                // checks that non-ASCII text survives the load.
                chunk += QByteArray("15.03.2024  10:00  101    0631") + QByteArray::number(i).rightJustified(7, '0') +
                         "  Čačak  \n";
                // The lines are written in pieces of about 1 MiB, so the test never holds the
                // whole 50 MB in memory.
                if (chunk.size() > (1 << 20)) {
                    f.write(chunk);
                    chunk.clear();
                }
            }
            f.write(chunk);
        }
        // Each line is roughly 46 bytes, so a million lines pass the 45 MiB threshold.
        QVERIFY(QFileInfo(path).size() > 45 * 1024 * 1024);

        std::unique_ptr<LogFileWindow> w(makeFrmNepoznati(m_home->site()));
        // The constructor took one step only: the rest loads with the events.
        QVERIFY(w->loading());
        // Right after construction fewer rows than the file holds are shown, which proves the rest
        // is loaded later through the event loop.
        QVERIFY(w->list()->model()->rowCount() < lines);
        QTRY_VERIFY_WITH_TIMEOUT(!w->loading(), 60000);
        QAbstractItemModel *m = w->list()->model();
        QCOMPARE(m->rowCount(), lines);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Datum       Vreme  Lokal  Broj <I>"));
        // Row 0 is the header, so row 500000 is the line written with i = 500000, including its
        // trailing spaces.
        QCOMPARE(m->index(500000, 0).data().toString(),
                 QStringLiteral("15.03.2024  10:00  101    06310500000  Čačak  "));
        QVERIFY(w->list()->toolTip().contains(QStringLiteral("Nepoznati.txt")));
    }

    void obrisiDeletesTheFileAndEmptiesTheList()
    {
        const QString path = AppFolder::file(QStringLiteral("Ignorisani.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The line ends in \r\n and still becomes a single row.
            f.write("15.03.2024 nesto nerazumljivo\r\n");
        }
        std::unique_ptr<LogFileWindow> w(makeFrmIgnorisani(m_home->site()));
        QTRY_VERIFY(!w->loading());
        QCOMPARE(w->list()->model()->rowCount(), 1);
        QSignalSpy deleted(w.get(), &LogFileWindow::fileDeleted);
        w->findChild<QPushButton *>(QStringLiteral("CmdObrisi"))->click();
        // A single click emits fileDeleted exactly once, removes the file and clears the list.
        QCOMPARE(deleted.count(), 1);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(w->list()->model()->rowCount(), 0);
    }

private:
    std::unique_ptr<test::TestSite> m_home;
};

QTEST_MAIN(LogFileWindowTest)
#include "logfilewindow_test.moc"
