#pragma once

#include "core/foundation/money.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <span>

namespace velmora {

// One row of the price list joined with its zone: what the fixed-network
// pricing needs of a destination.
struct PriceListRow
{
    qint64 idRec = 0;
    QString pozivni;
    QString naziv;            // a leading "@" marks peak/off-peak periods
    QString oznakaTarife;
    Money startPrice;
    float secPoImp = 0;       // <= 0: a fixed count of -secPoImp impulses
    bool hasSecPoImpSlab = false;
    float secPoImpSlab = 0;
    int minVreme = 0;

    bool periodsApply() const { return naziv.startsWith(u'@'); }
};

// One row of another provider's package: one prefix in one time window.
struct PackageRow
{
    qint64 id = 0;
    int oznakaGrupe = 0;
    QString idPoz;
    QString nazPoz;
    int vremeOd = 0;
    int vremeDo = 1440;
    bool vikend = false;
    Money cena;
    int vremeSekund = 60;
    int minVreme = 0;
    Money start;

    bool matches(int minute, bool weekendOrHoliday) const
    {
        if (vikend && weekendOrHoliday)
            return true;
        if (vremeOd > vremeDo)
            return minute <= vremeDo || (minute >= vremeOd && minute < 1441);
        return vremeOd <= minute && minute <= vremeDo;
    }
};

// Where the pricing routines read tariff data.  The lookups carry the
// matching rules of the price list, so every source answers alike: the
// in-memory index for the program, a per-call query for cross-checks.
// Database-backed sources may throw db::DbError; pricing reports it.
class TariffSource
{
public:
    virtual ~TariffSource() = default;
    // The price-list row for the digits of a dialled number: among the rows
    // whose prefix begins with the number's first two digits, the longest
    // prefix (6 down to 1 digits) equal to the number's beginning.
    virtual const PriceListRow *findPrefix(QStringView digits) = 0;
    // The rows of a package whose IdPoz equals the prefix, in package order.
    virtual std::span<const PackageRow> packageRows(int package, QStringView prefix) = 0;
    // True when the calendar marks the day as not a working day.
    virtual bool isNonWorkingDay(const QDate &date) = 0;
};

} // namespace velmora
