#pragma once

#include "core/db/database.h"
#include "core/tariff/tariffcache.h"
#include "core/tariff/tariffdata.h"

#include <optional>
#include <vector>

namespace velmora::test {

// The tariff lookups done the plain way, one query per lookup: the price
// list pre-selected by the number's first two digits and searched for the
// longest prefix, the package searched row by row, the calendar read every
// time.  Only for checking the indexed lookups against.
class ReferenceTariffSource final : public TariffSource
{
public:
    explicit ReferenceTariffSource(db::Connection &conn) : m_conn(conn) {}

    const PriceListRow *findPrefix(QStringView digits) override
    {
        db::Statement st = m_conn.prepare(QString::fromLatin1(PriceListSelect)
                                          + QStringLiteral("WHERE Tarifiranje.Pozivni LIKE ? ORDER BY Tarifiranje.IDRec"));
        st.bind(1, digits.left(2).toString() + u'%');
        m_candidates.clear();
        while (st.next())
            m_candidates.push_back(readPriceListRow(st));
        for (qsizetype n = 6; n >= 1; --n) {
            if (n > digits.size())
                continue;
            for (const PriceListRow &r : m_candidates)
                if (QStringView(r.pozivni) == digits.left(n))
                    return &r;
        }
        return nullptr;
    }

    std::span<const PackageRow> packageRows(int package, QStringView prefix) override
    {
        // One query over the package per priced call, as each call opens
        // its own result set (a source object serves one call).
        if (!m_package || *m_package != package) {
            m_packageRows = loadPackages(m_conn, package);
            m_package = package;
        }
        m_rows.clear();
        for (const PackageRow &r : m_packageRows) {
            if (QStringView(r.idPoz) == prefix)
                m_rows.push_back(r);
            else if (!m_rows.empty())
                break;
        }
        return m_rows;
    }

    bool isNonWorkingDay(const QDate &date) override
    {
        db::Statement st = m_conn.prepare(
            QStringLiteral("SELECT RadniDan FROM Kalendar WHERE Datum = ? ORDER BY ID"));
        st.bind(1, date.toString(u"yyyy-MM-dd") + QStringLiteral(" 00:00:00"));
        return st.next() && !st.isNull(0) && !st.truth(0);
    }

private:
    db::Connection &m_conn;
    std::vector<PriceListRow> m_candidates;
    std::vector<PackageRow> m_rows;
    std::optional<int> m_package;
    std::vector<PackageRow> m_packageRows;
};

} // namespace velmora::test
