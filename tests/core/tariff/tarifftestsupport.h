/*
 * Shared fixtures for tariff tests. TariffTest adds two things to the application-folder fixture:
 * a reader for the folder's error log, and a helper that opens an encrypted call database and lays
 * its schema. The free builders fill PriceListRow and PackageRow from plain arguments, so a test
 * table reads as one call per row. The date helpers give fixed weekdays, so weekend rules never
 * depend on today.
 */
#pragma once

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/tariff/pricing.h"
#include "core/tariff/tariffindex.h"
#include "enginesupport.h"
#include "testsupport.h"

#include <QFile>

namespace velmora::test {

// The application folder fixture with its error log and call databases.
class TariffTest : public AppFolderTest
{
protected:
    QString errorLog() const
    {
        QFile f(path(QStringLiteral("ErrorLog.txt")));
        // A missing or unreadable log reads as an empty string, so a test can assert that nothing
        // was logged without checking for the file first.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Opens (creating when needed) an encrypted call database in the folder.
    void openDatabase(db::Connection &conn, const QString &name = QStringLiteral("telefon.mdb"))
    {
        // ASSERT_EQ returns from this void helper on failure, so the schema is laid only on an
        // open connection; the calling test goes on unless it checks for a fatal failure.
        ASSERT_EQ(conn.open(location(path(name)), QStringLiteral("test-key"), true), db::OpenError::None)
            << conn.lastErrorText().toStdString();
        db::createSchema(conn);
    }
};

inline PriceListRow priceRow(const QString &prefix, const QString &naziv, float secPoImp, int minVreme = 0,
                             std::optional<float> slab = std::nullopt, Money start = Money())
{
    PriceListRow r;
    r.pozivni = prefix;
    r.naziv = naziv;
    r.secPoImp = secPoImp;
    r.minVreme = minVreme;
    // A missing slab leaves the flag false and the value 0, so readers must test hasSecPoImpSlab
    // rather than the value.
    r.hasSecPoImpSlab = slab.has_value();
    r.secPoImpSlab = slab.value_or(0);
    r.startPrice = start;
    return r;
}

inline PackageRow packageRow(int group, const QString &idPoz, int from, int to, bool vikend, double cena,
                             int vremeSekund, int minVreme, double start)
{
    PackageRow r;
    r.oznakaGrupe = group;
    r.idPoz = idPoz;
    r.vremeOd = from;
    r.vremeDo = to;
    r.vikend = vikend;
    r.cena = Money::fromDouble(cena);
    r.vremeSekund = vremeSekund;
    r.minVreme = minVreme;
    r.start = Money::fromDouble(start);
    return r;
}

// Monday 2024-07-01 and the days after it.
inline QDate monday()
{
    return QDate(2024, 7, 1);
}
inline QDate saturday()
{
    return QDate(2024, 7, 6);
}
inline QDate sunday()
{
    return QDate(2024, 7, 7);
}

} // namespace velmora::test
