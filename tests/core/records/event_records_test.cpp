// The event parser over a real encrypted call database.
#include "core/foundation/recordbuffer.h"
#include "dbtestsupport.h"
#include "layout_support.h"

#include "core/records/eventrecords.h"
#include "core/records/recordlayout.h"

#include <QFile>

namespace velmora::testing {
namespace {

// Reads a fixture as UTF-8; a file that will not open gives an empty string, which then feeds
// nothing.
QString fixture(const char *name)
{
    QFile f(QStringLiteral(VELMORA_FIXTURES_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A Cdr block as the manager interface prints it; extra lines go after
// the event line (debug headers) or replace defaults.
QString cdrBlock(const QString &source, const QString &destination, const QString &channel,
                 const QString &destinationChannel, const QString &endTime, const QString &billable,
                 const QString &userField, const QStringList &debugHeaders = {})
{
    QStringList lines{QStringLiteral("Event: Cdr"), QStringLiteral("Privilege: cdr,all")};
    // Debug headers go right after the Privilege line, ahead of the fields, so the parser must
    // find the fields further down the block.
    lines += debugHeaders;
    lines += {QStringLiteral("AccountCode: "),
              QStringLiteral("Source: ") + source,
              QStringLiteral("Destination: ") + destination,
              QStringLiteral("DestinationContext: from-internal"),
              QStringLiteral("CallerID: \"Soba\" <") + source + u'>',
              QStringLiteral("Channel: ") + channel,
              QStringLiteral("DestinationChannel: ") + destinationChannel,
              QStringLiteral("LastApplication: Dial"),
              QStringLiteral("LastData: SIP/trunk/") + destination,
              QStringLiteral("StartTime: 2024-03-01 10:00:00"),
              QStringLiteral("AnswerTime: 2024-03-01 10:00:05"),
              QStringLiteral("EndTime: ") + endTime,
              QStringLiteral("Duration: ") + billable,
              QStringLiteral("BillableSeconds: ") + billable,
              QStringLiteral("Disposition: ANSWERED"),
              QStringLiteral("AMAFlags: DOCUMENTATION"),
              QStringLiteral("UniqueID: asterisk-1722255899.0"),
              QStringLiteral("UserField: ") + userField,
              QString()};
    // The empty last entry plus the closing "\r\n" leave an empty line, which is what ends the
    // block.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

class EventRecordsTest : public velmora::test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        // If the base setup failed there is no usable database, so the pipeline is not built.
        if (HasFatalFailure())
            return;
        m_layout.layout().Model = ExchangeModel::Yeastar;
        m_layout.layout().DateFormat = QStringLiteral("yyyy-MM-dd");
        m_layout.layout().DateSeparator = QStringLiteral("-");
        // Incoming calls on, so blocks marked inbound go to the Incoming table.
        m_layout.switches().IncomingCalls = true;
        set("Startup", "UpisBesplatnihPoziva", QStringLiteral("1"));
        // The pipeline reads the same m_received buffer that feed() appends to.
        m_pipeline = std::make_unique<RecordPipeline>(site(), m_db, m_received, m_layout);
        m_pipeline->booking().COInArray();
        m_events = std::make_unique<EventRecords>(*m_pipeline);
    }
    void TearDown() override
    {
        // m_events is built over *m_pipeline, so it is released first.
        m_events.reset();
        m_pipeline.reset();
        DatabaseFolderTest::TearDown();
    }

    // Appends the text to the shared buffer and runs the parser over everything waiting; the
    // returned text is empty when all went well and holds the fault otherwise.
    QString feed(const QString &text)
    {
        m_received += text;
        return m_events->ObradiDogadjaje();
    }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        auto q = m_db.prepare(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.columnCount(); ++i)
                cells << q.text(i);
            // Cells are joined with '|' so a whole row compares as one string.
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList logRows()
    {
        return rows(QStringLiteral("SELECT Datum, Lokal, CO, Broj, Trajanje FROM Log ORDER BY Id"));
    }
    QStringList incomingRows()
    {
        return rows(QStringLiteral("SELECT Datum, Lokal, CO, Broj, Trajanje FROM Incoming ORDER BY Id"));
    }

    RecordBuffer m_received;
    RecordLayoutState m_layout;
    std::unique_ptr<RecordPipeline> m_pipeline;
    std::unique_ptr<EventRecords> m_events;
};

TEST(DurationFromSeconds, DaysHoursMinutesSeconds)
{
    const struct
    {
        qint64 seconds;
        const char *text;
    } cases[] = {{0, "00:00:00"},
                 {75, "00:01:15"},
                 {3725, "01:02:05"},
                 {90000, "1 Dan 01:00:00"},
                 {180000, "2 Dana 02:00:00"},
                 {32767, "09:06:07"}};
    for (const auto &c : cases)
        EXPECT_EQ(DurationFromSeconds(c.seconds), QLatin1String(c.text)) << c.seconds;
}

TEST_F(EventRecordsTest, TheRealStreamBooksBothCallsAndLeavesNothingBehind)
{
    int confirmations = 0;
    QObject::connect(m_events.get(), &EventRecords::loginConfirmed, [&] { ++confirmations; });
    EXPECT_TRUE(feed(fixture("ami-server-stream.txt")).isEmpty());
    EXPECT_EQ(logRows(), (QStringList{
                             QStringLiteral("2019-10-22 15:00:56|8306|SIP/8306-00000107|3333|00:00:01"),
                             QStringLiteral("2020-08-07 08:48:12|206399|SIP/206399-000000c4|91569329545|00:00:02"),
                         }));
    // The fixture holds two login confirmations, and each one emits the signal.
    EXPECT_EQ(confirmations, 2);
    // Every block in the fixture was used, so nothing is left in the buffer.
    EXPECT_TRUE(m_received.isEmpty());
    EXPECT_TRUE(m_events->lblLog().text.startsWith(QStringLiteral("<- 07.08.2020 08:48:12 Birani broj:91569329545")));
}

// The event knows its seconds; its duration text ("00:02:05") is not in
// the exchange's separators, and pricing must not read it again.
TEST_F(EventRecordsTest, AnOutgoingCallIsPricedByItsSecondsWithoutANotice)
{
    m_db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
    m_db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30)"));
    // Numbers starting with 011 fall in tariff Z1, which counts 30 s per pulse.
    m_db.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('011', 'Beograd', 'Z1')"));
    QStringList notices;
    QObject::connect(m_events.get(), &EventRecords::notice, [&](const QString &n) { notices << n; });
    EXPECT_TRUE(feed(cdrBlock(QStringLiteral("201"), QStringLiteral("0111234567"), QStringLiteral("SIP/trunk-1"),
                              QStringLiteral("SIP/201-1"), QStringLiteral("2024-03-01 10:02:10"), QStringLiteral("125"),
                              QString()))
                    .isEmpty());
    // 125 s at 30 s per pulse is 4 1/6 pulses, booked as 5, and the duration text is built from
    // the seconds.
    EXPECT_EQ(rows(QStringLiteral("SELECT Impuls, Cena, Trajanje FROM Log")),
              QStringList{QStringLiteral("5|50000|00:02:05")});
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'/').toStdString();
}

TEST_F(EventRecordsTest, BlocksAreBookedOnceAndOnlyWhenComplete)
{
    const QString block =
        cdrBlock(QStringLiteral("201"), QStringLiteral("0111234567"), QStringLiteral("SIP/trunk-1"),
                 QStringLiteral("SIP/201-1"), QStringLiteral("2024-03-01 10:01:15"), QStringLiteral("70"), QString());
    // Cut inside the last line and again just before the closing empty line.
    for (const qsizetype cut : {qsizetype(40), block.size() - 2}) {
        SCOPED_TRACE(cut);
        m_db.exec(QStringLiteral("DELETE FROM Log"));
        feed(block.left(cut));
        EXPECT_TRUE(logRows().isEmpty());
        feed(block.mid(cut));
        // An empty arrival after the complete block must not book it a second time.
        feed(QString());
        EXPECT_EQ(logRows().size(), 1);
        EXPECT_TRUE(m_received.isEmpty());
    }
}

TEST_F(EventRecordsTest, CasesOfOneBlock)
{
    const struct
    {
        const char *name;
        QString block;
        bool bookFree;
        QStringList log;
        QStringList incoming;
    } cases[] = {
        {"inbound in lower case is incoming",
         cdrBlock("0631112222", "105", "SIP/trunk-9", "SIP/105-3", "2024-03-01 11:00:00", "30", "inbound"),
         true,
         {},
         {"2024-03-01 11:00:00|105|SIP/105-3|0631112222|00:00:30"}},
        {"end time without a space is midnight",
         cdrBlock("201", "0111234567", "SIP/trunk-1", "", "2024-03-01", "5", ""),
         true,
         {"2024-03-01 00:00:00|201|SIP/trunk-1|0111234567|00:00:05"},
         {}},
        {"free call booked when free calls are kept",
         cdrBlock("201", "0111234567", "SIP/trunk-1", "", "2024-03-01 10:00:00", "0", ""),
         true,
         {"2024-03-01 10:00:00|201|SIP/trunk-1|0111234567|00:00:00"},
         {}},
        {"free call dropped otherwise",
         cdrBlock("201", "0111234567", "SIP/trunk-1", "", "2024-03-01 10:00:00", "0", ""),
         false,
         {},
         {}},
        {"channel cut to the line-name width",
         cdrBlock("201", "0111234567", "SIP/spbx0101lx-00000034", "", "2024-03-01 10:00:00", "9", ""),
         true,
         {"2024-03-01 10:00:00|201|SIP/spbx0101lx-00000|0111234567|00:00:09"},
         {}},
        {"debug headers push the body past twenty lines",
         cdrBlock(
             "0631112222", "105", "SIP/trunk-9", "SIP/105-3", "2024-03-01 11:00:00", "125", "inbound",
             {"SequenceNumber: 155", "File: cdr_manager.c", "Line: 309", "Func: manager_log", "SystemName: asterisk"}),
         true,
         {},
         {"2024-03-01 11:00:00|105|SIP/105-3|0631112222|00:02:05"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_db.exec(QStringLiteral("DELETE FROM Log"));
        m_db.exec(QStringLiteral("DELETE FROM Incoming"));
        set("Startup", "UpisBesplatnihPoziva", c.bookFree ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_TRUE(feed(c.block).isEmpty());
        EXPECT_EQ(logRows(), c.log);
        EXPECT_EQ(incomingRows(), c.incoming);
    }
}

TEST_F(EventRecordsTest, ChannelsEqualUpToTheWidthAreOneLine)
{
    feed(cdrBlock("201", "011", "SIP/spbx0101lx-00000034", "", "2024-03-01 10:00:00", "9", "") +
         cdrBlock("202", "012", "SIP/spbx0101lx-00000099", "", "2024-03-01 10:00:00", "9", ""));
    EXPECT_EQ(logRows().size(), 2);
    // Both channels share their first 20 characters, so Direktne gets a single line row for them.
    EXPECT_EQ(rows(QStringLiteral("SELECT Linija FROM Direktne WHERE Linija LIKE 'SIP/spbx%'")),
              QStringList{QStringLiteral("SIP/spbx0101lx-00000")});
}

TEST_F(EventRecordsTest, ABadDurationStopsTheRunAndTheRestWaits)
{
    for (const char *bad : {"40000", "12a"}) {
        SCOPED_TRACE(bad);
        m_db.exec(QStringLiteral("DELETE FROM Log"));
        const QString fault =
            feed(cdrBlock("201", "011", "SIP/t-1", "", "2024-03-01 10:00:00", QLatin1String(bad), "") +
                 cdrBlock("202", "012", "SIP/t-1", "", "2024-03-01 10:00:00", "5", ""));
        // A duration that cannot be used returns a fault, and nothing is booked in that run, not
        // even the good block after it.
        EXPECT_FALSE(fault.isEmpty());
        EXPECT_TRUE(logRows().isEmpty());
        // The next arrival books the waiting block, once.
        EXPECT_TRUE(feed(QString()).isEmpty());
        EXPECT_EQ(logRows(), QStringList{QStringLiteral("2024-03-01 10:00:00|202|SIP/t-1|012|00:00:05")});
        EXPECT_TRUE(m_received.isEmpty());
    }
}

TEST_F(EventRecordsTest, CabinCallGetsSurchargeAndTheCabinRowItsLine)
{
    // Cabin "201" gets a start fee of 2 whole units.
    m_pipeline->setCabins({Cabin{QStringLiteral("201"), 50.0, Money::fromWhole(2)}});
    QList<CabinCharge> charges;
    m_events->setCabinCharge([&](const CabinCharge &c) { charges.append(c); });
    feed(cdrBlock("201", "011", "SIP/t-1", "", "2024-03-01 10:00:00", "5", ""));
    ASSERT_EQ(charges.size(), 1);
    // Whatever the tariff gives, the cabin's start fee is on top and the
    // Log row carries the cabin price.
    EXPECT_GE(charges.first().price, Money::fromWhole(2));
    EXPECT_EQ(rows(QStringLiteral("SELECT Cena, Govornica FROM Log")),
              QStringList{QString::number(charges.first().price.units()) + QStringLiteral("|1")});
    // The charge points to the Log row the call just created.
    EXPECT_EQ(charges.first().logId, m_db.lastInsertId());
    EXPECT_TRUE(charges.first().listLine.startsWith(QStringLiteral("<- 01.03.2024 10:00:00 Birani broj:011")));
}

} // namespace
} // namespace velmora::testing
