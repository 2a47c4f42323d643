#pragma once

#include "core/foundation/money.h"
#include "core/tariff/tariffdata.h"
#include "core/tariff/trafficperiods.h"

#include <QDate>
#include <QString>

#include <optional>

namespace velmora {

namespace db {
class Connection;
}
class Site;

// What pricing needs besides the tariff data, built for a pass: the exit
// prefix, the duration separators, the default zone's intervals, the
// start-time flag and the off-peak periods.
struct PricingInputs
{
    QString intlPrefix = QStringLiteral("00");
    QChar timeSep1 = u':';
    QChar timeSep2 = u'\'';
    float secPoImp = 0;              // default zone "G1", peak
    float secPoImpSlabSaobracaj = 0; // default zone "G1", off-peak
    bool vremePocetak = false;       // the record's time is the call's start
    PeriodiSlabogSaobracaja periodi;

    // From the site: its run context, and its settings as they are now
    // (VremePocetak, the off-peak periods through readTrafficPeriods); with
    // the layout's duration separators.  The default intervals stay 0.
    static PricingInputs fromSite(const Site &site, QChar timeSep1, QChar timeSep2);
};

// The "G1" zone's intervals into inputs (0 when missing or NULL).  Errors
// are reported and leave 0.
void loadDefaultIntervals(db::Connection &conn, PricingInputs &inputs);

// The outside line's pricing parameters.
struct LineParams
{
    QString lineCode;
    Money impulsePrice = Money::fromWhole(1);
    QString mode = QStringLiteral("0"); // "0" fixed network, else package
    int package = 0;
    int secondsIgnore = 0;
};

// The result of pricing one call.  A non-empty notice goes to the notice
// label; a non-empty no-price notice also marks the number as unknown.
struct CallPrice
{
    Money price;
    float impulses = 0;
    QString notice;
    QString noPriceNotice;
};

// Price of one outgoing call on a line.  Never throws; errors are reported
// through the error helper and leave their value at its default.
CallPrice CenaRazgovora(TariffSource &source, const PricingInputs &in, const LineParams &line, const QString &number,
                        const QString &duration, const QString &timeText, const QDate &date, bool showMessage,
                        std::optional<int> seconds = std::nullopt);
// The same over the database through the process-wide tariff cache.
CallPrice CenaRazgovora(db::Connection &conn, const PricingInputs &in, const LineParams &line, const QString &number,
                        const QString &duration, const QString &timeText, const QDate &date, bool showMessage,
                        std::optional<int> seconds = std::nullopt);

// Impulse count by the fixed-network price list.
float Auto_Tarif(TariffSource &source, const PricingInputs &in, const QString &number, const QString &duration,
                 const QString &timeText, const QDate &date, QString &notice, QString &noPriceNotice, Money &startPrice,
                 std::optional<int> seconds = std::nullopt);

// Price by a provider package.
Money Gateway_Tarif(TariffSource &source, const PricingInputs &in, const QString &number, const QString &lineCode,
                    const QString &timeText, const QString &duration, const QDate &date, int package, QString &notice);

// True = peak ("jak saobraćaj"), false = off-peak ("slab saobraćaj").
bool HeavyTraffic(TariffSource &source, const PricingInputs &in, const QString &timeText, const QString &duration,
                  const QDate &date, const QString &number);

} // namespace velmora
