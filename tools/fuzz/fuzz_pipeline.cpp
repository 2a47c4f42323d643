// Feeds arbitrary exchange text through ObradaRazgovora with the three
// exchange models.  The first byte picks the model and the handling
// switches; the rest is the received text, fed in two chunks so that
// partial records carry over between passes.

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/records/recorddriver.h"
#include "core/records/recordlayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <optional>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace velmora;

namespace {

// Kept for the whole run. The driver is built over site and db, and is destroyed first. layout is
// the driver's layout as it stood after start, and it is restored on each input.
struct World
{
    QTemporaryDir dir;
    std::optional<Site> site;
    db::Connection db;
    std::unique_ptr<RecordDriver> driver;
    RecordLayout layout;
    int runs = 0;
};

// The application object is a static declared before World, so it exists before the driver is made
// and outlives it. The setup runs only while driver is null.
World &world()
{
    static int argc = 1;
    static char name[] = "fuzz_pipeline";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World w;
    if (!w.driver) {
        w.site.emplace(QStringLiteral("velmora"), w.dir.path());
        w.site->editContext().ShowErrorBoxes = false;
        // These settings are written before the driver is created and started. The layout copy at
        // the end is taken only after start.
        settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("Datum1"), QStringLiteral("1"));
        settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("Ring1"), QStringLiteral("53"));
        settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("Ring2"), QStringLiteral("56"));
        settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("OznakaPoziva1"), QStringLiteral("42"));
        settings().SetIniValue(QStringLiteral("Centrala"), QStringLiteral("OznakaPoziva2"), QStringLiteral("43"));
        settings().SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("IncomingCallString"), QStringLiteral("I"));
        settings().SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("MassageString"), QStringLiteral("M"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("StringZaIgnorisanje"),
                               QStringLiteral(",LOGO,,TEST,"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("PorukeSacentrale"), QStringLiteral("1"));
        settings().SetIniValue(QStringLiteral("Exception"), QStringLiteral("Broj"), QStringLiteral("0119999"));
        const QString path = w.dir.filePath(QStringLiteral("telefon.db"));
        db::createDatabase(path, QStringLiteral("k"));
        w.db.open(path, QStringLiteral("k"));
        // Tariff rows give the pricing lookups data to find. The prefix 011 row points to tariff
        // Z1, and the exception number set above also begins with 011.
        w.db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'G', 60)"));
        w.db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Z', -3)"));
        w.db.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('011', '@B', 'Z1')"));
        w.db.exec(
            QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('200', 200000, 10000)"));
        w.driver = std::make_unique<RecordDriver>(*w.site, w.db);
        w.driver->start();
        w.layout = w.driver->layoutState().layout();
        // No-op handlers, so cabin charges and billing copies made during feeding go nowhere.
        w.driver->pipeline().setCabinCharge([](const CabinCharge &) {});
        w.driver->pipeline().setBillingLink([](const BillingCopy &) {});
    }
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    World &w = world();
    const uint8_t control = data[0];
    // The layout is set directly: a settings write per input would make
    // the file system, not the pipeline, the thing being exercised.
    RecordLayout &layout = w.driver->layoutState().layout();
    // Restored from the saved copy, so a model or pattern from the previous input never carries
    // over.
    layout = w.layout;
    // Two bits pick the model: 0 and 3 give Panasonic, 1 Philips, and 2 Yeastar.
    static const ExchangeModel models[] = {ExchangeModel::Panasonic, ExchangeModel::Philips, ExchangeModel::Yeastar,
                                           ExchangeModel::Panasonic};
    layout.Model = models[control & 3];
    if (layout.isPhilips()) {
        layout.Datum1 = 0;
        layout.DatePattern = QStringLiteral("##/##/##");
        layout.CurrentDateText = (control & 64) ? QString() : QStringLiteral("03/15/24");
    }
    // Bit 6 serves both here and for the Philips current date. For example, control 0x41 gives
    // Philips with no current date, PulseMode::True and Diagnosis armed.
    layout.Pulses = (control & 128) ? PulseMode::Mixed : ((control & 64) ? PulseMode::True : PulseMode::False);
    HandlingSwitches &sw = w.driver->layoutState().switches();
    sw.IncomingCalls = control & 4;
    sw.IncomingCallsWithoutID = control & 8;
    sw.InterniPozivi = control & 16;
    sw.InterniPoziviSviLokali = control & 32;
    // Bit 0 also picks the model, so Diagnosis is armed only with Philips (1) and the second
    // Panasonic slot (3).
    w.driver->pipeline().setDiagnosisArmed(control & 1);

    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // For example, 7 characters are fed as 3 then 4, so a record cut at the split must be joined
    // by the driver.
    const qsizetype half = text.size() / 2;
    // Cleared before and after feeding, so text left from one input never reaches the next.
    w.driver->received().clear();
    w.driver->feed(text.left(half));
    w.driver->feed(text.mid(half));
    w.driver->received().clear();
    // Reset on each input, so every input starts from the same sample line and layout flag.
    w.driver->layoutState().flags().SampleLine.clear();
    w.driver->layoutState().flags().LayoutUnset = false;

    // Every 5000 inputs the tables are emptied. The Tarif, Tarifiranje and Govornice rows from
    // setup stay.
    if (++w.runs % 5000 == 0) {
        // Keep the database small; the tables are not what is under test.
        w.db.exec(QStringLiteral("DELETE FROM Log"));
        w.db.exec(QStringLiteral("DELETE FROM Incoming"));
        w.db.exec(QStringLiteral("DELETE FROM InternalCall"));
        w.db.exec(QStringLiteral("DELETE FROM PorukeSaCentrale"));
    }
    return 0;
}
