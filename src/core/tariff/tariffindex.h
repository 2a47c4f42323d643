#pragma once

#include "core/tariff/tariffdata.h"

#include <QSet>

#include <unordered_map>
#include <vector>

namespace velmora {

// The price list and the packages held in memory, indexed for pricing:
// every digit prefix of up to 6 digits maps straight to its row, every
// package prefix to its run of rows.  Built from rows in the order the
// database gives them (price list by IDRec, packages by IdPoz then ID); on
// a duplicate prefix the first row wins, as the database search finds it.
// Non-working days can be given for pricing without a database.
class TariffIndex final : public TariffSource
{
public:
    static constexpr int MaxPrefixDigits = 6;

    TariffIndex();
    TariffIndex(std::vector<PriceListRow> priceList, std::vector<PackageRow> packages);

    const PriceListRow *findPrefix(QStringView digits) override;
    std::span<const PackageRow> packageRows(int package, QStringView prefix) override;
    bool isNonWorkingDay(const QDate &date) override { return m_nonWorking.contains(date); }

    void setNonWorkingDays(const QSet<QDate> &days) { m_nonWorking = days; }
    const std::vector<PriceListRow> &priceList() const { return m_priceList; }
    const std::vector<PackageRow> &packages() const { return m_packages; }

private:
    struct Run
    {
        qsizetype first = 0;
        qsizetype count = 0;
    };
    struct Package
    {
        std::unordered_multimap<size_t, Run> runs;  // by hash of IdPoz
        qsizetype maxPrefix = 0;
    };

    const PriceListRow *slot(QStringView digits) const;

    std::vector<PriceListRow> m_priceList;
    std::vector<PackageRow> m_packages;
    // Row number + 1 per (length, value) of a digit prefix; 0 = none.
    std::vector<qint32> m_slots;
    std::unordered_map<int, Package> m_packageIndex;
    QSet<QDate> m_nonWorking;
};

} // namespace velmora
