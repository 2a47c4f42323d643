// A re-priced call costs what the record pipeline books for the same record
// under the corrected tariff: calls are booked, the zone and the line's
// pulse price are corrected, the calls are re-priced, and the same records
// are booked again.

#include "../records/pipeline_support.h"

#include "core/records/recordpipeline.h"
#include "core/reports/repricing.h"
#include "core/tariff/tariffcache.h"

#include <map>

using namespace velmora;
using velmora::testing::panasonicLine;
using velmora::testing::PipelineTest;

namespace {

struct Dialled
{
    const char *number;
    const char *duration;
};

// Zone Z1 (011 and 12), the default zone (064), a call under the line's
// ignored seconds, a long one.
const Dialled Calls[] = {
    {"0111234567", "00:01'05"}, {"1234", "00:00'40"},       {"0641234567", "00:02'10"},
    {"0111234567", "00:00'02"}, {"0115550000", "00:17'31"},
};

QString records(const QString &extension)
{
    QString text;
    int minute = 10;
    for (const Dialled &c : Calls)
        text += panasonicLine(QStringLiteral("03/15/24"), QStringLiteral("10:%1AM").arg(minute++), extension,
                              QStringLiteral("01"), QString::fromLatin1(c.number), QString(),
                              QString::fromLatin1(c.duration)) +
                QStringLiteral("\r\n");
    return text;
}

} // namespace

TEST_F(PipelineTest, RepricedCallCostsWhatThePipelineBooksNow)
{
    // Calls under the ignored seconds are booked (free, with the start fee).
    set(QStringLiteral("Startup"), QStringLiteral("UpisBesplatnihPoziva"), QStringLiteral("1"));
    exec(QStringLiteral("UPDATE Direktne SET Seconds_Ignore = 3 WHERE Linija = '01'"));
    TariffCache::invalidate();
    feed(records(QStringLiteral("1200")));
    ASSERT_EQ(count(QStringLiteral("Log")), qint64(std::size(Calls)));

    exec(QStringLiteral("UPDATE Tarif SET SecPoImp = 20 WHERE IDTAR = 'Z1'"));
    exec(QStringLiteral("UPDATE Direktne SET CenaImp = 12000 WHERE Linija = '01'"));
    TariffCache::invalidate();
    CallBooking &booking = driver().pipeline().booking();
    ASSERT_TRUE(booking.COInArray());

    const RecordLayout &layout = layoutState().layout();
    PricingInputs in = PricingInputs::fromSite(site(), layout.TimeSep1, layout.TimeSep2);
    loadDefaultIntervals(m_db, in);
    const BookedCallPricing how(in, booking.BookedLines(), layout.Pulses);
    const RepricingQuery march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    RepricingPreview preview(m_db, how);
    preview.start(march);
    while (preview.step(2)) {
    }
    EXPECT_GT(preview.changedCount(), 0);
    writeRepricing(m_db, how, march, preview.changes());

    feed(records(QStringLiteral("1201")));
    ASSERT_EQ(count(QStringLiteral("Log")), qint64(2 * std::size(Calls)));
    // Row by row: the re-priced call of 1200 and the new booking of 1201.
    auto q = m_db.prepare(QStringLiteral("SELECT Lokal, Broj, Datum, Cena, Impuls FROM Log ORDER BY ID"));
    std::map<std::pair<QString, QString>, std::pair<Money, QString>> byExtension[2];
    while (q.next())
        byExtension[q.text(0) == u"1201"][{q.text(1), q.text(2)}] = {q.money(3), q.text(4)};
    ASSERT_EQ(byExtension[0].size(), std::size(Calls));
    EXPECT_EQ(byExtension[0], byExtension[1]);
}
