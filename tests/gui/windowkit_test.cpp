// What every window shares: the set-up of a grid that only shows rows, the
// window's own connection to the call database, and the one way a failed
// step is reported (the words the log and the person get).
#include "../core/support/testsite.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/readonlygrid.h"
#include "gui/foundation/windowdatabase.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "messageboxcatcher.h"

#include <memory>
#include <stdexcept>

using namespace velmora;

namespace {

// Stands in for the message display and keeps every message as "caption|text", so a test compares
// captions and wording in one string.
class CaptionSink final : public ErrorSink
{
public:
    // Captions and texts are recorded in the order they arrive.
    void showMessage(const QString &caption, const QString &text) override { shown << caption + u'|' + text; }
    // Cleared in init and wherever a test checks a later message on its own.
    QStringList shown;
};

} // namespace

// Covers the read-only grid set-up, the failure reporting words, and the opening of a window's
// database.
class WindowKitTest : public QObject
{
    Q_OBJECT

private:
    // Reads the site's error log. A missing file gives an empty text, which the tests read as
    // "nothing logged".
    QString errorLog() const
    {
        // The log is ErrorLog.txt in the application folder.
        QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // init creates a new site for every test function and cleanup destroys it.
    std::unique_ptr<test::TestSite> m_home;
    // The same sink object serves every test function. init clears it.
    CaptionSink m_sink;

private slots:
    // Error boxes are on by default. Tests that need them off switch them off themselves.
    void init()
    {
        // Each test function starts with a new site.
        m_home = std::make_unique<test::TestSite>();
        QVERIFY(m_home->isValid());
        // Error boxes start on in each test function.
        m_home->run().ShowErrorBoxes = true;
        m_sink.shown.clear();
        // From here on, messages go to the sink instead of a real box.
        setErrorSink(&m_sink);
    }

    // The sink is removed before the site goes away.
    void cleanup()
    {
        // Messages reported after this point no longer reach the sink.
        setErrorSink(nullptr);
        m_home.reset();
    }

    // Each row gives a pick and look, the selection behavior and mode they must produce, and the
    // options to pass. It also gives how many cells are selected after a click on the middle cell
    // and after selectAll.
    void gridSetUp_data()
    {
        // The "pick" column holds a GridPick value stored as an int.
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("behavior");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<int>("rowPadding");
        QTest::addColumn<bool>("stretchLast");
        QTest::addColumn<bool>("stretchAll");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("all");
        using V = QAbstractItemView;
        // One row: a click picks the three cells of that row. Qt's selectAll does nothing in
        // single selection, so the count stays 3.
        QTest::newRow("one row, editor look") << int(GridPick::OneRow) << int(V::SelectRows) << int(V::SingleSelection)
                                              << true << 8 << false << false << 3 << 3;
        // Several rows: a click picks one row of 3, and select all picks all 9 cells.
        QTest::newRow("rows, report look") << int(GridPick::Rows) << int(V::SelectRows) << int(V::ExtendedSelection)
                                           << true << 6 << true << false << 3 << 9;
        // Cells: a click picks the single cell, and select all picks all 9.
        QTest::newRow("cells") << int(GridPick::Cells) << int(V::SelectItems) << int(V::ExtendedSelection) << false << 0
                               << true << false << 1 << 9;
        // Nothing: no click and no select all picks anything. Columns share the width equally.
        QTest::newRow("nothing, equal columns") << int(GridPick::Nothing) << int(V::SelectItems) << int(V::NoSelection)
                                                << false << 0 << false << true << 0 << 0;
    }

    // Applies each option row to a 3x3 table, then checks the grid's settings, its selection after
    // a click and after select all, and that it cannot be edited.
    void gridSetUp()
    {
        QFETCH(int, pick);
        QFETCH(int, behavior);
        QFETCH(int, mode);
        QFETCH(bool, oneLine);
        QFETCH(int, rowPadding);
        QFETCH(bool, stretchLast);
        QFETCH(bool, stretchAll);
        QFETCH(int, clicked);
        QFETCH(int, all);

        // Multi-word cell texts make word wrap meaningful for the oneLine check.
        QStandardItemModel model(3, 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("a b c d e f g h %1").arg(r * 3 + c)));
        // The grid is shown unparented, as its own window.
        QTableView grid;
        grid.setModel(&model);
        // Read before set-up: the style's own row height is expected when no padding is asked for.
        const int styleRow = grid.verticalHeader()->defaultSectionSize();
        // The options are passed by designated initializers. Fields left out keep their defaults.
        setupReadOnlyGrid(&grid, {.pick = GridPick(pick),
                                  .oneLine = oneLine,
                                  .rowPadding = rowPadding,
                                  .stretchLast = stretchLast,
                                  .stretchAll = stretchAll});

        // After set-up the grid shows no row header and opens no editor.
        QVERIFY(grid.verticalHeader()->isHidden());
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(int(grid.selectionBehavior()), behavior);
        QCOMPARE(int(grid.selectionMode()), mode);
        QCOMPARE(grid.wordWrap(), !oneLine);
        // With padding the row height is the font height plus the padding, for example 16 + 8 =
        // 24. Without padding the style height read before set-up stays.
        QCOMPARE(grid.verticalHeader()->defaultSectionSize(),
                 rowPadding > 0 ? grid.fontMetrics().height() + rowPadding : styleRow);
        QCOMPARE(grid.horizontalHeader()->stretchLastSection(), stretchLast);
        // Column 1 stands for all columns: stretched when all columns stretch, interactive
        // otherwise.
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(1),
                 stretchAll ? QHeaderView::Stretch : QHeaderView::Interactive);

        // A click picks what the look allows; "select all" picks the whole
        // grid only where several rows or cells may be picked.
        grid.show();
        // Only after the window is exposed do visualRect and the clicks use real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The centre of cell (1, 1), the middle of the grid.
        const QPoint cell = grid.visualRect(model.index(1, 1)).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
        // A click selects what the pick allows.
        QCOMPARE(int(grid.selectionModel()->selectedIndexes().size()), clicked);
        // Select all is checked after the click, from the click's selection.
        grid.selectAll();
        // Select all picks the whole grid only where the pick allows several rows or cells.
        QCOMPARE(int(grid.selectionModel()->selectedIndexes().size()), all);

        // Typing and double clicks open no editor and change nothing.
        grid.setCurrentIndex(model.index(1, 1));
        // With a current cell, a double click, typing or F2 would start an editor if edit triggers
        // allowed it.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
        QTest::keyClicks(grid.viewport(), QStringLiteral("xyz"));
        QTest::keyClick(grid.viewport(), Qt::Key_F2);
        // No line edit child means no editor was opened.
        QVERIFY(grid.findChild<QLineEdit *>() == nullptr);
        // The cell keeps its text, so nothing was written to the model.
        QCOMPARE(model.item(1, 1)->text(), QStringLiteral("a b c d e f g h 4"));
    }

    // Each window keeps the wording of its message; the number is the
    // database's, 0 for any other fault.
    void failureWording_data()
    {
        // The window's text, where %1 takes the error number and %2 the description. An empty
        // caption means the default.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("shown");
        // An empty caption comes out as "Velmora". The window's text keeps its own "\r\n".
        QTest::newRow("editor") << QStringLiteral("CmdUpisi \r\n%1 %2") << QString() << true
                                << QStringLiteral("Velmora|CmdUpisi \r\n19 tabela je zaključana");
        // A fault that is not a database error gets the number 0.
        QTest::newRow("label first") << QStringLiteral("CmdBrisi %1 %2") << QString() << false
                                     << QStringLiteral("Velmora|CmdBrisi 0 disk je pun");
        QTest::newRow("label last") << QStringLiteral("%2 %1 Subroutine CmdOk ") << QString() << true
                                    << QStringLiteral("Velmora|tabela je zaključana 19 Subroutine CmdOk ");
        // A caption of the window's own replaces the default.
        QTest::newRow("own caption") << QStringLiteral("%2 %1") << QStringLiteral("Tel") << true
                                     << QStringLiteral("Tel|tabela je zaključana 19");
        // No space is added between the number and the description.
        QTest::newRow("number joined") << QStringLiteral("%1%2") << QStringLiteral("Velmora") << true
                                       << QStringLiteral("Velmora|19tabela je zaključana");
    }

    // Reports each row's fault through a message place and expects exactly one shown message with
    // its caption and wording.
    void failureWording()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(bool, database);
        QFETCH(QString, shown);
        // Shown whether or not error boxes are on: these are the window's
        // own messages.
        m_home->run().ShowErrorBoxes = false;
        // A database error with number 19, or a plain exception whose number should come out as 0.
        if (database)
            reportFailure(FailurePlace::message(text, caption),
                          db::DbError(19, QStringLiteral("tabela je zaključana")));
        else
            reportFailure(FailurePlace::message(text, caption), std::runtime_error("disk je pun"));
        // Exactly one message is expected, although error boxes are off.
        QCOMPARE(m_sink.shown, QStringList{shown});
    }

    // Percent signs inside the description are not filled a second time.
    void messageKeepsPercentSignsOfTheDescription()
    {
        // The description contains its own "%2" and "%1".
        reportFailure(FailurePlace::message(QStringLiteral("Form Load %1 %2")),
                      db::DbError(1, QStringLiteral("near \"%2\": syntax error %1")));
        // The description's "%2" and "%1" come out unchanged, so the window's places are filled in
        // one pass.
        QCOMPARE(m_sink.shown, QStringList{QStringLiteral("Velmora|Form Load 1 near \"%2\": syntax error %1")});
    }

    // With no sink installed, the same words are expected in the log instead.
    void messageWithoutSinkGoesToTheLog()
    {
        // Removes the sink that init installed.
        setErrorSink(nullptr);
        reportFailure(FailurePlace::message(QStringLiteral("Form_Load %1 %2")), db::DbError(7, QStringLiteral("nema")));
        // The log line holds the filled-in message.
        QVERIFY2(errorLog().contains(QStringLiteral("Form_Load 7 nema")), qPrintable(errorLog()));
    }

    // Reports through a routine place, first with error boxes on, then off, and checks what is
    // shown and what is logged each time.
    void routineFollowsTheErrorBoxesSetting()
    {
        // With boxes on, the person sees only the description under the default caption.
        reportFailure(FailurePlace::routine(QStringLiteral("FrmKalendar"), QStringLiteral("CrtajMesec")),
                      db::DbError(3021, QStringLiteral("nema tekućeg zapisa")));
        // One message is expected in the sink.
        QCOMPARE(m_sink.shown, QStringList{QStringLiteral("Velmora|nema tekućeg zapisa")});
        QString log = errorLog();
        QVERIFY2(log.contains(QStringLiteral("FrmKalendar Subroutine CrtajMesec")), qPrintable(log));
        // The log records the window and routine as "<window> Subroutine <routine>", and the
        // number joined directly to the description.
        QVERIFY2(log.contains(QStringLiteral("3021nema tekućeg zapisa")), qPrintable(log));

        // The sink is cleared so the second report is checked on its own.
        m_sink.shown.clear();
        m_home->run().ShowErrorBoxes = false;
        // With boxes off, a plain exception is reported through a routine place.
        reportFailure(FailurePlace::routine(QStringLiteral("FrameOperater"), QStringLiteral("Form_Load")),
                      std::runtime_error("pokvaren red"));
        // Nothing is shown, yet the log still gets the place and number 0 joined to the text.
        QVERIFY(m_sink.shown.isEmpty());
        log = errorLog();
        QVERIFY2(log.contains(QStringLiteral("FrameOperater Subroutine Form_Load")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("0pokvaren red")), qPrintable(log));
    }

    // A report failure with a window warns in a box over that window. Without a window it only
    // writes to the log, and the sink gets nothing in either case.
    void reportWarnsOverItsWindowOnly()
    {
        QWidget window;
        window.show();
        {
            testing::MessageBoxCatcher boxes;
            // The catcher collects the boxes shown while it is in scope. The inner block ends it
            // before the windowless report.
            reportFailure(FailurePlace::report(&window), QStringLiteral("Šablon <b>log.rpt</b> ne postoji."));
            QCOMPARE(boxes.texts, QStringList{QStringLiteral("Šablon <b>log.rpt</b> ne postoji.")});
        }
        // Without a window (a PDF made in the background) only the log.
        reportFailure(FailurePlace::report(nullptr), QStringLiteral("Nijedan štampač nije podešen."));
        QVERIFY(m_sink.shown.isEmpty());
        const QString log = errorLog();
        QVERIFY2(log.contains(QStringLiteral("ReportEngine")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Šablon <b>log.rpt</b> ne postoji.")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Nijedan štampač nije podešen.")), qPrintable(log));
    }

    // Opens a real database the window's way, then tries a wrong key, a missing file and error
    // boxes off.
    void windowDatabaseOpensOrSaysWhy()
    {
        // The database file sits in this test's application folder.
        const QString path = AppFolder::file(QStringLiteral("telefon.mdb"));
        // Creates a database with the default password to open below.
        QVERIFY(db::createDatabase(path, db::CallDatabase::DefaultPassword));

        db::Connection conn;
        // The right key on an existing file opens it.
        QVERIFY(openWindowDatabase(conn, QStringLiteral("FrmSmena"), path, db::CallDatabase::DefaultPassword));
        QVERIFY(conn.isOpen());
        QVERIFY(m_sink.shown.isEmpty());
        // A successful open reports nothing and logs nothing.
        QVERIFY(errorLog().isEmpty());
        conn.close();

        // A wrong key and a missing file: the window opens empty and says why.
        const QString missing = AppFolder::file(QStringLiteral("nema/telefon.mdb"));
        // Two failing opens: the wrong key on the existing file, and the right key on a path that
        // does not exist.
        for (const auto &[where, key] : {std::pair{path, QStringLiteral("pogresna")},
                                         std::pair{missing, QString(db::CallDatabase::DefaultPassword)}}) {
            m_sink.shown.clear();
            db::Connection refused;
            QVERIFY(!openWindowDatabase(refused, QStringLiteral("FrmIzvestaj"), where, key));
            QVERIFY(!refused.isOpen());
            // The message names the location that could not be opened.
            QCOMPARE(m_sink.shown, QStringList{QStringLiteral("Velmora|Ne mogu da otvorim bazu podataka: ") + where});
            QVERIFY2(errorLog().contains(QStringLiteral("FrmIzvestaj Form_Load")), qPrintable(errorLog()));
        }
        // A failed open must not create the missing file or its folder.
        QVERIFY(!QFile::exists(missing));

        // Boxes off: the log only.
        m_sink.shown.clear();
        // With boxes off, even an empty key only leads to a log entry.
        m_home->run().ShowErrorBoxes = false;
        db::Connection quiet;
        // The missing path with an empty key, reported through another window.
        QVERIFY(!openWindowDatabase(quiet, QStringLiteral("FrmNenaplaceno"), missing, QString()));
        QVERIFY(m_sink.shown.isEmpty());
        QVERIFY2(errorLog().contains(QStringLiteral("FrmNenaplaceno Form_Load")), qPrintable(errorLog()));
    }
};

QTEST_MAIN(WindowKitTest)
#include "windowkit_test.moc"
