// "Nenaplaceni racuni" over a real encrypted call database, offscreen: one
// row per room with unpaid calls (zero and negative sums too, paid calls
// left out), the total, the printed list read back from its PDF, the
// marking of exactly the unpaid calls, and the look over earlier data.
#include "roomwindowfixture.h"

#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/reports/defaulttemplates.h"
#include "gui/desk/frmnenaplaceno.h"

#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using velmora::test::pdfText;

class FrmNenaplacenoTest : public QObject, private test::RoomWindowFixture
{
    Q_OBJECT

private:
    // Flattens each grid row into "col0|col1|col2" so a whole grid compares with one string list;
    // the first row of init's data reads "1|12|12.75".
    static QStringList gridRows(const QTableView &grid)
    {
        const QAbstractItemModel &m = *grid.model();
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, 0).data().toString() + u'|' + m.index(r, 1).data().toString() + u'|' +
                       m.index(r, 2).data().toString();
        return out;
    }
    static QString heading(const QTableView &grid, int column)
    {
        return grid.model()->headerData(column, Qt::Horizontal).toString();
    }

private slots:
    // Room 12 gets two unpaid calls (10.5 + 2.25 = 12.75) and one paid, room 7 one unpaid 1234.5,
    // room 3 one unpaid call of 0, and room 40 only a paid call; the last argument marks the call
    // as paid.
    void init()
    {
        QVERIFY(openRooms(false));
        call("12", "0111111111", 10.5, false);
        call("12", "0112222222", 2.25, false);
        call("12", "0113333333", 100, true);
        call("7", "0114444444", 1234.5, false);
        call("3", "0115555555", 0, false);
        call("40", "0116666666", 3, true);
    }

    void cleanup() { closeRooms(); }

    void listsUnpaidRoomsAndPrintsThem()
    {
        QPointer<FrmNenaplaceno> w = new FrmNenaplaceno(m_home->site(), dbPath(), Key, m_home->folder());
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Nenaplaceni racuni"));
        auto *grid = w->findChild<QTableView *>(QStringLiteral("GridNenaplaceno"));
        auto *total = w->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(grid && total);
        QCOMPARE(heading(*grid, 1), QStringLiteral("Soba"));
        QCOMPARE(heading(*grid, 2), QStringLiteral("Iznos"));
        // Rooms come in text order, so "12" sorts before "3" and "7". Room 40 is absent because
        // its only call is paid, and room 3 stays although its sum is 0.00.
        QCOMPARE(gridRows(*grid), (QStringList{"1|12|12.75", "2|3|0.00", "3|7|1,234.50"}));
        // The total is 12.75 + 0.00 + 1234.50 = 1247.25, shown with the same thousands separator
        // as the grid.
        QCOMPARE(total->text(), QStringLiteral("1,247.25"));
        // Plain text keeps the label from reading the amount as markup.
        QCOMPARE(total->textFormat(), Qt::PlainText);

        const QString pdf = m_home->path(QStringLiteral("nenaplaceno.pdf"));
        // An empty string from print means success. Afterwards LogStampa must hold exactly the
        // four unpaid calls, with neither paid call among them.
        QCOMPARE(w->print(reports::ReportDestination::Pdf, pdf), QString());
        QCOMPARE(numbers("ID IN (SELECT ID FROM LogStampa)"),
                 (QStringList{"0111111111", "0112222222", "0114444444", "0115555555"}));
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        // 10.50 is one call's amount on its own, so the PDF lists single calls with two decimals,
        // not only the room sums.
        for (const char *expected : {"0111111111", "0112222222", "0114444444", "0115555555", "1,234.50", "10.50"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        for (const char *paid : {"0113333333", "0116666666"})
            QVERIFY2(!text.contains(QString::fromLatin1(paid)), paid);
        // The report printed from the database's folder.
        QVERIFY(QFile::exists(reports::templatePath(m_home->folder(), QStringLiteral("nenaplaceno.rpt"))));
        // QPointer turns null once the window is destroyed, so this asserts that closing deletes
        // it. QTRY_VERIFY spins the event loop because the deletion may be deferred.
        w->close();
        QTRY_VERIFY(w.isNull());
    }

    void earlierDataCaption()
    {
        // The flag is set before construction, since the caption is read straight after the
        // constructor without showing the window.
        m_home->run().EarlierData = true;
        FrmNenaplaceno *w = new FrmNenaplaceno(m_home->site(), dbPath(), Key, m_home->folder());
        QCOMPARE(w->windowTitle(), QStringLiteral("Nenaplaceni racuni  [Rezervna kopija]"));
        delete w;
    }
};

QTEST_MAIN(FrmNenaplacenoTest)
#include "frmnenaplaceno_test.moc"
