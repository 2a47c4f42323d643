#pragma once

#include "core/records/callrecord.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora {

struct PricingInputs;

// What differs between the line records and the event records when an
// outgoing call is booked, and where its results go.
struct OutgoingTerms
{
    // Price of a pulse on a line not in Direktne.
    Money defaultImpulsePrice;
    // Pricing by metering pulses ("Centrala"/"16Khz"); events have none.
    PulseMode pulses = PulseMode::False;
    // Events know their seconds; a call not longer than the line's ignored
    // seconds is then not priced at all.  Without them the duration text
    // is read, and a duration that cannot be read is neither priced nor
    // booked, not even as a free call.
    std::optional<int> knownSeconds;
    // Line records register a line seen for the first time before its
    // pricing parameters are taken, so its first call is priced by them.
    bool registerLineFirst = false;
    bool bookFree = false; // "UpisBesplatnihPoziva"
    // Line records charge every cabin row of the extension, events the last.
    bool chargeEachCabin = false;
    QString displayLine; // what LblLog shows
    // The text of a cabin call in the cabin's list.
    std::function<QString(float impulses, Money price)> cabinListLine;

    std::function<void(const QString &)> notice;
    std::function<void()> unknownNumbersAvailable;
    std::function<void(const QString &)> show;
    std::function<void(const CabinCharge &)> cabinCharge;
    std::function<void(const BillingCopy &)> billingLink;
};

// Books one outgoing call (Datum and Vreme read, CO as compared): price,
// notices, line booking, cabin surcharge, room, exceptions, Log row,
// billing link and cabin charge.  Throws db::DbError.
void BookOutgoingCall(RecordPipeline &pipeline, const PricingInputs &pricing, const CallRecord &call,
                      const OutgoingTerms &terms);

} // namespace velmora
