#pragma once

#include "core/foundation/setting.h"
#include "core/records/callrecord.h"

#include <QObject>
#include <QString>

namespace velmora {

// How calls are priced by metering pulses ("Centrala"/"16Khz").
enum class PulseMode { False, True, Mixed };

// Where each value of a call stands in the exchange's record line, how the
// date is written and whether pulses are counted, loaded by Parametri()
// into the RecordLayoutState.  Column numbers are 1-based and inclusive; a
// start column of 0 means the field is absent.
struct RecordLayout
{
    ExchangeModel Model = ExchangeModel::Panasonic;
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
    // Separators of a duration "H:MM'SS" ("Centrala"/"TimeSeparatorFirst",
    // "TimeSeparatorSecond"): read at start-up, changed by the layout dialog.
    QChar TimeSep1 = u':';
    QChar TimeSep2 = u'\'';

    bool isPhilips() const { return Model == ExchangeModel::Philips; }
    bool isPanasonic() const { return Model == ExchangeModel::Panasonic; }
    bool isYeastar() const { return Model == ExchangeModel::Yeastar; }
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

// State of the layout: never saved (the next record becomes the sample and
// the layout dialog opens), reload pending (the pipeline calls Parametri()
// before its next record), and the sample line.
struct LayoutFlags
{
    bool LayoutUnset = false;
    bool LayoutReloadPending = false;
    QString SampleLine;
};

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

// The record layout of the running exchange and what is loaded with it:
// the handling switches, the tariff constants and the layout flags.  The
// application owns the one of a run and hands it to the pipeline, the event
// records, the booking and the layout dialog; tests build their own.
class RecordLayoutState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordLayoutState)

public:
    explicit RecordLayoutState(QObject *parent = nullptr) : QObject(parent) {}

    RecordLayout &layout() { return m_layout; }
    const RecordLayout &layout() const { return m_layout; }
    HandlingSwitches &switches() { return m_switches; }
    const HandlingSwitches &switches() const { return m_switches; }
    TariffConstants &tariff() { return m_tariff; }
    const TariffConstants &tariff() const { return m_tariff; }
    LayoutFlags &flags() { return m_flags; }
    const LayoutFlags &flags() const { return m_flags; }

signals:
    // Show or hide the "parameters missing" picture (ImageParametri).
    void parametersMissingChanged(bool missing);
    // No tariff data: the periodic record processing stops.
    void stopProcessingTimer();

private:
    RecordLayout m_layout;
    HandlingSwitches m_switches;
    TariffConstants m_tariff;
    LayoutFlags m_flags;
};

} // namespace velmora
