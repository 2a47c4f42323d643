// The outside-line tables and the small lookups of call booking.

#include "pipeline_support.h"

using namespace velmora;
using velmora::testing::panasonicLine;
using velmora::testing::PipelineTest;

TEST_F(PipelineTest, LineTablesFollowDirektneAndTheLineKeys)
{
    // Linija carries a trailing space, and Seconds_Ignore is NULL; the checks below show both are
    // tolerated. CenaImp 20000 reads back as 2 whole units.
    exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start, Tarifiranje, TarifniPaket, Seconds_Ignore) "
                        "VALUES ('02 ', '022', 20000, 0, 3, 7, NULL)"));
    exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('03', NULL, 10000)"));
    set(QStringLiteral("Centrala"), QStringLiteral("102"), QStringLiteral("1"));
    set(QStringLiteral("Centrala"), QStringLiteral("203"), QStringLiteral("0"));
    set(QStringLiteral("Run"), QStringLiteral("DirektneUNiz"), QStringLiteral("0"));
    CallBooking &b = driver().booking();

    // The names come back trimmed and in order. 01 is not inserted here, yet is listed.
    EXPECT_EQ(b.KnownLines(), (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    ASSERT_EQ(b.BookedLines().size(), 2);
    // The Centrala keys set above decide which lines are booked: 02 is found, 03 is not.
    const BookedLine *two = b.bookedLine(QStringLiteral("02"));
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->pulses);
    EXPECT_EQ(two->CenaImp, Money::fromWhole(2));
    EXPECT_EQ(two->Tarifiranje, QStringLiteral("3"));
    EXPECT_EQ(two->TarifniPaket, 7);
    // A NULL Seconds_Ignore reads as zero.
    EXPECT_EQ(two->secondsIgnore, 0);
    EXPECT_EQ(b.bookedLine(QStringLiteral("03")), nullptr);
    EXPECT_EQ(b.lineNameWidth(), 20);
    // Loading the tables rewrites DirektneUNiz from the 0 set above to 1.
    EXPECT_EQ(settings().GetIniValue(QStringLiteral("Run"), QStringLiteral("DirektneUNiz"), QString()),
              QStringLiteral("1"));

    // The line is trimmed before lookup. Only a booked line with a pulse price answers true, and
    // an empty line is false.
    EXPECT_TRUE(b.TarifniSignal(QStringLiteral(" 02 ")));
    EXPECT_FALSE(b.TarifniSignal(QStringLiteral("01")));
    EXPECT_FALSE(b.TarifniSignal(QStringLiteral("03")));
    EXPECT_FALSE(b.TarifniSignal(QString()));
    EXPECT_TRUE(b.Knjizenje(QStringLiteral("02")));
    EXPECT_FALSE(b.Knjizenje(QStringLiteral("03")));
    // Reading the tables adds no rows: the two inserted plus the one already there.
    EXPECT_EQ(count(QStringLiteral("Direktne")), 3);

    EXPECT_EQ(b.LineNumberFor(QStringLiteral("01")), QStringLiteral("011555"));
    // A NULL Broj and an unknown line both give an empty number.
    EXPECT_EQ(b.LineNumberFor(QStringLiteral("03")), QString());
    EXPECT_EQ(b.LineNumberFor(QStringLiteral("99")), QString());
}

TEST_F(PipelineTest, RoomsAndExceptions)
{
    exec(QStringLiteral("INSERT INTO LokalSoba (Ext, Room) VALUES ('201', '12A')"));
    exec(QStringLiteral("INSERT INTO LokalSoba (Ext, Room) VALUES ('202', NULL)"));
    CallBooking &b = driver().booking();
    EXPECT_EQ(b.RoomForExtension(QStringLiteral("201")), QStringLiteral("12A"));
    // With no room, or no row at all, the extension itself is returned. The text with quotes finds
    // nothing and comes back unchanged.
    EXPECT_EQ(b.RoomForExtension(QStringLiteral("202")), QStringLiteral("202"));
    EXPECT_EQ(b.RoomForExtension(QStringLiteral("x' OR '1'='1")), QStringLiteral("x' OR '1'='1"));

    // A pass looks each room up once; the next pass sees an edited room.
    exec(QStringLiteral("UPDATE LokalSoba SET Room = '14B' WHERE Ext = '201'"));
    // New settings start a new pass, so the room cached for 201 is looked up again.
    b.setSettings(BookingSettings::load());
    EXPECT_EQ(b.RoomForExtension(QStringLiteral("201")), QStringLiteral("14B"));

    BookingSettings s;
    // This still runs under the settings loaded above.
    EXPECT_TRUE(b.Except(QString(), QStringLiteral("011")));
    b.setSettings(s);
    // Default settings except nothing.
    EXPECT_FALSE(b.Except(QStringLiteral("201"), QStringLiteral("011")));
    s.ExceptionLokal = QStringLiteral("201");
    b.setSettings(s);
    // The extension is trimmed before it is compared with ExceptionLokal.
    EXPECT_TRUE(b.Except(QStringLiteral(" 201 "), QStringLiteral("011")));
    EXPECT_FALSE(b.Except(QStringLiteral("202"), QStringLiteral("011")));
}

// A room is looked up once per pass and extension; a change of LokalSoba
// between passes reaches the next call.
TEST_F(PipelineTest, TheRoomOfAnExtensionFollowsLokalSobaFromOnePassToTheNext)
{
    exec(QStringLiteral("INSERT INTO LokalSoba (Ext, Room) VALUES ('201', '12A')"));
    const QString call =
        panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:07AM"), QStringLiteral("201"),
                      QStringLiteral("01"), QStringLiteral("0111234567"), QString(), QStringLiteral("00:01'05")) +
        QStringLiteral("\r\n");
    // Both calls of one pass get 12A. After the update the next pass gets 14B. Once the row is
    // deleted, the room falls back to the extension 201.
    feed(call + call);
    exec(QStringLiteral("UPDATE LokalSoba SET Room = '14B' WHERE Ext = '201'"));
    feed(call);
    exec(QStringLiteral("DELETE FROM LokalSoba"));
    feed(call);
    QStringList rooms;
    auto q = m_db.prepare(QStringLiteral("SELECT Soba FROM Log ORDER BY ID"));
    // Soba is trimmed because the stored column may be padded.
    while (q.next())
        rooms << q.text(0).trimmed();
    EXPECT_EQ(rooms, (QStringList{QStringLiteral("12A"), QStringLiteral("12A"), QStringLiteral("14B"),
                                  QStringLiteral("201")}));
}

TEST_F(PipelineTest, OutgoingCallsOfAnExceptedExtensionStillReachTheCabinRow)
{
    exec(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('300', 0, 0)"));
    set(QStringLiteral("Exception"), QStringLiteral("Lokal"), QStringLiteral("300"));
    QList<CabinCharge> charges;
    driver().pipeline().setCabinCharge([&](const CabinCharge &c) { charges.append(c); });
    feed(panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:07AM"), QStringLiteral("300"), QStringLiteral("01"),
                       QStringLiteral("0111234567"), QString(), QStringLiteral("00:01'05"))
         + QStringLiteral("\r\n"));
    // The excepted extension writes no Log row. The cabin still gets one charge, with log id 0
    // since no row exists.
    EXPECT_EQ(count(QStringLiteral("Log")), 0);
    ASSERT_EQ(charges.size(), 1);
    EXPECT_EQ(charges[0].logId, 0);
    EXPECT_EQ(charges[0].price, Money::fromWhole(3));
}

TEST_F(PipelineTest, MessageTextIsCutToTheDeclaredWidthOfPoruka)
{
    set(QStringLiteral("Startup"), QStringLiteral("PorukeSacentrale"), QStringLiteral("1"));
    const QString longText = QString(120, u'x');
    // With PorukeSacentrale on, a line carrying no call fields is stored as a message. Here that
    // is 28 characters of header and a 120-character text.
    feed(QStringLiteral("03/15/24 08:33AM  1234    ") + longText + QStringLiteral("\r\n"));
    auto q = m_db.prepare(QStringLiteral("SELECT Poruka, Lokal FROM PorukeSaCentrale"));
    ASSERT_TRUE(q.next());
    // Poruka keeps only its first 80 characters.
    EXPECT_EQ(q.text(0).size(), 80);
    EXPECT_TRUE(q.text(0).startsWith(QStringLiteral("1234    xxx")));
}

// The start of a call as stored: the exchange's clock, padded to the stored
// form; a time the exchange garbled is midnight of the call's day.
TEST(CallDateTimeText, PadsTheExchangesClockAndMakesAGarbledOneMidnight)
{
    const QDate day(2026, 3, 9);
    // A one-digit hour is padded and the seconds default to 00. Any other shape yields midnight: a
    // wrong separator, three-digit hour, one-digit minute or second, a stray letter or a fourth
    // part.
    const std::pair<const char *, const char *> cases[] = {
        {"7:05", "2026-03-09 07:05:00"},     {"17:05", "2026-03-09 17:05:00"},     {" 7:05:09 ", "2026-03-09 07:05:09"},
        {"17:05:09", "2026-03-09 17:05:09"}, {"", "2026-03-09 00:00:00"},          {"7.05", "2026-03-09 00:00:00"},
        {"117:05", "2026-03-09 00:00:00"},   {"7:5", "2026-03-09 00:00:00"},       {"7:05:9", "2026-03-09 00:00:00"},
        {"a7:05", "2026-03-09 00:00:00"},    {"7:05:09:01", "2026-03-09 00:00:00"}};
    for (const auto &[time, stored] : cases)
        EXPECT_EQ(callDateTimeText(day, QString::fromLatin1(time)), QString::fromLatin1(stored)) << time;
    // An invalid date leaves an empty date part, so the text starts with the space.
    EXPECT_EQ(callDateTimeText(QDate(), QStringLiteral("7:05")), QStringLiteral(" 07:05:00"));
}
