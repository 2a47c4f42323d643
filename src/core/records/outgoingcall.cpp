/*
 * Prices one outgoing call and books it: line parameters and the start fee come from the booking,
 * the price comes from pulses or from CenaRazgovora by the duration, the log line is shown, and a
 * call the line books with a positive price, or any call when free calls are booked, gets its Log
 * row, cabin surcharge, billing copy and cabin charges. The terms supply the callbacks, so each
 * caller decides which of these steps run.
 */
#include "outgoingcall.h"

#include "core/db/database.h"
#include "core/tariff/duration.h"
#include "core/tariff/pricing.h"

namespace velmora {

void BookOutgoingCall(RecordPipeline &pipeline, const PricingInputs &pricing, const CallRecord &call,
                      const OutgoingTerms &terms)
{
    CallBooking &booking = pipeline.booking();
    const QString &co = call.CO;
    if (terms.registerLineFirst)
        booking.Knjizenje(co);

    Money startFee;
    const LineParams line = booking.lineParams(co, terms.defaultImpulsePrice, startFee);

    CallRecord priced = call;
    Money price;
    // Pulses price the call when the mode is True, or Mixed and the line signals tariff pulses;
    // the duration is then not parsed and seconds stays 0 unless given.
    const bool byPulses =
        terms.pulses == PulseMode::True || (terms.pulses == PulseMode::Mixed && booking.TarifniSignal(co));
    // Read once: a duration that cannot be read is logged there.
    int seconds = 0;
    if (terms.knownSeconds)
        seconds = *terms.knownSeconds;
    else if (!byPulses)
        seconds = TrajanjeRazgovoraSec(call.Trajanje, false, pricing.timeSep1, pricing.timeSep2);
    // A given duration is priced only above the line's ignore threshold, a parsed one whenever it
    // is not negative.
    const bool priceBySeconds = terms.knownSeconds ? seconds > line.secondsIgnore : seconds >= 0;
    if (byPulses) {
        price = line.impulsePrice * double(priced.Impuls);
    } else if (priceBySeconds) {
        const CallPrice cp = CenaRazgovora(booking.connection(), pricing, line, call.Broj, call.Trajanje, call.Vreme,
                                           call.Datum, false, seconds);
        price = cp.price;
        priced.Impuls = cp.impulses;
        if (!cp.notice.isEmpty())
            terms.notice(cp.notice);
        if (!cp.noPriceNotice.isEmpty()) {
            terms.notice(cp.noPriceNotice);
            if (booking.WriteUnknownNumber(call.Broj, call.Trajanje))
                terms.unknownNumbersAvailable();
        }
    }

    terms.show(terms.displayLine);

    // The display line is shown before this test, so calls that are not booked still appear.
    if (seconds < 0 || !booking.Knjizenje(co) || !(price > Money() || terms.bookFree))
        return;

    const int cabinIndex = pipeline.applyCabinSurcharge(call.Lokal, price);
    const bool cabinCall = cabinIndex >= 0;

    qint64 logId = 0;
    priced.Soba = booking.RoomForExtension(call.Lokal);
    // A cabin call is charged without the line's start fee.
    priced.Cena = cabinCall ? price : price + startFee;
    // An excepted extension and number pair gets no Log row and no billing copy, and logId stays 0
    // for the cabin charge.
    if (!booking.Except(call.Lokal, call.Broj)) {
        // The row's key only where it is passed on.
        const bool needId = cabinCall ? price > Money() && terms.cabinCharge : bool(terms.billingLink);
        logId = booking.insertLogRow(priced, cabinCall, line.mode, needId);
        if (terms.billingLink && !cabinCall)
            terms.billingLink(BillingCopy{call.Datum, call.Vreme, qint64(priced.Impuls), priced.Cena, priced.Soba,
                                          call.Broj, call.Trajanje, logId});
    }

    if (cabinCall && price > Money() && terms.cabinCharge) {
        const QString listLine = terms.cabinListLine(priced.Impuls, price);
        const QList<Cabin> &cabins = pipeline.cabins();
        // Charges every cabin whose trimmed extension equals the call's extension, or otherwise
        // only the cabin the surcharge found.
        if (terms.chargeEachCabin) {
            for (int i = 0; i < cabins.size(); ++i)
                if (cabins.at(i).extension.trimmed() == call.Lokal)
                    terms.cabinCharge(CabinCharge{i, cabins.at(i).extension, listLine, price, logId});
        } else {
            terms.cabinCharge(CabinCharge{cabinIndex, cabins.at(cabinIndex).extension, listLine, price, logId});
        }
    }
}

} // namespace velmora
