// The summary and extension-group windows over a real encrypted database:
// the line picker stores a choice the summary then counts by (and restores
// it on the next opening), the summary's yearly tab and its printed PDF,
// stored groups with their amounts and extensions, the rules for adding an
// extension, and the group report's PDF read back with pdftotext.
#include "gui/reports/choicepicker.h"
#include "gui/reports/frmizvestajgrupni.h"
#include "gui/reports/frmizvestajzbirni.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/extensiongroups.h"
#include "core/reports/summarymodel.h"
#include "gui/reports/periodframe.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::pdfText;

namespace {

const QString Key = QStringLiteral("test-key");

// Chooses an item as a click does.
void choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class GroupReportsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linePickerChoiceDrivesTheSummary();
    void yearlySummaryAndItsPrint();
    void extensionPickerStoresItsChoice();
    void groupsWithAmountsAndExtensionRules();
    void groupReportPrintsTheGroupsCalls();
    void groupReportOpensOnEveryLineAndAddsExtensionsByItsButton();

private:
    void addCall(const QString &datum, const char *co, const char *lokal, const char *broj, qint64 cena);
    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }
    ChoicePicker *findPicker(QWidget *owner) const { return owner->findChild<ChoicePicker *>(); }

    std::unique_ptr<test::TestSite> m_home;
};

void GroupReportsTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    m_home->run().ShowErrorBoxes = false;
    QVERIFY(db::createDatabase(dbPath(), Key));
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    conn.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('01', '0115550001', 1), "
                             "('02', '0115550002', 1)"));
    conn.close();
    // 2024 with the calls on both sides of its ends and of a month's end.
    addCall(QStringLiteral("2023-12-31 23:59:59"), "01", "101", "0039111", 20000);
    addCall(QStringLiteral("2024-01-10 10:00:00"), "01", "101", "0049301234", 50000);
    addCall(QStringLiteral("2024-01-31 23:59:59"), "02", "101", "0112223334", 10000);
    addCall(QStringLiteral("2024-02-01 00:00:00"), "01", "102", "0631112223", 30000);
    addCall(QStringLiteral("2024-02-02 10:00:00"), "02", "103", "0041112223", 70000);
    addCall(QStringLiteral("2024-12-31 23:59:30"), "02", "102", "0114445556", 5000);
    addCall(QStringLiteral("2025-01-01 00:00:00"), "02", "103", "0041999888", 40000);
}

void GroupReportsTest::cleanup()
{
    // Pickers belong to their windows: delete only the owners.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            windows << w;
    }
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    m_home.reset();
}

void GroupReportsTest::addCall(const QString &datum, const char *co, const char *lokal, const char *broj, qint64 cena)
{
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    conn.prepare(QStringLiteral("INSERT INTO Log (Datum, CO, Lokal, Broj, Trajanje, Impuls, Cena) "
                                "VALUES (?, ?, ?, ?, '00:01:00', '1', ?)"))
        .bind(1, datum)
        .bind(2, co)
        .bind(3, lokal)
        .bind(4, broj)
        .bind(5, Money::fromUnits(cena))
        .run();
}

void GroupReportsTest::linePickerChoiceDrivesTheSummary()
{
    auto *w = new FrmIzvestajZbirni(m_home->site(), dbPath(), Key);
    w->show();
    QPushButton *button = w->lineButton();
    // Nothing stored: the summary opens on every line, never empty.
    QCOMPARE(button->text(), QStringLiteral("Telefonske Linije ( 2 Od 2 )"));
    QVERIFY(button->palette().color(QPalette::Button) != QColor(255, 128, 128));
    QCOMPARE(keys::groupreports::SummaryLines.text(), QStringLiteral("*"));
    // The newest year first, with its one call.
    auto *year = w->findChild<QComboBox *>(QStringLiteral("CmbGodina"));
    QCOMPARE(year->currentText(), QStringLiteral("2025"));
    QCOMPARE(w->monthly()->rowCount(), 1);
    choose(year, QStringLiteral("2024"));

    w->openLinePicker();
    ChoicePicker *picker = w->linePicker();
    QVERIFY(picker);
    QCOMPARE(picker->objectName(), QStringLiteral("FrmCOOdabir"));
    QCOMPARE(picker->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Odaberite Tel. Linije za prikaz"));
    QCOMPARE(picker->list()->count(), 2);
    // The picker shows the choice the window opened with.
    QCOMPARE(picker->ticks(), (QList<bool>{true, true}));
    picker->list()->item(1)->setCheckState(Qt::Unchecked);
    picker->findChild<QPushButton *>(QStringLiteral("CmdApply"))->click();
    QCOMPARE(keys::groupreports::SummaryLines.text(), QStringLiteral("01"));
    QCOMPARE(button->text(), QStringLiteral("Telefonske Linije ( 1 Od 2 )"));
    // Line 01 only: January 5.00 (of it 5.00 abroad), February 3.00.
    QCOMPARE(w->monthly()->rowCount(), 2);
    QCOMPARE(w->monthly()->index(0, SummaryTableModel::Period).data().toString(), QStringLiteral("Januar"));
    QCOMPARE(w->monthly()->index(0, SummaryTableModel::Amount).data().toString(), QStringLiteral("5.00"));
    QCOMPARE(w->monthly()->index(0, SummaryTableModel::ExtraAmount).data().toString(), QStringLiteral("5.00"));
    QCOMPARE(w->monthly()->index(1, SummaryTableModel::ExtraCount).data().toString(), QStringLiteral("0"));

    // The next picker restores the choice; "Obeleži sve" stores "*".
    w->openLinePicker();
    picker = w->linePicker();
    QCOMPARE(picker->ticks(), (QList<bool>{true, false}));
    picker->findChild<QPushButton *>(QStringLiteral("CmdSelectAll"))->click();
    picker->findChild<QPushButton *>(QStringLiteral("CmdApply"))->click();
    QCOMPARE(keys::groupreports::SummaryLines.text(), QStringLiteral("*"));
    QCOMPARE(w->monthly()->index(0, SummaryTableModel::Count).data().toString(), QStringLiteral("2"));
    QCOMPARE(w->monthly()->index(1, SummaryTableModel::Amount).data().toString(), QStringLiteral("10.00"));
    // The year's last seconds count in its December; the calls of the
    // years around it nowhere.
    QCOMPARE(w->monthly()->rowCount(), 3);
    QCOMPARE(w->monthly()->index(2, SummaryTableModel::Period).data().toString(), QStringLiteral("Decembar"));
    QCOMPARE(w->monthly()->index(2, SummaryTableModel::Amount).data().toString(), QStringLiteral("0.50"));

    // The user's last choice is remembered for the next opening...
    keys::groupreports::SummaryLines.write(QStringLiteral("02"));
    delete w;
    w = new FrmIzvestajZbirni(m_home->site(), dbPath(), Key);
    w->show();
    QCOMPARE(w->lineButton()->text(), QStringLiteral("Telefonske Linije ( 1 Od 2 )"));
    QCOMPARE(w->monthly()->rowCount(), 1); // 2025: line 02 in January
    // ...and a choice of no line opens on every line again.
    keys::groupreports::SummaryLines.write(QString());
    delete w;
    w = new FrmIzvestajZbirni(m_home->site(), dbPath(), Key);
    w->show();
    QCOMPARE(w->lineButton()->text(), QStringLiteral("Telefonske Linije ( 2 Od 2 )"));
    QCOMPARE(w->monthly()->rowCount(), 1);
}

void GroupReportsTest::yearlySummaryAndItsPrint()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    keys::groupreports::SummaryLines.write(QStringLiteral("*"));
    ExtensionGroups groups(settings());
    groups.addGroup(QStringLiteral("Prodaja"));
    groups.rewriteExtensions(QStringLiteral("Prodaja"), {QStringLiteral("101")});
    auto *w = new FrmIzvestajZbirni(m_home->site(), dbPath(), Key);
    w->show();
    w->tabs()->setCurrentIndex(1);
    // Every extension: a row per year, the totals the sums of their calls.
    QCOMPARE(w->yearly()->rowCount(), 3);
    QCOMPARE(w->yearly()->index(1, SummaryTableModel::Count).data().toString(), QStringLiteral("5"));
    QCOMPARE(w->yearly()->index(1, SummaryTableModel::Amount).data().toString(), QStringLiteral("16.50"));
    QCOMPARE(w->yearly()->index(2, SummaryTableModel::Amount).data().toString(), QStringLiteral("4.00"));
    choose(w->findChild<QComboBox *>(QStringLiteral("CmbGrupa")), QStringLiteral("Prodaja"));
    // Extension 101: 2023 2.00, 2024 6.00 (of it one call abroad).
    QCOMPARE(w->yearly()->rowCount(), 2);
    QCOMPARE(w->yearly()->index(1, SummaryTableModel::Period).data().toString(), QStringLiteral("2024"));
    QCOMPARE(w->yearly()->index(1, SummaryTableModel::Amount).data().toString(), QStringLiteral("6.00"));
    QCOMPARE(w->yearly()->index(1, SummaryTableModel::ExtraCount).data().toString(), QStringLiteral("1"));

    const QString pdf = m_home->path(QStringLiteral("yearly.pdf"));
    QCOMPARE(w->print(ReportDestination::Pdf, pdf), QString());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Zbirni godišnji izveštaj")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("6.00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Grupa Lokala:Prodaja")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Sve tel. linije")), qPrintable(text));
}

void GroupReportsTest::extensionPickerStoresItsChoice()
{
    PickerOptions options{dbPath(), Key, QStringLiteral("LokaliKnjizenje"), QStringLiteral("Lokali")};
    keys::picker::Choice.member(options.choiceKey).write(QStringLiteral("102"));
    ChoicePicker *picker = makeFrmEXTOdabir(options);
    QCOMPARE(picker->windowTitle(), QStringLiteral("Tel. Lokali za knjiženje"));
    QCOMPARE(picker->ticks(), (QList<bool>{false, true, false}));
    picker->list()->item(2)->setCheckState(Qt::Checked);
    picker->apply();
    QCOMPARE(keys::picker::Choice.member(options.choiceKey).text(), QStringLiteral("102,103"));
    QVERIFY(keys::picker::Refresh.member(options.choiceKey).on());

    // "Odustani" stores nothing.
    picker = makeFrmEXTOdabir(options);
    picker->findChild<QPushButton *>(QStringLiteral("CmdClearAll"))->click();
    picker->findChild<QPushButton *>(QStringLiteral("CmdCancel"))->click();
    QCOMPARE(keys::picker::Choice.member(options.choiceKey).text(), QStringLiteral("102,103"));
}

void GroupReportsTest::groupsWithAmountsAndExtensionRules()
{
    ExtensionGroups groups(settings());
    groups.addGroup(QStringLiteral("Prodaja"));
    groups.addGroup(QStringLiteral("Servis"));
    groups.rewriteExtensions(QStringLiteral("Prodaja"), {QStringLiteral("101"), QStringLiteral("102")});
    keys::groupreports::GroupLines.write(QStringLiteral("02"));
    auto *w = new FrmIzvestajGrupni(m_home->site(), dbPath(), Key);
    w->show();
    w->period()->setPeriod(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    const QAbstractItemModel *grid = w->groupGrid()->model();
    const auto amount = [grid](int row) { return grid->index(row, 2).data().toString(); };
    QCOMPARE(grid->rowCount(), 2);
    // 101: 5.00 + 1.00; 102: 3.00 + 0.50 in the last minute of the period.
    QCOMPARE(amount(0), QStringLiteral("9.50"));
    QCOMPARE(amount(1), QString()); // no extensions
    QCOMPARE(w->selectedGroup(), QStringLiteral("Prodaja"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label6"))->text(), QStringLiteral("Grupa: Prodaja"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("LblUtrosak"))->text(), QStringLiteral("Utrošeno: 9.50"));
    // Two extensions and the empty row; with one line of two chosen the
    // lines are restricted, so the "Odabrano" column and the partial
    // report show.
    QCOMPARE(w->detail()->rowCount(), 3);
    QCOMPARE(w->detail()->item(1, 2)->text(), QStringLiteral("3.50"));
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("Command2"))->isVisible());

    keys::groupreports::GroupLines.write(QStringLiteral("*"));
    w->selectGroup(1);
    w->selectGroup(0);
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Command2"))->isVisible());
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("LblSumaOdabrano"))->isVisible());

    // Never called, or already in the group: refused.
    QVERIFY(!w->WriteExt(QStringLiteral("999"), 2));
    QVERIFY(!w->WriteExt(QStringLiteral("101"), 2));
    QVERIFY(w->WriteExt(QStringLiteral("103"), 2));
    QCOMPARE(groups.extensions(QStringLiteral("Prodaja")), (QStringList{"101", "102", "103"}));
    QCOMPARE(amount(0), QStringLiteral("16.50"));
    // The same extension may join a second group.
    w->selectGroup(1);
    QVERIFY(w->WriteExt(QStringLiteral("103"), 0));
    QCOMPARE(groups.extensions(QStringLiteral("Servis")), QStringList{QStringLiteral("103")});

    w->selectGroup(0);
    w->removeExtension(0);
    QCOMPARE(groups.extensions(QStringLiteral("Prodaja")), (QStringList{"102", "103"}));
    w->removeSelectedGroup();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(groups.groups().constFirst().name, QStringLiteral("Servis"));
    QCOMPARE(groups.groups().constFirst().key, 1);

    // A new group is listed after the others with the next key and no amount.
    QVERIFY(w->addGroup(QStringLiteral(" Uprava ")));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->index(1, 0).data().toString(), QStringLiteral("2"));
    QCOMPARE(grid->index(1, 1).data().toString(), QStringLiteral("Uprava"));
    QCOMPARE(amount(1), QString());
    QCOMPARE(groups.groups().constLast().name, QStringLiteral("Uprava"));
}

void GroupReportsTest::groupReportPrintsTheGroupsCalls()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    ExtensionGroups groups(settings());
    groups.addGroup(QStringLiteral("Prodaja"));
    groups.rewriteExtensions(QStringLiteral("Prodaja"), {QStringLiteral("101"), QStringLiteral("103")});
    keys::groupreports::GroupLines.write(QStringLiteral("02"));
    {
        // The outgoing report's last print left its prefix filter as the note.
        db::Connection conn;
        QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
        conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?"))
            .bind(1, QStringLiteral("Izdvojeni pozivi koji počinju sa: 00"))
            .run();
    }
    auto *w = new FrmIzvestajGrupni(m_home->site(), dbPath(), Key);
    w->show();
    w->period()->setPeriod(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    const QString pdf = m_home->path(QStringLiteral("group.pdf"));
    QCOMPARE(w->print(false, ReportDestination::Pdf, pdf), QString());
    QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Grupa Lokala: Prodaja")), qPrintable(text));
    // The group's totals hold every call: no other report's filter below them.
    QVERIFY2(!text.contains(QStringLiteral("Izdvojeni")), qPrintable(text));
    // 101: 5.00 + 1.00; 103: 7.00; the calls of 2023 and 2025 are outside.
    QVERIFY2(text.contains(QStringLiteral("6.00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("13.00")), qPrintable(text));

    const QString partial = m_home->path(QStringLiteral("partial.pdf"));
    QCOMPARE(w->print(true, ReportDestination::Pdf, partial), QString());
    text = pdfText(partial);
    QVERIFY2(text.contains(QStringLiteral("Delimični")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("0115550002")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("8.00")), qPrintable(text));
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(^|\\s)5\\.00"))), qPrintable(text));

    // Over an earlier copy of the database the earlier-data template prints.
    delete w;
    m_home->run().EarlierData = true;
    w = new FrmIzvestajGrupni(m_home->site(), dbPath(), Key);
    w->show();
    w->period()->setPeriod(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    const QString earlier = m_home->path(QStringLiteral("earlier.pdf"));
    QCOMPARE(w->print(false, ReportDestination::Pdf, earlier), QString());
    text = pdfText(earlier);
    QVERIFY2(text.contains(QStringLiteral("rezervna kopija")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("13.00")), qPrintable(text));
}

void GroupReportsTest::groupReportOpensOnEveryLineAndAddsExtensionsByItsButton()
{
    ExtensionGroups groups(settings());
    groups.addGroup(QStringLiteral("Prodaja"));
    groups.rewriteExtensions(QStringLiteral("Prodaja"), {QStringLiteral("101")});
    auto *w = new FrmIzvestajGrupni(m_home->site(), dbPath(), Key);
    w->show();
    w->period()->setPeriod(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    // Nothing stored: every line, so no "Odabrano" column and no partial report.
    QCOMPARE(w->lineButton()->text(), QStringLiteral("Telefonske Linije ( 2 Od 2 )"));
    QCOMPARE(keys::groupreports::GroupLines.text(), QStringLiteral("*"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Command2"))->isVisible());
    QCOMPARE(w->detail()->item(0, 2)->text(), QStringLiteral("6.00"));

    // A visible button opens the extension editor on the empty last row.
    auto *add = w->findChild<QPushButton *>(QStringLiteral("CmdDodajLokal"));
    QVERIFY(add);
    QVERIFY(add->isVisible() && add->isEnabled());
    QCOMPARE(add->text(), QStringLiteral("Dodaj &lokal"));
    QComboBox *editor = w->extensionEditor();
    QVERIFY(!editor->isVisible());
    add->click();
    QVERIFY(editor->isVisible());
    const QModelIndex last = w->detail()->index(w->detail()->rowCount() - 1, 1);
    QCOMPARE(w->grid()->currentIndex(), last);
    QCOMPARE(editor->geometry().top(), w->grid()->visualRect(last).top());
    choose(editor, QStringLiteral("103"));
    QCOMPARE(groups.extensions(QStringLiteral("Prodaja")), (QStringList{"101", "103"}));
    QCOMPARE(w->detail()->rowCount(), 3);

    // The click on the empty cell still works.
    const QModelIndex empty = w->detail()->index(w->detail()->rowCount() - 1, 1);
    emit w->grid()->clicked(empty);
    QVERIFY(editor->isVisible());
    choose(editor, QStringLiteral("102"));
    QCOMPARE(groups.extensions(QStringLiteral("Prodaja")), (QStringList{"101", "103", "102"}));

    // Without a group there is nothing to add to.
    w->removeSelectedGroup();
    QVERIFY(!add->isEnabled());
}

QTEST_MAIN(GroupReportsTest)
#include "groupreports_test.moc"
