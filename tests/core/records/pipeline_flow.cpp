// End-to-end passes of the record pipeline over a real encrypted database.

#include "pipeline_support.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>

using namespace velmora;
using velmora::testing::panasonicLine;
using velmora::testing::PipelineTest;

namespace {

// The record terminator used between records in every feed.
const QString kCrLf = QStringLiteral("\r\n");

// Every default record is dated 03/15/24 10:07AM with an empty Ring part. The parameters override
// extension, dialled number, duration and CO.
QString outgoingLine(const QString &ext = QStringLiteral("1200"), const QString &dial = QStringLiteral("0111234567"),
                     const QString &duration = QStringLiteral("00:01'05"), const QString &co = QStringLiteral("01"))
{
    return panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:07AM"), ext, co, dial, QString(), duration);
}

// A PHILIPS layout without a date column: "I" marks incoming calls, "O"
// outgoing ones, "M" messages.
void usePhilipsLayout()
{
    // Column settings for a layout with no Datum keys. OznakaPoziva is the single column 39, and
    // Transfer and AccCode are set to 0.
    const std::pair<const char *, const char *> keys[] = {
        {"Vreme1", "1"},
        {"Vreme2", "5"},
        {"Lokal1", "7"},
        {"Lokal2", "9"},
        {"CO1", "11"},
        {"CO2", "12"},
        {"Broj1", "14"},
        {"Broj2", "28"},
        {"Trajanje1", "30"},
        {"Trajanje2", "37"},
        {"OznakaPoziva1", "39"},
        {"OznakaPoziva2", "39"},
        {"Transfer1", "0"},
        {"Transfer2", "0"},
        {"AccCode1", "0"},
        {"AccCode2", "0"},
        {"DateFormat", "dd.MM.yy"},
        {"DateSeparator", "."},
    };
    KEAppIni &s = settings();
    for (const auto &[key, value] : keys)
        ASSERT_TRUE(s.SetIniValue(QStringLiteral("Centrala"), QString::fromLatin1(key), QString::fromLatin1(value)));
    // The upper-case model name selects Philips, and the PHILIPS section holds the three marker
    // strings.
    ASSERT_TRUE(s.SetIniValue(QStringLiteral("Startup"), QStringLiteral("TelCentrala"), QStringLiteral("PHILIPS")));
    ASSERT_TRUE(s.SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("IncomingCallString"), QStringLiteral("I")));
    ASSERT_TRUE(s.SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("OutGoingCallString"), QStringLiteral("O")));
    ASSERT_TRUE(s.SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("MassageString"), QStringLiteral("M")));
}

// Fills the Philips columns above: time 1-5, Lokal "201" 7-9, CO "01" 11-12, the number padded to
// 15 at 14-28, duration 30-37 and the mark at 39.
QString philipsCall(const char *time, const char *mark)
{
    return QString::fromLatin1(time) + QStringLiteral(" 201 01 ") + QStringLiteral("0111234567").leftJustified(15) +
           QStringLiteral(" 00:01'05 ") + QString::fromLatin1(mark);
}

} // namespace

// Both CRLF records are booked. The trailing "X\n" line is consumed without a Log row, so the
// buffer ends empty.
TEST_F(PipelineTest, TwoRecordsInOneBufferAreBookedAndTheBufferEndsEmpty)
{
    feed(outgoingLine() + kCrLf + outgoingLine(QStringLiteral("1201")) + kCrLf + QStringLiteral("X\n"));
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
    EXPECT_TRUE(received().isEmpty());
    EXPECT_EQ(driver().pipeline().recordCount(), 2);

    auto q =
        m_db.prepare(QStringLiteral("SELECT Cena, Impuls, Datum, Lokal, CO, Broj, Trajanje, Govornica, TarifaVrsta, "
                                    "TrajanjeSek FROM Log ORDER BY ID"));
    ASSERT_TRUE(q.next());
    // 65 s at 30 s a pulse = 3 pulses at 1.00, plus the line's 0.50.
    EXPECT_EQ(q.money(0), Money::fromUnits(35000));
    EXPECT_EQ(q.text(1), QStringLiteral("3"));
    // 10:07AM is stored in 24-hour form after the ISO date.
    EXPECT_EQ(q.text(2), QStringLiteral("2024-03-15 10:07:00"));
    EXPECT_EQ(q.text(3), QStringLiteral("1200"));
    EXPECT_EQ(q.text(4), QStringLiteral("01"));
    EXPECT_EQ(q.text(5), QStringLiteral("0111234567"));
    // The second separator is an apostrophe; stored as printed.
    EXPECT_EQ(q.text(6), QStringLiteral("00:01'05"));
    EXPECT_EQ(q.integer(7), 0);
    // The query's TarifaVrsta column is expected as the text "0".
    EXPECT_EQ(q.text(8), QStringLiteral("0"));
    EXPECT_EQ(q.integer(9), 65); // the duration's seconds, for sorting
}

// Text after the last CRLF stays in received() until a later feed completes it, and is booked only
// then.
TEST_F(PipelineTest, TextAfterTheLastTerminatorWaitsForTheNextPassAndIsBookedOnce)
{
    const QString second = outgoingLine(QStringLiteral("1201"));
    // Only the first 20 characters of the second record arrive in this feed.
    feed(outgoingLine() + kCrLf + second.left(20));
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
    EXPECT_EQ(received(), second.left(20));

    feed(second.mid(20) + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
    EXPECT_TRUE(received().isEmpty());

    // A pass without new text books nothing again.
    feed(QString());
    EXPECT_EQ(count(QStringLiteral("Log")), 2);

    // The first two characters of a record, split off by the network, are
    // kept for the rest: the record is booked whole.
    const QString fourth = outgoingLine(QStringLiteral("1203"));
    feed(outgoingLine(QStringLiteral("1202")) + kCrLf + fourth.left(2));
    EXPECT_EQ(count(QStringLiteral("Log")), 3);
    EXPECT_EQ(received(), fourth.left(2));
    feed(fourth.mid(2) + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 4);
    EXPECT_TRUE(received().isEmpty());
}

// The StringZaIgnorisanje items are comma-separated. A dial holding "TEST" in the same case is
// skipped, "test" is booked, and empty items never cause a skip.
TEST_F(PipelineTest, IgnoreListIsCaseSensitiveAndEmptyItemsIgnoreNothing)
{
    struct Case
    {
        const char *list;
        const char *dial;
        qint64 booked;
    };
    const Case cases[] = {
        {"LOGO,TEST", "0111TEST", 0}, {"LOGO,TEST", "0111test", 1}, {",TEST", "0111234", 1},
        {"LOGO,,TEST", "0111234", 1}, {"LOGO,", "0111234", 1},      {",", "0111234", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        // Log is emptied before each case, so the count reflects that case's single record.
        exec(QStringLiteral("DELETE FROM Log"));
        set(QStringLiteral("Startup"), QStringLiteral("StringZaIgnorisanje"), QString::fromLatin1(c.list));
        feed(outgoingLine(QStringLiteral("1200"), QString::fromLatin1(c.dial)) + kCrLf);
        EXPECT_EQ(count(QStringLiteral("Log")), c.booked);
    }
}

// VrstaPoziva is called directly with Broj, Trajanje and BrojDolazni. A duration without the
// "00:01'05" shape ("000105") classes the record as a message, not an outgoing call.
TEST_F(PipelineTest, PanasonicCallTypes)
{
    struct Case
    {
        const char *broj;
        const char *trajanje;
        const char *brojDolazni;
        CallType type;
    };
    const Case cases[] = {
        {"<I>", "00:00'05", "<I>", CallType::IncomingWithoutId},
        {"EXT123", "", "EXT123", CallType::Internal},
        {"<I>0641234567", "00:01'00", "<I>0641234567", CallType::Incoming},
        {"LOG IN", "", "LOG IN", CallType::Message},
        {"0111234", "000105", "0111234", CallType::Message},
        {"0111234", "00:01'05", "0111234", CallType::Outgoing},
    };
    RecordPipeline &p = driver().pipeline();
    // VrstaPoziva is called here without feed(), so the booking settings are loaded into the
    // pipeline by hand first.
    p.booking().setSettings(BookingSettings::load());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.broj);
        EXPECT_EQ(p.VrstaPoziva(QString::fromLatin1(c.broj), QString::fromLatin1(c.trajanje), QString(),
                                QString::fromLatin1(c.brojDolazni)),
                  c.type);
    }
}

// The one-digit dial "5" prices at zero. It is shown, not struck through, and booked only once
// UpisBesplatnihPoziva is set.
TEST_F(PipelineTest, ZeroPricedCallIsShownButNotBooked)
{
    // A one-digit number costs no pulses.
    feed(outgoingLine(QStringLiteral("1200"), QStringLiteral("5")) + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 0);
    EXPECT_TRUE(m_shown.text.contains(QStringLiteral(" 5 ")));
    EXPECT_FALSE(m_shown.struck);

    set(QStringLiteral("Startup"), QStringLiteral("UpisBesplatnihPoziva"), QStringLiteral("1"));
    feed(outgoingLine(QStringLiteral("1200"), QStringLiteral("5")) + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
}

// 10 pulses at 1.00 is 10.00. The 20 % correction makes 12.00, and the cabin start of 1.00 gives
// 13.00, with no line start fee of 0.50.
TEST_F(PipelineTest, CabinCallGetsTheSurchargeAndNotTheLineStartFee)
{
    // Correction 20 %, start amount 1.00 (currency columns in ten-thousandths).
    exec(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('1300', 200000, 10000)"));
    QList<CabinCharge> charges;
    driver().pipeline().setCabinCharge([&](const CabinCharge &c) { charges.append(c); });
    // 300 s at 30 s a pulse = 10 pulses = 10.00.
    feed(outgoingLine(QStringLiteral("1300"), QStringLiteral("0111234567"), QStringLiteral("00:05'00")) + kCrLf);

    // The Log row's ID is read back to compare with the logId the cabin callback received.
    auto q = m_db.prepare(QStringLiteral("SELECT ID, Cena, Govornica FROM Log"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money(1), Money::fromWhole(13));
    EXPECT_EQ(q.integer(2), 1);
    ASSERT_EQ(charges.size(), 1);
    EXPECT_EQ(charges[0].price, Money::fromWhole(13));
    EXPECT_EQ(charges[0].logId, q.integer(0));
    // The list line is "hh:mm ", the number padded to 25, then the duration, the pulse count and
    // the price.
    EXPECT_EQ(charges[0].listLine, QStringLiteral("10:07 ") + QStringLiteral("0111234567").leftJustified(25) +
                                       QStringLiteral(" 00:05'00 10   13.00"));
}

// An empty extension writes no row. A dial equal to the Exception Broj is skipped, while the next
// record in the same buffer is still booked.
TEST_F(PipelineTest, ExceptionsAndAnEmptyExtensionWriteNoLogRow)
{
    feed(outgoingLine(QString()) + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 0);

    set(QStringLiteral("Exception"), QStringLiteral("Broj"), QStringLiteral("0119999"));
    feed(outgoingLine(QStringLiteral("1200"), QStringLiteral("0119999")) + kCrLf + outgoingLine() + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
}

// CO "07" has no Direktne row yet. One is created from CenaImpulsa 2.5 (25000 units) and
// CenaStartImpulsa 0.3 (3000), and the call is priced from it.
TEST_F(PipelineTest, FirstCallOnAnUnknownLineRegistersItAndIsBooked)
{
    set(QStringLiteral("Startup"), QStringLiteral("CenaImpulsa"), QStringLiteral("2.5"));
    set(QStringLiteral("Startup"), QStringLiteral("CenaStartImpulsa"), QStringLiteral("0.3"));
    feed(outgoingLine(QStringLiteral("1200"), QStringLiteral("0111234567"), QStringLiteral("00:01'05"),
                      QStringLiteral("07")) +
         kCrLf);

    auto d = m_db.prepare(QStringLiteral("SELECT Linija, Broj, CenaImp, Start, Tarifiranje, FaktorCene, Seconds_Ignore "
                                         "FROM Direktne WHERE Linija = '07'"));
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.text(1), QStringLiteral("07"));
    EXPECT_EQ(d.money(2), Money::fromUnits(25000));
    EXPECT_EQ(d.money(3), Money::fromUnits(3000));
    EXPECT_EQ(d.integer(4), 0);
    EXPECT_EQ(d.real(5), 1.0);
    EXPECT_EQ(d.integer(6), 0);

    auto q = m_db.prepare(QStringLiteral("SELECT Cena, CO FROM Log"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(1), QStringLiteral("07"));
    // 3 pulses at 2.50 plus the new line's start 0.30.
    EXPECT_EQ(q.money(0), Money::fromUnits(78000));
    EXPECT_TRUE(driver().booking().KnownLines().contains(QStringLiteral("07")));
}

TEST_F(PipelineTest, LineThatIsNotBookedStaysUnbookedAndUnchanged)
{
    set(QStringLiteral("Centrala"), QStringLiteral("201"), QStringLiteral("0"));
    feed(outgoingLine() + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 0);
    EXPECT_EQ(count(QStringLiteral("Direktne")), 1);
    EXPECT_FALSE(driver().booking().Knjizenje(QStringLiteral("01")));
    EXPECT_FALSE(driver().booking().Knjizenje(QString()));
}

// With InterniPozivi on, only dials whose number after "EXT" equals an item of the Run
// InternalCalls list are stored, in both Destination and DestSoba.
TEST_F(PipelineTest, InternalCallsFollowTheListItemByItem)
{
    set(QStringLiteral("Startup"), QStringLiteral("InterniPozivi"), QStringLiteral("1"));
    set(QStringLiteral("Run"), QStringLiteral("InternalCalls"), QStringLiteral("201,205"));
    auto line = [](const char *dial) {
        return panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("03:45PM"), QStringLiteral("1234"), QString(),
                             QString::fromLatin1(dial), QString(), QString());
    };
    feed(line("EXT205") + kCrLf);
    EXPECT_EQ(count(QStringLiteral("InternalCall")), 1);
    const QString shown = m_shown.text;
    EXPECT_EQ(m_shown.colour, LogColour::DarkGreen);

    // 206 is not listed, nor is 20 (a part of an item).
    feed(line("EXT206") + kCrLf + line("EXT20") + kCrLf);
    EXPECT_EQ(count(QStringLiteral("InternalCall")), 1);
    EXPECT_EQ(m_shown.text, shown);

    auto q = m_db.prepare(QStringLiteral("SELECT Datum, Lokal, Destination, DestSoba FROM InternalCall"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("2024-03-15 15:45:00"));
    EXPECT_EQ(q.text(1), QStringLiteral("1234"));
    EXPECT_EQ(q.text(2), QStringLiteral("205"));
    EXPECT_EQ(q.text(3), QStringLiteral("205"));
}

// The empty extension is stored as "-", "<I>" is dropped from Broj, and Ring keeps its text.
TEST_F(PipelineTest, IncomingCallsKeepMarkersDashesAndShortDurations)
{
    set(QStringLiteral("Startup"), QStringLiteral("IncomingCalls"), QStringLiteral("1"));
    const QString full =
        panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("01:07PM"), QString(), QStringLiteral("01"),
                      QStringLiteral("<I>0641234567"), QStringLiteral("0'05"), QStringLiteral("00:01'05"));
    // Cut before the end of the duration columns.
    const QString shortRecord =
        panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("01:08PM"), QStringLiteral("1201"),
                      QStringLiteral("01"), QStringLiteral("<I>0111111"), QStringLiteral("0'05"),
                      QStringLiteral("00:0"))
            .left(61);
    feed(full + kCrLf + shortRecord + kCrLf);
    EXPECT_EQ(m_shown.colour, LogColour::Blue);

    auto q =
        m_db.prepare(QStringLiteral("SELECT Datum, Lokal, Soba, CO, Broj, Trajanje, Ring FROM Incoming ORDER BY ID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("2024-03-15 13:07:00"));
    EXPECT_EQ(q.text(1), QStringLiteral("-"));
    EXPECT_EQ(q.text(3), QStringLiteral("01"));
    EXPECT_EQ(q.text(4), QStringLiteral("0641234567"));
    EXPECT_EQ(q.text(5), QStringLiteral("00:01'05"));
    EXPECT_EQ(q.text(6), QStringLiteral("0'05"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(1), QStringLiteral("1201"));
    EXPECT_EQ(q.text(5), QStringLiteral("00:00'00"));
    EXPECT_FALSE(q.next());

    // Without the switch for calls without number, "<I>" alone is struck through.
    feed(panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("01:09PM"), QStringLiteral("1201"),
                       QStringLiteral("01"), QStringLiteral("<I>"), QStringLiteral("0'05"),
                       QStringLiteral("00:00'10")) +
         kCrLf);
    // Still two rows: the third record has only "<I>" and no switch for calls without a number, so
    // it is shown struck through in dark red and not stored.
    EXPECT_EQ(count(QStringLiteral("Incoming")), 2);
    EXPECT_TRUE(m_shown.struck);
    EXPECT_EQ(m_shown.colour, LogColour::DarkRed);
}

// The first message arrives before any call from 1234, so Lokal stays empty and Poruka keeps the
// extension text. After an outgoing call from 1234, Lokal is filled and Poruka holds only the
// message.
TEST_F(PipelineTest, MessagesStartAfterTheExtensionOnlyWhenTheExtensionIsKnown)
{
    set(QStringLiteral("Startup"), QStringLiteral("PorukeSacentrale"), QStringLiteral("1"));
    auto message = [](const char *ext, const char *text) {
        return panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("08:33AM"), QString::fromLatin1(ext), QString(),
                             QString::fromLatin1(text), QString(), QString());
    };
    feed(message("1234", "LOG IN") + kCrLf);
    feed(outgoingLine(QStringLiteral("1234")) + kCrLf + message("1234", "LOG OUT") + kCrLf);

    auto q = m_db.prepare(QStringLiteral("SELECT Vreme, Datum, Lokal, Poruka FROM PorukeSaCentrale ORDER BY ID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("08:33"));
    EXPECT_EQ(q.text(2), QString());
    EXPECT_EQ(q.text(3), QStringLiteral("1234    LOG IN"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(2), QStringLiteral("1234"));
    EXPECT_EQ(q.text(3), QStringLiteral("LOG OUT"));
}

// Quotes, percent signs and SQL text in every column must come back unchanged. The incoming Broj
// still loses its "<I>" prefix.
TEST_F(PipelineTest, QuotesAndSqlTextInEveryFieldAreStoredLiterally)
{
    set(QStringLiteral("Startup"), QStringLiteral("UpisBesplatnihPoziva"), QStringLiteral("1"));
    set(QStringLiteral("Startup"), QStringLiteral("IncomingCalls"), QStringLiteral("1"));
    const QString dial = QStringLiteral("1'); DROP TABLE Log;--");
    const QString out = panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:07AM"), QStringLiteral("a'b\""),
                                      QStringLiteral("0'"), dial, QString(), QStringLiteral("00:01'05"),
                                      QStringLiteral("O'Brien\"x"), QStringLiteral("';-"));
    const QString in =
        panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:08AM"), QStringLiteral("%'_"),
                      QStringLiteral("0'"), QStringLiteral("<I>' OR '1'='1"), QString(), QStringLiteral("00:01'05"));
    feed(out + kCrLf + in + kCrLf);

    auto q = m_db.prepare(QStringLiteral("SELECT Lokal, CO, Broj, AccCode, Transfer FROM Log"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("a'b\""));
    EXPECT_EQ(q.text(1), QStringLiteral("0'"));
    EXPECT_EQ(q.text(2), dial);
    EXPECT_EQ(q.text(3), QStringLiteral("O'Brien\"x"));
    EXPECT_EQ(q.text(4), QStringLiteral("';-"));
    auto i = m_db.prepare(QStringLiteral("SELECT Lokal, Broj FROM Incoming"));
    ASSERT_TRUE(i.next());
    EXPECT_EQ(i.text(0), QStringLiteral("%'_"));
    EXPECT_EQ(i.text(1), QStringLiteral("' OR '1'='1"));
    // The line name with a quote became a Direktne row like any other.
    EXPECT_TRUE(driver().booking().KnownLines().contains(QStringLiteral("0'")));
}

TEST_F(PipelineTest, UndatedPanasonicLinesGoToTheIgnoredFile)
{
    feed(QStringLiteral("**/**/** 10:07AM  1200 01 0111234567") + kCrLf + QStringLiteral("------") + kCrLf);
    QFile f(AppFolder::file(QStringLiteral("Ignorisani.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("Primljeni podaci sa Telefonske centrale koji nisu obradjeni\r\n\r\n"
                             "**/**/** 10:07AM  1200 01 0111234567\r\n"));
}

// A number without price data raises unknownNumbersAvailable once, names the number in a notice,
// and is written to Nepoznati.txt with tab-separated columns.
TEST_F(PipelineTest, NumberWithoutPriceDataIsWrittenToTheUnknownFile)
{
    int available = 0;
    QStringList notices;
    QObject::connect(&driver().pipeline(), &RecordPipeline::unknownNumbersAvailable, [&] { ++available; });
    QObject::connect(&driver().pipeline(), &RecordPipeline::notice, [&](const QString &t) { notices << t; });
    feed(outgoingLine(QStringLiteral("1200"), QStringLiteral("0991234567")) + kCrLf);
    EXPECT_EQ(available, 1);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().contains(QStringLiteral("0991234567")));
    QFile f(AppFolder::file(QStringLiteral("Nepoznati.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(kCrLf);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Birani Broj\tTrajanje\tDatum"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0991234567\t00:01'05\t")));
    // Priced at the default rate (60 s): 2 pulses + 0.50.
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
}

TEST_F(PipelineTest, UnsetLayoutHoldsTheBufferForTheDialog)
{
    // An empty Datum1 arms LayoutUnset when the layout is loaded, as the Parametri tests show.
    settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("Datum1"), QString());
    QStringList samples;
    QObject::connect(&driver().pipeline(), &RecordPipeline::layoutDialogRequested,
                     [&](const QString &s) { samples << s; });
    ASSERT_TRUE(layoutState().flags().LayoutUnset);
    const QString buffer = outgoingLine() + kCrLf + outgoingLine(QStringLiteral("1201")) + kCrLf;
    feed(buffer);
    // Only the first record is offered as the sample, the whole buffer is kept, and nothing is
    // booked.
    EXPECT_EQ(samples, QStringList{outgoingLine()});
    EXPECT_EQ(received(), buffer);
    EXPECT_EQ(count(QStringLiteral("Log")), 0);

    // Confirming the dialog: reload, and the kept buffer is processed.
    settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("Datum1"), QStringLiteral("1"));
    layoutState().flags().LayoutUnset = false;
    layoutState().flags().SampleLine.clear();
    // These three flag changes, with a reload, let an empty feed process the kept buffer.
    layoutState().flags().LayoutReloadPending = true;
    feed(QString());
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
}

// All optional record kinds are switched on, and every Log, Incoming, InternalCall and
// PorukeSaCentrale row from the printout is checked.
TEST_F(PipelineTest, RealPanasonicPrintoutBooksEveryKindOfRecord)
{
    set(QStringLiteral("Startup"), QStringLiteral("IncomingCalls"), QStringLiteral("1"));
    set(QStringLiteral("Startup"), QStringLiteral("IncomingCallsWithoutID"), QStringLiteral("1"));
    set(QStringLiteral("Startup"), QStringLiteral("InterniPozivi"), QStringLiteral("1"));
    set(QStringLiteral("Startup"), QStringLiteral("InterniPoziviSviLokali"), QStringLiteral("1"));
    set(QStringLiteral("Startup"), QStringLiteral("PorukeSacentrale"), QStringLiteral("1"));
    // With Start 0 on every line, the expected Log prices are whole pulse sums without a start
    // fee.
    exec(QStringLiteral("UPDATE Direktne SET Start = 0"));
    ASSERT_TRUE(driver().feedFile(QStringLiteral(VELMORA_FIXTURES_DIR "/panasonic-pattern-a.txt")));
    EXPECT_TRUE(received().isEmpty());

    auto log = m_db.prepare(QStringLiteral("SELECT Lokal, Broj, Cena, Datum FROM Log ORDER BY ID"));
    const QList<std::tuple<QString, QString, qint64>> expected = {
        {QStringLiteral("1200"), QStringLiteral("1234567890123456"), 3},
        {QStringLiteral("*123"), QStringLiteral("1234567890123456"), 3},
        {QStringLiteral("1234"), QStringLiteral("ABC COMPANY12345678"), 3},
        {QStringLiteral("1234"), QStringLiteral("123.............."), 3},
        {QStringLiteral("1234"), QStringLiteral("123456XX"), 25},
    };
    for (const auto &[lokal, broj, cena] : expected) {
        ASSERT_TRUE(log.next());
        EXPECT_EQ(log.text(0), lokal);
        EXPECT_EQ(log.text(1), broj);
        EXPECT_EQ(log.money(2), Money::fromWhole(cena));
    }
    EXPECT_FALSE(log.next());

    auto in = m_db.prepare(QStringLiteral("SELECT Broj, Ring, Datum FROM Incoming ORDER BY ID"));
    const QStringList numbers = {QStringLiteral("12345678901234567890"), QString(),
                                 QStringLiteral("ABC COMPANY12345678"), QStringLiteral("Q COMPANY")};
    for (const QString &n : numbers) {
        ASSERT_TRUE(in.next());
        EXPECT_EQ(in.text(0), n);
    }
    EXPECT_FALSE(in.next());
    EXPECT_EQ(count(QStringLiteral("InternalCall")), 1);
    EXPECT_EQ(count(QStringLiteral("PorukeSaCentrale")), 8);
    auto msg = m_db.prepare(QStringLiteral("SELECT Lokal, Poruka, Vreme FROM PorukeSaCentrale ORDER BY ID"));
    ASSERT_TRUE(msg.next());
    EXPECT_EQ(msg.text(0), QStringLiteral("1234"));
    EXPECT_EQ(msg.text(1), QStringLiteral("In the office"));
    EXPECT_EQ(msg.text(2), QStringLiteral("08:33"));
}

TEST_F(PipelineTest, PhilipsRecordsAreDatedTodayUntilADateLineArrives)
{
    usePhilipsLayout();
    // The driver is first used after the Philips keys are written, and the Datum1 of 0 then shows
    // the layout was loaded from them.
    driver();
    EXPECT_EQ(layoutState().layout().Datum1, 0);
    // The "*** Datum 05.03.24 ***" line dates the records after it. The "I" record is an incoming
    // call and does not reach Incoming, since IncomingCalls is off.
    feed(philipsCall("09:15", "O") + kCrLf + philipsCall("09:16", "I") + kCrLf +
         QStringLiteral("*** Datum 05.03.24 ***") + kCrLf + philipsCall("09:20", "O") + kCrLf);

    auto q = m_db.prepare(QStringLiteral("SELECT Datum FROM Log ORDER BY ID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:15:00"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("2024-03-05 09:20:00"));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(layoutState().layout().CurrentDateText, QStringLiteral("05.03.24"));
    EXPECT_EQ(count(QStringLiteral("Incoming")), 0);
    // Three call records are counted; the date line is not.
    EXPECT_EQ(driver().pipeline().recordCount(), 3);
}

// The markers are not read at every record, yet a changed marker counts
// from the next record on, whoever changed it.
TEST_F(PipelineTest, PhilipsMarkersFollowAChangedSetting)
{
    usePhilipsLayout();
    driver();
    feed(philipsCall("09:15", "I") + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 0) << "incoming calls are not booked";

    ASSERT_TRUE(
        settings().SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("IncomingCallString"), QStringLiteral("X")));
    feed(philipsCall("09:16", "I") + kCrLf + philipsCall("09:17", "X") + kCrLf);
    // After the marker changes to "X", "I" is booked as an outgoing call and "X" is not booked.
    EXPECT_EQ(count(QStringLiteral("Log")), 1) << "\"I\" is an outgoing call now, \"X\" an incoming one";

    // Another program's edit of the file, in place.
    QFile file(settings().AppIniFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes.replace("IncomingCallString=X", "IncomingCallString=I");
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    feed(philipsCall("09:18", "I") + kCrLf + philipsCall("09:19", "X") + kCrLf);
    // The in-place edit counts too: "X" is now booked and "I" is not, making two Log rows.
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
    EXPECT_EQ(driver().pipeline().recordCount(), 5);
}

// With diagnosis armed, a duration in the wrong shape logs the Trajanje columns 58 to 65 with the
// text found and keeps the check armed. The next good record disarms it.
TEST_F(PipelineTest, DiagnosisReportsTheFirstMismatchAndDisarmsOnAGoodRecord)
{
    RecordPipeline &p = driver().pipeline();
    p.setDiagnosisArmed(true);
    feed(outgoingLine(QStringLiteral("1200"), QStringLiteral("0111234567"), QStringLiteral("00-01-05")) + kCrLf);
    EXPECT_TRUE(p.diagnosisArmed());
    QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Subrotine Dignosis")));
    EXPECT_TRUE(text.contains(QStringLiteral("Proverite pozicije na kojima se nalazi Trajanje poziva\r\n"
                                             "POZICIJE    Od 58  Do 65\r\nDOBIJENI STRING:  00-01-05")));
    feed(outgoingLine() + kCrLf);
    EXPECT_FALSE(p.diagnosisArmed());
    // ShowSpaces replaces each space with '_'.
    EXPECT_EQ(ShowSpaces(QStringLiteral(" a b ")), QStringLiteral("_a_b_"));
}

// The trigger refuses the row for extension 666. The records before and after it are booked, and
// the refusal is logged.
TEST_F(PipelineTest, AFailingStatementLosesOnlyItsOwnRecord)
{
    test::refuseWhen(m_db, QStringLiteral("refuse"), QStringLiteral("INSERT"), QStringLiteral("Log"),
                     QStringLiteral("NEW.Lokal = '666'"), QStringLiteral("refused"));
    feed(outgoingLine(QStringLiteral("1200")) + kCrLf + outgoingLine(QStringLiteral("666")) + kCrLf +
         outgoingLine(QStringLiteral("1201")) + kCrLf);
    auto q = m_db.prepare(QStringLiteral("SELECT Lokal FROM Log ORDER BY ID"));
    QStringList booked;
    while (q.next())
        booked << q.text(0);
    EXPECT_EQ(booked, (QStringList{QStringLiteral("1200"), QStringLiteral("1201")}));
    EXPECT_TRUE(received().isEmpty());
    QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(" FunctionObrada Razgovora")));
    EXPECT_TRUE(text.contains(QStringLiteral("refused")));
}

// A row refused by the database loses its own record and nothing else,
// whichever kind of record it is and whether the booking code catches the
// failure itself or leaves it to the pass; on a server the refusal comes
// after the pass has gone on to later records.
TEST_F(PipelineTest, ARefusedRowOfAnyKindLosesOnlyItsOwnRecord)
{
    // All switches are on, so each case's records reach their own table.
    for (const char *key : {"IncomingCalls", "InterniPozivi", "InterniPoziviSviLokali", "PorukeSacentrale"})
        set(QStringLiteral("Startup"), QString::fromLatin1(key), QStringLiteral("1"));
    const auto line = [](const QString &ext, const QString &co, const QString &dial, const QString &ring,
                         const QString &duration) {
        return panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:07AM"), ext, co, dial, ring, duration);
    };
    struct Case
    {
        const char *table;
        const char *refused; // the refused record's row
        std::function<QString(const QString &ext)> record;
        // Messages are told apart by Vreme: the three extensions have made no call, so Lokal stays
        // empty, as in the messages test.
        const char *column; // what tells the rows apart
    };
    const Case cases[] = {
        {"Log", "NEW.Lokal = '1301'",
         [&](const QString &ext) { return line(ext, QStringLiteral("01"), QStringLiteral("0111234567"), {}, QStringLiteral("00:01'05")); },
         "Lokal"},
        {"Incoming", "NEW.Lokal = '1301'",
         [&](const QString &ext) {
             return line(ext, QStringLiteral("01"), QStringLiteral("<I>0641234567"), QStringLiteral("0'05"), QStringLiteral("00:01'05"));
         },
         "Lokal"},
        {"InternalCall", "NEW.Lokal = '1301'",
         [&](const QString &ext) { return line(ext, {}, QStringLiteral("EXT205"), {}, {}); }, "Lokal"},
        {"PorukeSaCentrale", "NEW.Vreme = '10:08'",
         [&](const QString &ext) {
             // Only the 1301 message is moved to 10:08, so the trigger on Vreme refuses just that
             // row.
             QString l = line(ext, {}, QStringLiteral("LOG IN"), {}, {});
             if (ext == u"1301")
                 l.replace(QStringLiteral("10:07AM"), QStringLiteral("10:08AM"));
             return l;
         },
         "Vreme"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        test::refuseWhen(m_db, QStringLiteral("refuse_") + table.toLower(), QStringLiteral("INSERT"), table,
                         QString::fromLatin1(c.refused), QStringLiteral("refused"));
        QString text;
        for (const char *ext : {"1300", "1301", "1302"})
            text += c.record(QString::fromLatin1(ext)) + kCrLf;
        feed(text);
        EXPECT_TRUE(received().isEmpty());
        auto q = m_db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(QString::fromLatin1(c.column), table));
        QStringList booked;
        while (q.next())
            booked << q.text(0);
        if (table == u"PorukeSaCentrale")
            EXPECT_EQ(booked, (QStringList{QStringLiteral("10:07"), QStringLiteral("10:07")}));
        else
            EXPECT_EQ(booked, (QStringList{QStringLiteral("1300"), QStringLiteral("1302")}));
        // The trigger is removed before the next case feeds its records.
        test::dropRefusal(m_db, QStringLiteral("refuse_") + table.toLower(), table);
    }
    // Each refusal was reported, and nothing else failed.
    QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString errors = QString::fromUtf8(log.readAll());
    // At least one "refused" entry is expected per case, four in all.
    EXPECT_GE(errors.count(QStringLiteral("refused")), 4) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("25P02"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("savepoint"))) << errors.toStdString();
}

TEST_F(PipelineTest, ControlCharactersBetweenRecordsAndYeastarBufferLeftToTheEventParser)
{
    // The LF and control-character line between the two records is skipped, and both records are
    // booked.
    feed(outgoingLine() + kCrLf + QStringLiteral("\n\x01\n") + outgoingLine(QStringLiteral("1201")) + kCrLf);
    EXPECT_EQ(count(QStringLiteral("Log")), 2);

    // Half of an event block: the record timer must neither book nor drop it.
    layoutState().layout().Model = ExchangeModel::Yeastar;
    const QString half = QStringLiteral("Event: Cdr\r\nPrivilege: cdr,all\r\n");
    feed(half);
    // The incomplete event block stays whole in received(), and nothing is booked from it.
    EXPECT_EQ(received(), half);
    EXPECT_EQ(count(QStringLiteral("Log")), 2);
}

TEST_F(PipelineTest, LongBufferIsBookedInBoundedPassesWithoutLosingOrRepeatingARecord)
{
    QString text;
    const int n = 50;
    for (int i = 0; i < n; ++i)
        text += outgoingLine(QStringLiteral("1%1").arg(i, 3, 10, QChar(u'0'))) + kCrLf;
    // The buffer is filled directly and one pass is run by hand, so the single record booked by
    // that pass can be counted.
    received() += text;
    // No time budget: every pass books one record and queues the next.
    driver().pipeline().setPassBudget(0);
    driver().pipeline().ObradaRazgovora();
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
    // The following passes run from the event loop. The loop stops when the buffer empties or
    // after 10 x n rounds.
    for (int i = 0; i < 10 * n && !received().isEmpty(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(received().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Log")), n);
    // Sets the pass budget back to 250 after this test.
    driver().pipeline().setPassBudget(250);
}

// Three durations are impossible and are only logged, even with UpisBesplatnihPoziva on. The
// zero-priced "5" call is booked at 0.50, and the good call at 3.50.
TEST_F(PipelineTest, ImplausibleDurationIsLoggedAndNotBookedEvenAsAFreeCall)
{
    set(QStringLiteral("Startup"), QStringLiteral("UpisBesplatnihPoziva"), QStringLiteral("1"));
    const QString dial = QStringLiteral("0111234567");
    feed(outgoingLine(QStringLiteral("1200"), dial, QStringLiteral("00:60'60")) + kCrLf +
         outgoingLine(QStringLiteral("1201"), dial, QStringLiteral("00:01'05")) + kCrLf +
         outgoingLine(QStringLiteral("1202"), dial, QStringLiteral("99:99'99")) + kCrLf +
         outgoingLine(QStringLiteral("1203"), QStringLiteral("5"), QStringLiteral("00:00'10")) + kCrLf +
         outgoingLine(QStringLiteral("1204"), dial, QStringLiteral("-0:05'00")) + kCrLf);
    EXPECT_TRUE(received().isEmpty());

    // The good call and the free one (booked with UpisBesplatnihPoziva) only.
    auto q = m_db.prepare(QStringLiteral("SELECT Lokal, Cena FROM Log ORDER BY ID"));
    QStringList booked;
    while (q.next())
        booked << q.text(0) + u' ' + q.money(1).toString();
    EXPECT_EQ(booked, (QStringList{QStringLiteral("1201 3.50"), QStringLiteral("1203 0.50")}));

    QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    for (const char *duration : {"00:60'60", "99:99'99", "-0:05'00"})
        EXPECT_TRUE(text.contains(QStringLiteral("Function TrajanjeRazgovoraSec Proverite Format Za Vreme\r\n"
                                                 "Dobijeni string: >%1<")
                                      .arg(QString::fromLatin1(duration))))
            << duration;
    // The valid duration of the 1201 call is never written to the error log.
    EXPECT_FALSE(text.contains(QStringLiteral(">00:01'05<")));
}
