#pragma once

#include "core/foundation/editorrows.h"
#include "core/foundation/money.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

namespace db {
class Connection;
}

// One tariff zone (table Tarif) as the zone editor reads and writes it.
struct TariffZone
{
    QString idTar;
    QString naztar;
    double secPoImp = 0;                // <= 0: a fixed count of -secPoImp impulses
    std::optional<double> secPoImpSlab; // null: no off-peak interval
    bool slabSaobracaj = false;
    int minVreme = 0;

    bool fixedCount() const { return secPoImp < 0; }
};

// The zone editor's fields as typed.
struct ZoneInput
{
    QString name;
    QString code;
    QString interval;
    QString offPeakInterval;
    QString minTime;
    QString count;
    bool periods = false; // "Vaze periodi Jakog/Slabog Saobracaja"
    bool fixed = false;   // "Fiksni broj impulsa"
};

// "DA" and "NE" of the grids (interface texts 137 and 138).
QString yesText();
QString noText();

// The rules of a zone's save in their order; nullopt when it may be stored.
std::optional<Refusal> checkZone(const ZoneInput &input);
// The row to store from checked input.
TariffZone zoneFromInput(const ZoneInput &input);
// The zone grid's texts: empty, name, "DA"/"NE", interval or "(count)",
// off-peak interval, minimum time, code.
QStringList zoneGridRow(const TariffZone &zone);

// Guide prices of one minute of conversation at impulse price P ("#0.000").
// Zone editor: P × 60 / interval, or P × count for a fixed count.
double zoneMinutePrice(double impulsePrice, std::optional<double> interval, bool fixed, std::optional<double> count);
QString guidePriceText(double value);

// Reading and writing the zones.  Every call throws db::DbError on failure;
// writes run in the caller's transaction.
class TariffZones final
{
public:
    explicit TariffZones(db::Connection &conn) : m_conn(conn) {}

    // "Select * From Tarif ORDER BY IDTAR"
    std::vector<TariffZone> all();
    // In table order, for the price-list editor's zone list.
    std::vector<TariffZone> inTableOrder();
    std::optional<TariffZone> find(const QString &code);
    std::optional<TariffZone> findByName(const QString &name);
    // The master list of prefixes (Poziv) refers to the code.
    bool usedByMasterList(const QString &code);
    // A price-list row refers to the code.
    bool usedByPriceList(const QString &code);
    // Adds the zone (oldCode empty) or replaces the zone stored as oldCode.
    void store(const TariffZone &zone, const QString &oldCode);
    void remove(const QString &code);
    int nameWidth();

    // The impulse prices of the outside lines, or the fallback when no line
    // has one: the texts of the list CmbCena.
    QStringList impulsePrices(const QString &fallback);

private:
    db::Connection &m_conn;
};

// A stored amount as an editor shows it: plain, up to four decimals, the
// run's decimal separator.
QString amountText(Money amount);

} // namespace velmora
