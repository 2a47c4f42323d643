#include "tariffindex.h"

#include <QHash>

#include <algorithm>

namespace velmora {

namespace {

// Offsets of each prefix length in the slot table: 10 one-digit slots,
// 100 two-digit slots, ... 10^6 six-digit slots.
// offset(len) for len 1..6; offset(7) is the table size.
qint32 slotOffset(int len)
{
    static const std::array<qint32, 8> offsets = [] {
        std::array<qint32, 8> o{};
        qint32 total = 0;
        qint32 size = 10;
        for (int len = 1; len <= 7; ++len) {
            o[std::size_t(len)] = total;
            total += size;
            size *= 10;
        }
        return o;
    }();
    return offsets[std::size_t(len)];
}

// Slot of a digits-only text of 1..6 characters, -1 otherwise.
qint32 slotOf(QStringView digits)
{
    const int len = int(digits.size());
    if (len < 1 || len > TariffIndex::MaxPrefixDigits)
        return -1;
    qint32 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return slotOffset(len) + value;
}

size_t hashOf(QStringView text)
{
    return size_t(qHash(text));
}

} // namespace

TariffIndex::TariffIndex() : TariffIndex({}, {}) {}

TariffIndex::TariffIndex(std::vector<PriceListRow> priceList, std::vector<PackageRow> packages)
    : m_priceList(std::move(priceList)), m_packages(std::move(packages))
{
    m_slots.assign(std::size_t(slotOffset(7)), 0);
    for (std::size_t i = 0; i < m_priceList.size(); ++i) {
        const qint32 s = slotOf(m_priceList[i].pozivni);
        // Prefixes with other characters than digits or longer than 6 can
        // never equal the beginning of the filtered number.
        if (s >= 0 && m_slots[std::size_t(s)] == 0)
            m_slots[std::size_t(s)] = qint32(i + 1);
    }

    std::stable_sort(m_packages.begin(), m_packages.end(), [](const PackageRow &a, const PackageRow &b) {
        if (a.oznakaGrupe != b.oznakaGrupe)
            return a.oznakaGrupe < b.oznakaGrupe;
        return a.idPoz < b.idPoz;
    });
    for (qsizetype i = 0; i < qsizetype(m_packages.size());) {
        const PackageRow &head = m_packages[std::size_t(i)];
        qsizetype j = i + 1;
        while (j < qsizetype(m_packages.size()) && m_packages[std::size_t(j)].oznakaGrupe == head.oznakaGrupe
               && m_packages[std::size_t(j)].idPoz == head.idPoz)
            ++j;
        Package &p = m_packageIndex[head.oznakaGrupe];
        p.runs.emplace(hashOf(head.idPoz), Run{i, j - i});
        p.maxPrefix = std::max(p.maxPrefix, head.idPoz.size());
        i = j;
    }
}

const PriceListRow *TariffIndex::slot(QStringView digits) const
{
    const qint32 s = slotOf(digits);
    if (s < 0)
        return nullptr;
    const qint32 row = m_slots[std::size_t(s)];
    return row ? &m_priceList[std::size_t(row - 1)] : nullptr;
}

const PriceListRow *TariffIndex::findPrefix(QStringView digits)
{
    const int len = int(digits.size());
    if (len == 0)
        return nullptr;
    // The candidates share the number's first two characters, so a
    // one-digit prefix can match only a one-digit number.
    const int shortest = len >= 2 ? 2 : 1;
    for (int n = std::min(len, MaxPrefixDigits); n >= shortest; --n)
        if (const PriceListRow *row = slot(digits.left(n)))
            return row;
    return nullptr;
}

std::span<const PackageRow> TariffIndex::packageRows(int package, QStringView prefix)
{
    const auto pkg = m_packageIndex.find(package);
    if (pkg == m_packageIndex.end() || prefix.size() > pkg->second.maxPrefix)
        return {};
    const auto [from, to] = pkg->second.runs.equal_range(hashOf(prefix));
    for (auto it = from; it != to; ++it) {
        const Run &r = it->second;
        if (QStringView(m_packages[std::size_t(r.first)].idPoz) == prefix)
            return {m_packages.data() + r.first, std::size_t(r.count)};
    }
    return {};
}

} // namespace velmora
