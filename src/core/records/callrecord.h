#pragma once

#include "foundation/money.h"

#include <QDate>
#include <QString>

namespace velmora {

// One call as read from the exchange: filled by the record pipeline for
// line records and by the event parser for event records, then booked.
// Every text may be empty.
struct CallRecord
{
    QString Line;          // the record as received, without its terminator
    QDate Datum;           // call date (from the date columns or today)
    QString Vreme;         // "hh:mm", 24 hours
    QString CO;            // outside line, trimmed
    QString Lokal;         // extension, trimmed
    QString Transfer;      // condition code, as printed
    QString Broj;          // dialled number, trimmed
    QString BrojDolazni;   // number field of an incoming call, trimmed
    float Impuls = 0.0f;   // metering pulses; 0 when not numeric
    QString Trajanje;      // duration as printed (h TimeSep1 mm TimeSep2 ss)
    QString Ring;          // ring time (incoming only)
    QString AccCode;       // account code, trimmed
    QString OznakaPoziva;  // call mark ("PHILIPS" only)
    QString Soba;          // room of the extension
    Money Cena;            // price
};

} // namespace velmora
