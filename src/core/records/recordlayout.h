#pragma once

#include "records/callrecord.h"

#include <QObject>
#include <QString>

namespace velmora {

// How calls are priced by metering pulses ("Centrala"/"16Khz").
enum class PulseMode { False, True, Mixed };

// Where each value of a call stands in the exchange's record line, how the
// date is written and whether pulses are counted.  One process-wide instance
// (recordLayout()), loaded by Parametri().  Column numbers are 1-based and
// inclusive; a start column of 0 means the field is absent.
struct RecordLayout
{
    QString Model = QStringLiteral("PANASONIC");
    int Datum1 = 1, Datum2 = 8;
    int Vreme1 = 11, Vreme2 = 17;
    int CO1 = 24, CO2 = 25;
    int Lokal1 = 19, Lokal2 = 21;
    int Transfer1 = 10, Transfer2 = 10;
    int Broj1 = 27, Broj2 = 41;
    int BrojDolazni1 = 27, BrojDolazni2 = 41;
    int Impuls1 = 64, Impuls2 = 64;
    int Trajanje1 = 65, Trajanje2 = 73;
    int Ring1 = 0, Ring2 = 0;
    int AccCode1 = 1, AccCode2 = 1;
    QString OznakaPoziva1 = QStringLiteral("1");
    QString OznakaPoziva2 = QStringLiteral("1");
    PulseMode Pulses = PulseMode::False;
    QString DateFormat = QStringLiteral("MM/dd/yy");
    QString DateSeparator = QStringLiteral("/");
    // "PHILIPS": DateFormat with every M, d and y turned into "#".
    QString DatePattern;
    // The date of records without a date column, written in DateFormat.
    QString CurrentDateText;

    bool isPhilips() const { return Model == QLatin1String("PHILIPS"); }
    bool isPanasonic() const { return Model == QLatin1String("PANASONIC"); }
    bool isYeastar() const { return Model == QLatin1String("YEASTAR"); }
};

// Which kinds of call the pipeline and booking write ("Startup" flags).
struct HandlingSwitches
{
    bool IncomingCalls = false;
    bool IncomingCallsWithoutID = false;
    bool InterniPozivi = false;
    bool InterniPoziviSviLokali = false;
};

// Seconds per pulse of tariff row "G1", loaded together with the layout.
struct TariffConstants
{
    float SecPoImp = 0.0f;
    float SecPoImpSlabSaobracaj = 0.0f;
};

// Process-wide state of the layout: never saved (the next record becomes the
// sample and the layout dialog opens), reload pending (the pipeline calls
// Parametri() before its next record), and the sample line.
struct LayoutFlags
{
    bool LayoutUnset = false;
    bool LayoutReloadPending = false;
    QString SampleLine;
};

RecordLayout &recordLayout();
HandlingSwitches &handlingSwitches();
TariffConstants &tariffConstants();
LayoutFlags &layoutFlags();

// The text of columns first..last (1-based, inclusive) of a line; shorter or
// empty where the line is shorter, empty for a start column below 1 or a
// last column before the first.
QString cutColumns(const QString &line, int first, int last);

// A record line read by the layout: every column cut once.  Only texts are
// read here; the date and the time stay as printed until the record is
// booked.
CallRecord readCallRecord(const QString &line, const RecordLayout &layout);

// A decimal number, optionally signed and surrounded by blanks.
bool isNumericText(const QString &text);

// Notices of the layout subsystem to the main window: show or hide the
// "parameters missing" picture (ImageParametri), and stop the periodic record
// processing (no tariff data).  The one instance is layoutEvents().
class LayoutEvents final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayoutEvents)

public:
    LayoutEvents() = default;

signals:
    void parametersMissingChanged(bool missing);
    void stopProcessingTimer();
};

LayoutEvents &layoutEvents();

} // namespace velmora
