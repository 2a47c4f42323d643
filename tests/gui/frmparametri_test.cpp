// The record layout dialog: live check of the positions against the Log
// columns, writing the layout, the per-line switches and the proposal.
#include "gui/records/frmparametri.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/records/recordlayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QtTest>
#include <optional>

#include <memory>

using namespace velmora;

class FrmParametriTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void redCheck_data();
    void redCheck();
    void okWritesTheLayout();
    void primeniWritesTheLineSwitches();
    void sampleLineProposesPositions();
    void recordTextIsShownVerbatim();

private:
    // Position editors are named Text1_<index> and work in pairs: an even index holds the first
    // column and the next index the last. 0/1 are the date, 6/7 Lokal, 8 Transfer, 10 Broj, 14/15
    // the duration, 16 Ring and 18 AccCode, as the tests below use them.
    QLineEdit *field(FrmParametri &dlg, int index)
    {
        return dlg.findChild<QLineEdit *>(QStringLiteral("Text1_%1").arg(index));
    }
    // The dialog flags a bad pair through the dynamic "invalid" property; the tests read it
    // alongside the red base colour.
    static bool isRed(QLineEdit *e) { return e->property("invalid").toBool(); }
    QString ini(const char *section, const char *key)
    {
        return settings().GetIniValue(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    }

    // m_home and m_db are set up once in initTestCase and shared by all tests, while m_layout is
    // rebuilt in init.
    test::TestSite m_home;
    db::Connection m_db;
    std::unique_ptr<RecordLayoutState> m_layout;
};

void FrmParametriTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_home.run().ShowErrorBoxes = false;
    QCOMPARE(m_db.open(m_home.path(QStringLiteral("telefon.mdb")), QStringLiteral("test"), true), db::OpenError::None);
    // The text widths here are what the red check measures against: Lokal 3, Transfer 5, Broj 30,
    // AccCode 10.
    m_db.exec(QStringLiteral("CREATE TABLE Log (ID INTEGER PRIMARY KEY, CO TEXT(20), Lokal TEXT(3), "
                             "Transfer TEXT(5), Broj TEXT(30), Trajanje TEXT(20), AccCode TEXT(10))"));
    m_db.exec(QStringLiteral("CREATE TABLE Direktne (Linija TEXT(20), Broj TEXT(30))"));
    // Two lines are inserted, "02" before "01"; the line combo later lists both and starts on
    // "01".
    for (const char *line : {"02", "01"})
        m_db.prepare(QStringLiteral("INSERT INTO Direktne (Linija) VALUES (?)")).bind(1, line).run();
}

void FrmParametriTest::init()
{
    const QString iniPath = m_home.path(QStringLiteral("Velmora.ini"));
    QFile::remove(iniPath);
    settings().setAppIniFileName(iniPath);
    m_layout = std::make_unique<RecordLayoutState>();
}

void FrmParametriTest::redCheck_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("red");
    QTest::newRow("Lokal fits") << 6 << "19"
                                << "21" << false;
    QTest::newRow("Lokal wider than Log.Lokal") << 6 << "19"
                                                << "23" << true;
    QTest::newRow("Lokal reversed") << 6 << "21"
                                    << "19" << true;
    QTest::newRow("Lokal not numeric") << 6 << "1a"
                                       << "21" << true;
    QTest::newRow("Lokal empty") << 6 << ""
                                 << "21" << true;
    QTest::newRow("Broj 30 wide") << 10 << "27"
                                  << "56" << false;
    QTest::newRow("Broj 31 wide") << 10 << "27"
                                  << "57" << true;
    QTest::newRow("Transfer 5 wide") << 8 << "78"
                                     << "82" << false;
    QTest::newRow("AccCode 11 wide") << 18 << "67"
                                     << "77" << true;
}

void FrmParametriTest::redCheck()
{
    QFETCH(int, first);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, red);
    FrmParametri dlg(&m_db, *m_layout);
    // Editor defaults are all within the Log columns.
    for (int i : {4, 6, 8, 10, 14, 18})
        QVERIFY2(!isRed(field(dlg, i)), qPrintable(QString::number(i)));
    // Both editors of the pair must turn red together, and the red shows as the base colour of the
    // first one.
    field(dlg, first)->setText(from);
    field(dlg, first + 1)->setText(to);
    QCOMPARE(isRed(field(dlg, first)), red);
    QCOMPARE(isRed(field(dlg, first + 1)), red);
    QCOMPARE(field(dlg, first)->palette().color(QPalette::Base) == QColor(Qt::red), red);
}

void FrmParametriTest::okWritesTheLayout()
{
    // An unset layout with no sample line makes the dialog start from its editor defaults. "16Khz"
    // = "True" selects the "Da" option.
    m_layout->flags().LayoutUnset = true;
    m_layout->flags().SampleLine = QString();
    settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("16Khz"), QStringLiteral("True"));
    FrmParametri dlg(&m_db, *m_layout);
    auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("CmdOk"));
    QVERIFY(ok->isEnabled());
    QVERIFY(dlg.findChild<QRadioButton *>(QStringLiteral("OptionDa"))->isChecked());
    QCOMPARE(field(dlg, 2)->text(), QStringLiteral("10")); // editor default, not the loader's 11
    QCOMPARE(field(dlg, 16)->text(), QString());           // Ring stays empty

    field(dlg, 6)->setText(QStringLiteral("18"));
    field(dlg, 7)->setText(QStringLiteral("20"));
    dlg.findChild<QRadioButton *>(QStringLiteral("OptionMixed"))->setChecked(true);
    auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("CmbDateFormat"));
    // Item 4 reads "MM.dd.yy" only once the separator is ".", so the format items follow the
    // separator editor. With eight items, the last becomes "yyyy.dd.MM".
    combo->setCurrentIndex(4);
    dlg.findChild<QLineEdit *>(QStringLiteral("TxtDateSeparator"))->setText(QStringLiteral("."));
    QCOMPARE(combo->count(), 8);
    QCOMPARE(combo->itemText(7), QStringLiteral("yyyy.dd.MM"));
    QCOMPARE(combo->currentText(), QStringLiteral("MM.dd.yy"));
    dlg.findChild<QLineEdit *>(QStringLiteral("TxtTimeSeparatorSecond"))->setText(QStringLiteral(":"));

    QSignalSpy hidden(m_layout.get(), &RecordLayoutState::parametersMissingChanged);
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Untouched defaults are written too, such as Datum 1..8, Impuls2 71 and OznakaPoziva2 1.
    // Selecting "Mixed" replaces the stored "True".
    QCOMPARE(ini("Centrala", "Datum1"), QStringLiteral("1"));
    QCOMPARE(ini("Centrala", "Datum2"), QStringLiteral("8"));
    QCOMPARE(ini("Centrala", "Lokal1"), QStringLiteral("18"));
    QCOMPARE(ini("Centrala", "Lokal2"), QStringLiteral("20"));
    QCOMPARE(ini("Centrala", "Impuls2"), QStringLiteral("71"));
    QCOMPARE(ini("Centrala", "OznakaPoziva2"), QStringLiteral("1"));
    QCOMPARE(ini("Centrala", "16Khz"), QStringLiteral("Mixed"));
    QCOMPARE(ini("Centrala", "DateSeparator"), QStringLiteral("."));
    QCOMPARE(ini("Centrala", "DateFormat"), QStringLiteral("MM.dd.yy"));
    QCOMPARE(ini("Centrala", "TimeSeparatorFirst"), QStringLiteral("<none>")); // unchanged: not written
    QCOMPARE(ini("Centrala", "TimeSeparatorSecond"), QStringLiteral(":"));
    // The in-memory layout takes the new time separator at once. The flags switch from unset to
    // reload pending, and parametersMissingChanged fires exactly once with false.
    QCOMPARE(m_layout->layout().TimeSep2, QChar(u':'));
    QVERIFY(!m_layout->flags().LayoutUnset);
    QVERIFY(m_layout->flags().LayoutReloadPending);
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(hidden.first().first().toBool(), false);

    // "Odustani" writes nothing.
    FrmParametri again(&m_db, *m_layout);
    // Text1_0 is edited but the dialog is cancelled, so Datum1 keeps the 1 written above.
    again.findChild<QLineEdit *>(QStringLiteral("Text1_0"))->setText(QStringLiteral("5"));
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("CmdOdustani")), Qt::LeftButton);
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QCOMPARE(ini("Centrala", "Datum1"), QStringLiteral("1"));
}

void FrmParametriTest::primeniWritesTheLineSwitches()
{
    settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("202"), QStringLiteral("0"));
    FrmParametri dlg(&m_db, *m_layout);
    auto *co = dlg.findChild<QComboBox *>(QStringLiteral("CmbCO"));
    QCOMPARE(co->count(), 2);
    QCOMPARE(co->currentText(), QStringLiteral("01"));
    auto *pulses = dlg.findChild<QCheckBox *>(QStringLiteral("Check16KHz"));
    auto *booked = dlg.findChild<QCheckBox *>(QStringLiteral("CheckKnjizenje"));
    QVERIFY(!pulses->isChecked());
    QVERIFY(booked->isChecked());
    // While "Ne" is selected the per-line pulse box stays disabled; choosing "Mixed" enables it.
    QVERIFY(!pulses->isEnabled()); // "Ne" by default: no per-line pulses
    co->setCurrentIndex(1);
    QVERIFY(!booked->isChecked()); // key "202" = "0"

    dlg.findChild<QRadioButton *>(QStringLiteral("OptionMixed"))->setChecked(true);
    QVERIFY(pulses->isEnabled());
    pulses->setChecked(true);
    booked->setChecked(true);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("CmdPrimeni")), Qt::LeftButton);
    QCOMPARE(ini("Centrala", "102"), QStringLiteral("1"));
    QCOMPARE(ini("Centrala", "202"), QStringLiteral("1"));
    QCOMPARE(ini("Run", "DirektneUNiz"), QStringLiteral("0"));
    QCOMPARE(ini("Centrala", "101"), QStringLiteral("<none>"));
}

void FrmParametriTest::sampleLineProposesPositions()
{
    QFile f(QStringLiteral(VELMORA_FIXTURES_DIR "/panasonic-pattern-a.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    settings().SetIniValue(QStringLiteral("Wizard"), QStringLiteral("1Datum"), QStringLiteral("##/##/##"));
    settings().SetIniValue(QStringLiteral("Wizard"), QStringLiteral("1SeparatorDatum"), QStringLiteral("/"));
    settings().SetIniValue(QStringLiteral("Wizard"), QStringLiteral("VremeAMPM"), QStringLiteral("##:##[AP]M"));
    settings().SetIniValue(QStringLiteral("Wizard"), QStringLiteral("Trajanje"), QStringLiteral("##:##'##"));
    // The proposal works on the fifth line of the fixture, using the Wizard patterns stored just
    // above.
    m_layout->flags().SampleLine = lines[4];

    FrmParametri dlg(&m_db, *m_layout);
    QString asked;
    // The injected date question records the prompt and answers option 1, which the prompt pairs
    // with "MM/dd/yy".
    dlg.setDateQuestion([&](const QString &, const QString &prompt, const QString &proposed) {
        asked = prompt;
        Q_UNUSED(proposed);
        return std::optional<QString>(QStringLiteral("1"));
    });
    dlg.PretpostaviParametre();
    QVERIFY(asked.contains(QStringLiteral("1 MM/dd/yy")));
    // The positions follow the pattern lengths. The date ##/##/## is 8 characters at 1..8, the
    // time ##:##[AP]M is 7 at 10..16, and the duration ##:##'## is 8 at 58..65. Item 2 is the
    // 4-character "1200" at 19..22.
    QCOMPARE(field(dlg, 0)->text(), QStringLiteral("1"));
    QCOMPARE(field(dlg, 1)->text(), QStringLiteral("8"));
    QCOMPARE(field(dlg, 2)->text(), QStringLiteral("10"));
    QCOMPARE(field(dlg, 3)->text(), QStringLiteral("16"));
    QCOMPARE(field(dlg, 14)->text(), QStringLiteral("58"));
    QCOMPARE(field(dlg, 15)->text(), QStringLiteral("65"));
    QCOMPARE(dlg.findChild<QComboBox *>(QStringLiteral("CmbDateFormat"))->currentText(), QStringLiteral("MM/dd/yy"));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("Label1"))->text(), lines[4]);
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("LblLog_2"))->text(), QStringLiteral("1200"));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("LblPozicije_2"))->text(), QStringLiteral("19 -- 22"));

    // Cancelling the question clears the date fields.
    dlg.setDateQuestion([](const QString &, const QString &, const QString &) { return std::optional<QString>(); });
    // An empty optional means the question was cancelled. The proposal then clears the date pair
    // instead of keeping the earlier 1 and 8.
    dlg.PretpostaviParametre();
    QCOMPARE(field(dlg, 0)->text(), QString());
    QCOMPARE(field(dlg, 1)->text(), QString());
}

// The dialog where columns are counted shows the record as it came: the
// marker "<I>" stays, runs of blanks keep their width, one character per
// column in a fixed-pitch font.
void FrmParametriTest::recordTextIsShownVerbatim()
{
    settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("Datum1"), QStringLiteral("1"));
    const QString sample = QStringLiteral("<I>  123   0113334444  <b>x</b>");
    m_layout->flags().SampleLine = sample;
    FrmParametri dlg(&m_db, *m_layout);
    dlg.PretpostaviParametre();
    dlg.show();

    auto *label1 = dlg.findChild<QLabel *>(QStringLiteral("Label1"));
    // Plain text keeps "<I>" and the "<b>" tags from being read as markup.
    QCOMPARE(label1->text(), sample);
    QCOMPARE(label1->textFormat(), Qt::PlainText);
    // "iiiii" and "WWWWW" having the same width shows the font is fixed-pitch, so a column count
    // matches the characters. Likewise "<I>  " measuring the same as "xxxxx" shows the marker and
    // the two blanks each take one column.
    QCOMPARE(QFontMetrics(label1->font()).horizontalAdvance(QStringLiteral("iiiii")),
             QFontMetrics(label1->font()).horizontalAdvance(QStringLiteral("WWWWW")));
    const QFontMetrics metrics(label1->font());
    QVERIFY(label1->sizeHint().width() >= metrics.horizontalAdvance(sample));
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("<I>  ")), metrics.horizontalAdvance(QStringLiteral("xxxxx")));

    // The items of the proposal: "<I>" is item 0, shown as it stands.
    auto *item0 = dlg.findChild<QLabel *>(QStringLiteral("LblLog_0"));
    QCOMPARE(item0->text(), QStringLiteral("<I>"));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("LblPozicije_0"))->text(), QStringLiteral("1 -- 3"));
    // Each of the eleven item labels is plain text and wide enough for its whole text, so no item
    // is cut or rendered as markup.
    for (int i = 0; i < 11; ++i) {
        auto *item = dlg.findChild<QLabel *>(QStringLiteral("LblLog_%1").arg(i));
        QCOMPARE(item->textFormat(), Qt::PlainText);
        QVERIFY(item->sizeHint().width() >= QFontMetrics(item->font()).horizontalAdvance(item->text()));
    }
    // Column numbers above the sample: tens over units, as wide as the record.
    const QStringList ruler = dlg.findChild<QLabel *>(QStringLiteral("LblRuler"))->text().split(u'\n');
    QCOMPARE(ruler.size(), 2);
    QCOMPARE(ruler[1].size(), sample.size());
    QCOMPARE(ruler[0].mid(8, 3), QStringLiteral(" 1 "));
    QCOMPARE(ruler[1].left(12), QStringLiteral("123456789012"));

    // The tool tip keeps the blanks and the marker too.
    QVERIFY(label1->toolTip().contains(QStringLiteral("&lt;I&gt;  123   0113334444")));
}

QTEST_MAIN(FrmParametriTest)
#include "frmparametri_test.moc"
