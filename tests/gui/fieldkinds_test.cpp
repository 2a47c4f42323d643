// One kind per field, over a real encrypted call database and settings
// file, offscreen: a table of bad values per kind is walked through every
// window that has a field of that kind.  Each save is refused with one
// message naming the field, the window stays where it was, and neither the
// stored rows nor the settings file change.  Typing refuses what a kind can
// never hold.
#include "editortestsupport.h"

#include "core/records/recordlayout.h"
#include "core/tariff/calendar.h"
#include "gui/desk/frmgovornice.h"
#include "gui/foundation/dataport.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/frmsetup.h"
#include "gui/records/frmparametri.h"
#include "gui/tariff/frmcenovnikgateway.h"
#include "gui/tariff/frmkalendar.h"
#include "gui/tariff/frmlinije.h"
#include "gui/tariff/frmsaobracaj.h"
#include "gui/tariff/frmtarifnezone.h"
#include "gui/tariff/frmupdate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <functional>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Bad values by kind.
const QStringList BadMoney = {"abc12,5x", "zz", "1,234.50", "12,34567", "-3", "1.2.3"};
// Unlike BadMoney it leaves out the plain negative "-3" and instead tries a doubled sign, "--1".
const QStringList BadSignedMoney = {"abc12,5x", "zz", "1.2.3", "--1"};
const QStringList BadDecimal = {"2,5s", "x", "-1"};
// Each value has hours past 24, minutes past 59, or both; "24:01" is one minute past the end of a
// day.
const QStringList BadClock = {"25:61", "29:77", "24:01", "12:60"};
const QStringList BadPrefix = {"12ab", "0-1", "x"};
// "x9" holds a letter, while "300" and "-1" are numbers that the field must still refuse.
const QStringList BadColumn = {"x9", "300", "-1"};

// One window opened the way a person gets to its save: the fields hold a
// value that would be stored.
struct WindowCase
{
    const char *window;
    // Builds the window and fills every required field with a storable value, inserting any rows
    // it needs first, so the bad value typed later is the only fault a save can meet.
    std::function<std::unique_ptr<QWidget>(EditorScratch &)> open;
    const char *save;                            // the button that stores
    // Reports whether the window is still in the state it had before save was pressed; after a
    // refusal it must return true.
    std::function<bool(QWidget &)> stillEditing; // where a refusal leaves it
    // The fields of the window and their bad values.
    std::vector<std::pair<const char *, QStringList>> fields;
};

// Unchecked cast: the caller must know that the widget really is a W.
template <typename W> W &as(QWidget &w)
{
    return static_cast<W &>(w);
}

bool inInput(QWidget &w)
{
    // Used for editors with an input mode: a refused save must leave that mode on.
    return as<EditorWindow>(w).inputMode();
}

bool shown(QWidget &w)
{
    // Used for dialogs: a refused save must leave them open.
    return w.isVisible();
}

std::vector<WindowCase> windows()
{
    // The list is rebuilt on every call, and test rows refer to a case by its position, so the
    // data function and the test both rely on this order staying the same.
    return {
        {"FrmUpdate",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             // The Tarif row supplies the "Zona 1" entry that CmbTarifa is set to below.
             s.exec("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30)");
             s.exec("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES ('011', 'Beograd', "
                    "'Z1', 0)");
             auto w = std::make_unique<FrmUpdate>(s.conn);
             // Switches the window into new-record input before the fields are typed.
             press(*w, "CmdNoviZapis");
             type(*w, "TxtNaziv", QStringLiteral("Niš"));
             child<QComboBox>(*w, "CmbTarifa")->setCurrentText(QStringLiteral("Zona 1"));
             type(*w, "TxtPozivni", QStringLiteral("018"));
             // "0" is a storable start value, so the field holds something valid until the bad
             // value replaces it.
             type(*w, "TxtStart", QStringLiteral("0"));
             return w;
         },
         "CmdAdd",
         inInput,
         {{"TxtStart", BadMoney}, {"TxtPozivni", BadPrefix}}},
        {"FrmTarifneZone",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<FrmTarifneZone>(s.conn);
             press(*w, "CmdDodaj");
             type(*w, "TxtTarifnaZona", QStringLiteral("Nova"));
             type(*w, "TxtOznaka", QStringLiteral("N1"));
             type(*w, "TxtTrajanjeImpulsa", QStringLiteral("30"));
             type(*w, "TxtMinVreme", QStringLiteral("0"));
             return w;
         },
         "CmdUpisi",
         inInput,
         {{"TxtTrajanjeImpulsa", BadDecimal}, {"TxtMinVreme", {"5s", "1.5", "256"}}}},
        {"FrmCenovnikGateWay",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             s.exec("INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, "
                    "VremeSekund, MinVreme, Start) VALUES ('Paket A', 1, '064', 'Mob', 0, 1440, 0, 10000, 60, 0, 0)");
             auto w = std::make_unique<FrmCenovnikGateWay>(s.conn);
             press(*w, "CmdNoviZapis");
             type(*w, "TxtPozivni", QStringLiteral("065"));
             type(*w, "TxtPozivnagrupa", QStringLiteral("Mob 2"));
             return w;
         },
         "CmdUpisi",
         inInput,
         {{"TxtCena", BadMoney},
          {"TxtStart", BadMoney},
          {"TxtVreme", {"60s", "1.5"}},
          {"VremeOd", BadClock},
          {"TxtPozivni", BadPrefix}}},
        {"FrmLinije",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             s.exec("INSERT INTO Direktne (Linija, Broj, CenaImp, Start, Tarifiranje, FaktorCene, Seconds_Ignore) "
                    "VALUES ('01', '01', 10000, 0, 0, 1, 0)");
             // No button is pressed, so the window edits the Direktne row in place; the
             // hand-emitted textEdited in the test is what makes it notice the change.
             return std::make_unique<FrmLinije>(s.conn);
         },
         "Command1",
         inInput,
         {{"Text3", BadMoney}, {"TxtStart", BadMoney}, {"TxtSecIgnore", {"5s", "1.5", "-2"}}}},
        {"FrmGovornice",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<FrmGovornice>(s.conn);
             press(*w, "CmdAdd");
             type(*w, "Text1", QStringLiteral("10"));
             type(*w, "Text2", QStringLiteral("0"));
             return w;
         },
         "CmdUpdate",
         [](QWidget &w) { return button(w, "CmdUpdate")->isVisibleTo(&w); },
         {{"Text1", BadSignedMoney}, {"Text2", BadMoney}}},
        {"FrmKalendar (day)",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             // Stores the 2025 days with the default week pattern, so the day opened below has
             // hours to edit.
             Calendar(s.conn).createYear(2025, defaultWeekPattern());
             auto w = std::make_unique<FrmKalendar>(s.conn, QDate(2025, 3, 1));
             w->show();
             // The double-click opens Frame2, whose visibility is this case's stillEditing check.
             QTest::mouseDClick(child<QLabel>(*w, "LblDan_9"), Qt::LeftButton); // 5 March
             return w;
         },
         "Command4",
         [](QWidget &w) { return child<QGroupBox>(w, "Frame2")->isVisible(); },
         {{"RadOd", BadClock}, {"RadDo", BadClock}}},
        {"FrmKalendar (year)",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<FrmKalendar>(s.conn, QDate(2025, 3, 1));
             w->show();
             // Command1 opens Frame3, the year editor that holds the TxtOd_ and TxtDo_ fields.
             press(*w, "Command1");
             return w;
         },
         "Command3",
         [](QWidget &w) { return child<QGroupBox>(w, "Frame3")->isVisible(); },
         {{"TxtOd_0", BadClock}, {"TxtDo_4", BadClock}}},
        {"FrmSaobracaj",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<FrmSaobracaj>(s.conn, QDate(2025, 3, 1));
             w->show();
             return w;
         },
         "CmdOk",
         shown,
         {{"MaskOd1", BadClock}, {"NedeljaDo2", BadClock}}},
        {"FrmParametri",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             // FrmParametri keeps a reference to the layout; parenting it to the window at the
             // next step deletes it together with the window.
             auto *layout = new RecordLayoutState;
             auto w = std::make_unique<FrmParametri>(&s.conn, *layout);
             layout->setParent(w.get());
             w->show();
             child<QRadioButton>(*w, "OptionDa")->setChecked(true);
             return w;
         },
         "CmdOk",
         shown,
         {{"Text1_5", BadColumn}, {"Text1_14", BadColumn}}},
        {"FrmSetup",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             SetupLinks links;
             links.conn = &s.conn;
             auto w = std::make_unique<FrmSetup>(links);
             // Sends the dialog's messages to s.sink, where the test counts them.
             w->setMessenger([&s](const QString &m) { s.sink.messages << m; });
             w->show();
             return w;
         },
         "CmdOk",
         shown,
         {{"TxtZastareliDan", {"5s", "-1", "1.5"}},
          {"TxtPozivni", BadPrefix},
          {"TxtMailServer", {"smtp firma.rs"}},
          {"TxtMailPort", {"0", "70000", "x"}},
          {"TxtMailSender", {"velmora", "a@b@firma.rs", "@firma.rs"}},
          {"TxtMailRecipients", {"a@firma.rs, recepcija", "a@firma.rs; <b@firma.rs>"}}}},
        {"DataPort",
         [](EditorScratch &s) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<DataPort>(DataPortLinks(), 2);
             w->setMessenger([&s](const QString &m) { s.sink.messages << m; });
             w->show();
             // Filled so that the port is the only field left that can fail.
             type(*w, "TextHostAddress", QStringLiteral("localhost"));
             return w;
         },
         "Command1",
         shown,
         {{"TxtTCPPort", {"70000", "0", "x"}}}},
    };
}

// Returns "<no file>" when the file cannot be opened, so the before/after comparison still works
// without a settings file; a save that created one would then show up as a change.
QByteArray settingsFile()
{
    QFile f(AppFolder::settingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

QStringList storedRows(EditorScratch &s)
{
    QStringList out;
    // Every table these windows write to, read in a fixed order; a change to any row in any of
    // them fails the comparison.
    for (const char *sql :
         {"SELECT * FROM Tarif", "SELECT * FROM Tarifiranje", "SELECT * FROM PozivGateway", "SELECT * FROM Direktne",
          "SELECT * FROM Govornice", "SELECT * FROM Kalendar", "SELECT * FROM Praznici"})
        out << s.query(sql);
    return out;
}

} // namespace

// QtTest runs each private slot as a test, feeding a slot named with "_data" into the slot of the
// same name without it.
class FieldKindsTest : public QObject
{
    Q_OBJECT

private slots:
    // Adds one row per window, field and bad value; FrmUpdate alone gives 6 + 3 = 9 rows. Only the
    // index of the window is stored, and the test rebuilds the case from it.
    void badValuesAreRefusedByNameAndStoreNothing_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("bad");
        const std::vector<WindowCase> all = windows();
        for (int i = 0; i < int(all.size()); ++i) {
            for (const auto &[field, values] : all[size_t(i)].fields) {
                for (const QString &bad : values)
                    QTest::addRow("%s %s \"%s\"", all[size_t(i)].window, field, qPrintable(bad))
                        << i << QString::fromLatin1(field) << bad;
            }
        }
    }

    void badValuesAreRefusedByNameAndStoreNothing()
    {
        QFETCH(int, window);
        QFETCH(QString, field);
        QFETCH(QString, bad);
        // Rebuilds the list and copies the case at this row's index.
        const WindowCase c = windows()[size_t(window)];
        EditorScratch s;
        std::unique_ptr<QWidget> w = c.open(s);
        // Drops any messages produced while opening, so only the save's message is counted.
        s.sink.take();
        // Snapshots are taken after opening, because open itself may insert rows.
        const QByteArray settingsBefore = settingsFile();
        const QStringList rowsBefore = storedRows(s);

        QLineEdit *edit = child<QLineEdit>(*w, field.toLatin1().constData());
        // Requires the field to carry a kind, so the refusal can be attributed to that kind.
        QVERIFY2(fieldRule(edit), "the field has no kind");
        edit->setText(bad);
        // setText does not emit textEdited, which only user edits emit, so it is emitted by hand
        // to look like typing.
        emit edit->textEdited(edit->text()); // as typed: windows that edit in place notice the change
        QVERIFY(press(*w, c.save));

        const QStringList told = s.sink.take();
        // Exactly one message, even when other fields would also be checked.
        QCOMPARE(told.size(), 1);
        // The message must begin with Polje "<display name>": so it names the field as the user
        // sees it.
        QVERIFY2(told.first().startsWith(QStringLiteral("Polje \"") + fieldName(edit) + QStringLiteral("\": ")),
                 qPrintable(told.first()));
        // The display name must not be empty and must differ from the object name, so the message
        // never shows an internal name.
        QVERIFY2(!fieldName(edit).isEmpty() && fieldName(edit) != field, qPrintable(fieldName(edit)));
        QVERIFY(c.stillEditing(*w));
        QCOMPARE(storedRows(s), rowsBefore);
        QCOMPARE(settingsFile(), settingsBefore);
    }

    // What a kind can never hold does not get into the field at all.
    void typingRefusesWhatTheKindNeverHolds()
    {
        EditorScratch s;
        s.exec("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30)");
        FrmUpdate w(s.conn);
        w.show();
        QVERIFY(press(w, "CmdNoviZapis"));
        QLineEdit *start = child<QLineEdit>(w, "TxtStart");
        start->clear();
        // Typed characters pass through the field's filter one by one: letters are dropped and the
        // typed comma appears as the run's decimal separator, so "abc12,5x" becomes 12, separator,
        // 5.
        QTest::keyClicks(start, QStringLiteral("abc12,5x"));
        QCOMPARE(start->text(), QStringLiteral("12") + runContext().DecimalSeparator + QStringLiteral("5"));
        QLineEdit *prefix = child<QLineEdit>(w, "TxtPozivni");
        // Letters are dropped from a prefix, so "01a2b" keeps only "012".
        QTest::keyClicks(prefix, QStringLiteral("01a2b"));
        QCOMPARE(prefix->text(), QStringLiteral("012"));
    }

    // A typed time "29:77" never becomes 30:17: the day keeps its hours.
    void aCalendarDayKeepsItsHours()
    {
        EditorScratch s;
        Calendar(s.conn).createYear(2025, defaultWeekPattern());
        FrmKalendar w(s.conn, QDate(2025, 3, 1));
        w.show();
        QTest::mouseDClick(child<QLabel>(w, "LblDan_9"), Qt::LeftButton);
        // A refused "29:77" produces one message and must not be stored as 30:17.
        type(w, "RadOd", QStringLiteral("29:77"));
        QVERIFY(press(w, "Command4"));
        QCOMPARE(s.sink.take().size(), 1);
        // A valid value saved after the refusal produces no message.
        type(w, "RadOd", QStringLiteral("08:30"));
        QVERIFY(press(w, "Command4"));
        QVERIFY(s.sink.take().isEmpty());
        // The start of the day is kept in minutes: 08:30 gives 8 × 60 + 30 = 510.
        QCOMPARE(Calendar(s.conn).day(QDate(2025, 3, 5))->from, 510);
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FieldKindsTest)
#include "fieldkinds_test.moc"
