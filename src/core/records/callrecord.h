#pragma once

#include "core/foundation/money.h"

#include <QDate>
#include <QString>

namespace velmora {

// One call as read from the exchange: filled by readCallRecord for line
// records and by the event parser for event records, then booked.  The
// texts are the columns as read; the date and the time are converted when
// a record is booked, since a bad one is reported at that point.  Every
// text may be empty.
struct CallRecord
{
    QString Line;              // the record as received, without its terminator
    QString DatumText;         // the date columns as printed
    QDate Datum;               // call date (from the date columns or today)
    QString VremeText;         // the time columns as printed
    QString Vreme;             // "hh:mm" once read; "hh:mm:ss" for events
    QString CO;                // outside line as printed (Incoming stores it so)
    QString Lokal;             // extension, trimmed
    QString Transfer;          // condition code, as printed
    QString Broj;              // dialled number, trimmed
    QString BrojText;          // dialled number as printed (the cabin list)
    QString BrojDolazni;       // number field of an incoming call, trimmed
    float Impuls = 0.0f;       // metering pulses; 0 when not numeric
    QString Trajanje;          // duration as printed (h TimeSep1 mm TimeSep2 ss)
    bool TrajanjeWhole = true; // the line reaches the duration's last column
    QString Ring;              // ring time (incoming only); empty past the line
    QString AccCode;           // account code, trimmed
    QString OznakaPoziva;      // call mark ("PHILIPS" only)
    QString Soba;              // room of the extension
    Money Cena;                // price
    // Last columns of the time and of the extension: a message from the
    // exchange is the text after one of them.
    int Vreme2 = 0;
    int Lokal2 = 0;
};

} // namespace velmora
