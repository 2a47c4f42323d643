// "Lokali po sobama" over a real encrypted call database, offscreen: the
// grid of the log's extensions with their rooms, the row shown in the
// fields, "Upisi" enabled by typing, a stored room, a blank room refused,
// the room field's width and the rows without a room dropped on opening.
#include "../core/support/testsite.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "gui/desk/frmlokalsoba.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace velmora;

namespace {

// Collects the text of every message shown and drops the title. The tests install it so that a
// reported fault lands in `messages` and no box opens. A clean edit must leave it empty, and a
// failed opening must leave exactly one entry.
class RecordingSink final : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

} // namespace

class FrmLokalSobaTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in each init, so every test works on a fresh site folder holding its own
    // telefon.mdb.
    std::unique_ptr<test::TestSite> m_home;
    RecordingSink m_sink;
    db::Connection m_db;

    void exec(const char *sql) { m_db.exec(QString::fromUtf8(sql)); }
    // Turns each grid row into "col0|col1|col2" so a whole grid compares as one list. For example,
    // "2|202|202" is row number 2, extension 202, shown room 202.
    QStringList gridRows(const QTableView &grid)
    {
        const QAbstractItemModel &m = *grid.model();
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, 0).data().toString() + u'|' + m.index(r, 1).data().toString() + u'|' +
                       m.index(r, 2).data().toString();
        return out;
    }
    QString heading(const QTableView &grid, int column)
    {
        return grid.model()->headerData(column, Qt::Horizontal).toString();
    }
    // Reads LokalSoba directly, ordered by Ext. A NULL room is written as "<null>" so it cannot be
    // mistaken for an empty string.
    QStringList stored()
    {
        QStringList out;
        auto q = m_db.prepare(QStringLiteral("SELECT Ext, Room FROM LokalSoba ORDER BY Ext"));
        while (q.next())
            out << q.text(0) + u'=' + (q.isNull(1) ? QStringLiteral("<null>") : q.text(1));
        return out;
    }

private slots:
    // The sink is set before the database is created so that faults raised while opening are
    // recorded. Error boxes are off so an offscreen run never waits on a dialog.
    void init()
    {
        m_home = std::make_unique<test::TestSite>();
        QVERIFY(m_home->isValid());
        m_home->run().ShowErrorBoxes = false;
        m_sink.messages.clear();
        setErrorSink(&m_sink);
        const QString path = AppFolder::file(QStringLiteral("telefon.mdb"));
        QVERIFY(db::createDatabase(path, db::CallDatabase::DefaultPassword));
        QCOMPARE(m_db.open(path, db::CallDatabase::DefaultPassword), db::OpenError::None);
        // The log holds 201 twice and holds 202, which has no LokalSoba row. The grid shows three
        // distinct extensions sorted as 201, 202, 203, so duplicates collapse and insertion order
        // is not kept.
        exec("INSERT INTO Log (Lokal, Cena) VALUES ('202', 0), ('201', 0), ('203', 0), ('201', 0)");
        // 203 gets a NULL room: this is the row expected to be deleted when the window opens.
        exec("INSERT INTO LokalSoba (Ext, Room) VALUES ('201', '101'), ('203', NULL)");
    }

    // The sink is detached and the database closed before the site folder goes away.
    void cleanup()
    {
        setErrorSink(nullptr);
        m_db.close();
        m_home.reset();
    }

    void editsTheRoomOfAnExtension()
    {
        FrmLokalSoba w(m_db);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Lokali po sobama"));
        // The row without a room is gone before the grid is read.
        QCOMPARE(stored(), QStringList{"201=101"});
        auto *grid = w.findChild<QTableView *>(QStringLiteral("GridLokalSoba"));
        auto *ext = w.findChild<QLineEdit *>(QStringLiteral("TxtExtension"));
        auto *room = w.findChild<QLineEdit *>(QStringLiteral("TxtSoba"));
        auto *save = w.findChild<QPushButton *>(QStringLiteral("CmdUpisi"));
        QVERIFY(grid && ext && room && save);
        QCOMPARE(heading(*grid, 1), QStringLiteral("Lokal"));
        QCOMPARE(heading(*grid, 2), QStringLiteral("Soba"));
        // 202 has no stored room and 203's row was deleted, so both show their own extension as
        // the room.
        QCOMPARE(gridRows(*grid), (QStringList{"1|201|101", "2|202|202", "3|203|203"}));
        QVERIFY(ext->isReadOnly());
        QCOMPARE(room->maxLength(), 6);
        QCOMPARE(ext->text(), QStringLiteral("201"));
        QCOMPARE(room->text(), QStringLiteral("101"));
        QVERIFY(!save->isEnabled());

        // Selecting row 1 loads 202 into the fields. Upisi stays disabled because loading is not
        // typing.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCOMPARE(ext->text(), QStringLiteral("202"));
        QCOMPARE(room->text(), QStringLiteral("202"));
        QVERIFY(!save->isEnabled());

        // A blank room stores nothing.
        room->selectAll();
        // Any keystroke enables Upisi, even one that leaves only blanks.
        QTest::keyClicks(room, QStringLiteral("   "));
        QVERIFY(save->isEnabled());
        save->click();
        QCOMPARE(stored(), QStringList{"201=101"});

        room->selectAll();
        // " 1'5 " is stored as "1'5": surrounding blanks are trimmed and the quote is kept
        // literally. The grid row is then updated in place and Upisi is disabled again.
        QTest::keyClicks(room, QStringLiteral(" 1'5 "));
        save->click();
        QCOMPARE(stored(), (QStringList{"201=101", "202=1'5"}));
        QCOMPARE(gridRows(*grid), (QStringList{"1|201|101", "2|202|1'5", "3|203|203"}));
        QCOMPARE(ext->text(), QStringLiteral("202"));
        QVERIFY(!save->isEnabled());
        QVERIFY(m_sink.messages.isEmpty());
    }

    void reportsAFaultWhileOpening()
    {
        // Dropping the table makes the load fail, so exactly one message ending in "FormLoad " is
        // reported.
        exec("DROP TABLE LokalSoba");
        FrmLokalSoba w(m_db);
        QCOMPARE(m_sink.messages.size(), 1);
        QVERIFY(m_sink.messages.first().endsWith(QStringLiteral("FormLoad ")));
        // The log's extensions still show, each its own room.
        auto *grid = w.findChild<QTableView *>(QStringLiteral("GridLokalSoba"));
        QCOMPARE(gridRows(*grid), (QStringList{"1|201|201", "2|202|202", "3|203|203"}));
    }
};

QTEST_MAIN(FrmLokalSobaTest)
#include "frmlokalsoba_test.moc"
