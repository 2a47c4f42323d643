// The manager-interface event parser, ObradiDogadjaje, over one call
// database opened once per process.  Each input runs inside an outer
// transaction that is rolled back, so bookings reach no disk.
//
// The text is parsed twice: whole, and in two pieces with a run after each
// (as the network delivers it).  Both must book the same number of blocks,
// report the same faults and leave the same rest; every run may only take
// text from the front of the buffer, and a run without a fault leaves
// nothing that a second run would take.
//
// Input: a control byte (bit 0 incoming calls booked, bit 1 billing link
// on, bit 2 ":" as the second time separator, so that the duration text
// the parser writes reads back; bits 3-7 where the text is cut, in 32nds),
// then the received text.

#include "fuzz_support.h"

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/recordbuffer.h"
#include "core/records/eventrecords.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace velmora;
using velmora::fuzz::fail;

namespace {

struct World
{
    fuzz::FuzzHome home{"fuzz_events"};
    db::Connection db;
    RecordBuffer received;
    RecordLayoutState layout;
    std::unique_ptr<RecordPipeline> pipeline;
    std::unique_ptr<EventRecords> events;
};

World &world()
{
    fuzz::fuzzApplication("fuzz_events");
    static World w;
    if (!w.events) {
        KEAppIni &s = settings();
        s.SetIniValue(QStringLiteral("Startup"), QStringLiteral("TelCentrala"), QStringLiteral("YEASTAR"));
        s.SetIniValue(QStringLiteral("Startup"), QStringLiteral("UpisBesplatnihPoziva"), QStringLiteral("1"));
        s.SetIniValue(QStringLiteral("Exception"), QStringLiteral("Broj"), QStringLiteral("0119999"));
        // Off-peak hours: the price then depends on the time of EndTime.
        s.SetIniValue(QStringLiteral("startup"), QStringLiteral("od1"), QStringLiteral("1320"));
        s.SetIniValue(QStringLiteral("startup"), QStringLiteral("do1"), QStringLiteral("360"));
        const QString path = w.home.file(QStringLiteral("telefon.db"));
        db::createDatabase(path, QStringLiteral("k"));
        w.db.open(path, QStringLiteral("k"));
        w.db.exec(QStringLiteral(
            "INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SecPoImpSlabSaobracaj) VALUES ('G1', 'G', 60, 120)"));
        w.db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Z', -3)"));
        w.db.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('011', '@B', 'Z1')"));
        w.db.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('06', 'Mob', 'G1')"));

        RecordLayout &l = w.layout.layout();
        l.Model = ExchangeModel::Yeastar;
        l.DateFormat = QStringLiteral("yyyy-MM-dd");
        l.DateSeparator = QStringLiteral("-");
        w.layout.tariff().SecPoImp = 60;
        w.layout.tariff().SecPoImpSlabSaobracaj = 120;

        w.pipeline = std::make_unique<RecordPipeline>(w.home.site(), w.db, w.received, w.layout);
        w.pipeline->setCabins({Cabin{QStringLiteral("200"), 20.0, Money::fromWhole(1)}});
        w.pipeline->booking().COInArray();
        w.events = std::make_unique<EventRecords>(*w.pipeline);
        w.events->setCabinCharge([](const CabinCharge &) {});
    }
    return w;
}

QString bufferText()
{
    return world().received.text();
}

struct Outcome
{
    qint64 blocks = 0;
    QStringList faults;
    QString rest;
};

// Runs the parser until a run takes nothing more.
void drain(World &w, Outcome &out)
{
    for (;;) {
        const QString before = bufferText();
        const qint64 blocksBefore = w.events->blockCount();
        const QString fault = w.events->ObradiDogadjaje();
        const QString after = bufferText();
        if (!before.endsWith(after))
            fail("ObradiDogadjaje changed the buffer other than at its front",
                 before + QStringLiteral("\n=>\n") + after);
        out.blocks += w.events->blockCount() - blocksBefore;
        if (!fault.isEmpty()) {
            // The block text in a fault may begin with the LF of a line
            // read before that LF arrived.
            out.faults << QString(fault).remove(u'\n');
            continue; // the blocks after a faulty one wait for the next run
        }
        const qint64 blocksDone = w.events->blockCount();
        if (!w.events->ObradiDogadjaje().isEmpty() || bufferText() != after || w.events->blockCount() != blocksDone)
            fail("a run without a fault left text that a second run took", after);
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    World &w = world();
    const uint8_t control = data[0];
    w.layout.switches().IncomingCalls = control & 1;
    if (control & 2)
        w.events->setBillingLink([](const BillingCopy &) {});
    else
        w.events->setBillingLink({});
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    w.layout.layout().TimeSep2 = (control & 4) ? u':' : u'\'';
    const qsizetype split = text.size() * (control >> 3) / 32;

    Outcome whole, pieces;
    {
        db::Transaction outer(w.db);
        w.received.clear();
        w.received.append(text);
        drain(w, whole);
        whole.rest = bufferText();

        w.received.clear();
        w.received.append(text.left(split));
        drain(w, pieces);
        w.received.append(text.mid(split));
        drain(w, pieces);
        pieces.rest = bufferText();
        // No commit: the bookings of this input are rolled back.
    }
    w.received.clear();
    // The in-memory line tables follow the rolled-back Direktne again.
    w.pipeline->booking().COInArray();

    // A CR whose LF had not arrived ends its line; the LF then opens the rest.
    const bool sameRest = pieces.rest == whole.rest || pieces.rest == u'\n' + whole.rest;
    if (whole.blocks != pieces.blocks || whole.faults != pieces.faults || !sameRest)
        fail("the text in two pieces was read differently from the whole",
             QStringLiteral("blocks %1 / %2, faults %3 / %4, cut at %5")
                 .arg(whole.blocks)
                 .arg(pieces.blocks)
                 .arg(whole.faults.size())
                 .arg(pieces.faults.size())
                 .arg(split));
    w.home.trimLogs();
    return 0;
}
