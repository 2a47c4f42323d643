/*
 * Loads the exchange record layout, the handling switches and the "G1" tariff constants into a
 * RecordLayoutState, one step after another inside a single try block. A step that throws a
 * LoadFault (an unreadable or out-of-range column, or no open connection) or a db::DbError ends
 * the loading there. Values set by earlier steps are kept, completed stays false, and the fault is
 * reported under "Subroutine Parametri". A missing "G1" row is not a fault: it is flagged and
 * announced, and the later steps still run. The date-picture helpers serve the layout editor.
 */
#include "parametri.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "datereaders.h"
#include "recordlayout.h"

#include <QDate>

#include <cmath>

namespace velmora {

namespace {

// A fault of one loading step: ends the loading there.
struct LoadFault
{
    // The error number reported: 13 for text that is not a number, 6 for a value outside 0..255,
    // 3704 for a connection that is not open.
    int number;
    QString description;
};

// A column number of the layout is a byte; anything else in the file is a
// fault of its step rather than a silently wrong column.
int readByte(const SettingKey &k, std::optional<int> otherDefault = std::nullopt)
{
    const QString key = k.keyName();
    // With otherDefault, a missing key reads as that number. The text is trimmed before it is
    // parsed.
    const QString text = (otherDefault ? k.textOr(QString::number(*otherDefault)) : k.text()).trimmed();
    bool ok = false;
    // A decimal is accepted and rounded half away from zero: "12.5" gives 13 and "255.4" gives
    // 255. "255.5" rounds to 256 and is an overflow fault.
    const double v = text.toDouble(&ok);
    if (!ok)
        throw LoadFault{13, QStringLiteral("Type mismatch: %1=%2").arg(key, text)};
    const long rounded = std::lround(v);
    if (rounded < 0 || rounded > 255)
        throw LoadFault{6, QStringLiteral("Overflow: %1=%2").arg(key, text)};
    return int(rounded);
}

// Broj1 and Broj2 must be read before the BrojDolazni columns, because those default to the values
// just read. A fault at any column leaves the columns before it updated and the ones after it
// unchanged.
void loadColumns(RecordLayout &l)
{
    namespace c = keys::centrala;
    l.Datum1 = readByte(c::Datum1);
    l.Datum2 = readByte(c::Datum2);
    l.Vreme1 = readByte(c::Vreme1);
    l.Vreme2 = readByte(c::Vreme2);
    l.CO1 = readByte(c::CO1);
    l.CO2 = readByte(c::CO2);
    l.Lokal1 = readByte(c::Lokal1);
    l.Lokal2 = readByte(c::Lokal2);
    l.Transfer1 = readByte(c::Transfer1);
    l.Transfer2 = readByte(c::Transfer2);
    l.Broj1 = readByte(c::Broj1);
    l.Broj2 = readByte(c::Broj2);
    // The incoming number sits where the dialled one does unless set.
    l.BrojDolazni1 = readByte(c::BrojDolazni1, l.Broj1);
    l.BrojDolazni2 = readByte(c::BrojDolazni2, l.Broj2);
    l.Impuls1 = readByte(c::Impuls1);
    l.Impuls2 = readByte(c::Impuls2);
    l.Trajanje1 = readByte(c::Trajanje1);
    l.Trajanje2 = readByte(c::Trajanje2);
    l.Ring1 = readByte(c::Ring1);
    l.Ring2 = readByte(c::Ring2);
    l.AccCode1 = readByte(c::AccCode1);
    l.AccCode2 = readByte(c::AccCode2);
    // The call-marker columns are kept as text and are not range-checked here. readCallRecord
    // turns them into numbers with toInt, and only for Philips.
    l.OznakaPoziva1 = c::OznakaPoziva1.text();
    l.OznakaPoziva2 = c::OznakaPoziva2.text();
}

// A null or closed connection is fault 3704. A NULL tariff column becomes 0 seconds per pulse.
// When there is no "G1" row, the previous constants stay in place.
void loadTariffConstants(db::Connection *conn, RecordLayoutState &state, ParametriResult &result)
{
    if (!conn || !conn->isOpen())
        throw LoadFault{3704, QStringLiteral("Baza podataka nije otvorena")};
    db::Statement q =
        conn->prepare(QStringLiteral("SELECT secpoimp, secpoimpslabsaobracaj FROM Tarif WHERE IDTAR = ?"));
    q.bind(1, QStringLiteral("G1"));
    if (!q.next()) {
        result.tariffMissing = true;
        ShowMessage(MessageOr(14, QStringLiteral("Ne postoje podaci o cenama razgovora")) + QStringLiteral("\r\n") +
                    MessageOr(15, QStringLiteral("Unesite pozivni znak u meniju About -> Setup")));
        // Processing is stopped, but the early return lets Parametri go on with clampLokal and the
        // switches.
        emit state.stopProcessingTimer();
        return;
    }
    TariffConstants &t = state.tariff();
    t.SecPoImp = q.isNull(0) ? 0.0f : float(q.real(0));
    t.SecPoImpSlabSaobracaj = q.isNull(1) ? 0.0f : float(q.real(1));
}

// Runs after loadTariffConstants, which has already thrown for a null or closed connection, so
// conn is usable here. Example: with Lokal1=19 and Lokal2=21 the span is 3 columns; a declared
// width of 2 sets Lokal2 to 20. A width of 0 or less changes nothing.
void clampLokal(db::Connection *conn, RecordLayout &l)
{
    const int width = conn->declaredWidth(QStringLiteral("Log"), QStringLiteral("Lokal"));
    if (width > 0 && width < l.Lokal2 - l.Lokal1 + 1)
        l.Lokal2 = l.Lokal1 + width - 1;
}

void loadSwitches(HandlingSwitches &s)
{
    s.IncomingCalls = keys::startup::IncomingCalls.on();
    // The "without ID" and "all extensions" switches hold only while their parent switch is on.
    s.IncomingCallsWithoutID = s.IncomingCalls && keys::startup::IncomingCallsWithoutId.on();
    s.InterniPozivi = keys::startup::InternalCalls.on();
    s.InterniPoziviSviLokali = s.InterniPozivi && keys::startup::InternalCallsAllExtensions.on();
}

} // namespace

ParametriResult Parametri(db::Connection *conn, RecordLayoutState &state)
{
    ParametriResult result;
    RecordLayout &l = state.layout();
    try {
        l.Model = keys::startup::ExchangeModel.model();

        // A Datum1 key that is missing (or holds "@") means the layout was never saved. The flag
        // and the signal are set, and loading still goes on.
        if (keys::centrala::Datum1.textOr(QStringLiteral("@")) == QLatin1String("@")) {
            state.flags().LayoutUnset = true;
            emit state.parametersMissingChanged(true);
        }

        loadColumns(l);

        // Only True and Mixed keep their meaning; any other setting prices without pulses.
        const PulseSetting pulses = keys::centrala::Pulses.mode();
        l.Pulses = pulses == PulseSetting::True    ? PulseMode::True
                   : pulses == PulseSetting::Mixed ? PulseMode::Mixed
                                                   : PulseMode::False;

        l.DateFormat = keys::centrala::DateFormat.text();
        l.DateSeparator = keys::centrala::DateSeparator.text();

        // For Philips, every M, d and y of the format becomes '#', so "dd/MM/yy" gives "##/##/##".
        // This is the pattern FindDateInLine searches the line for. Datum1 is then 0, so the date
        // column counts as absent.
        if (l.isPhilips()) {
            QString pattern = l.DateFormat;
            for (const QChar c : {QChar(u'M'), QChar(u'd'), QChar(u'y')})
                pattern.replace(c, u'#');
            l.DatePattern = pattern;
            l.Datum1 = 0;
        }

        // The date is computed once per load, so CurrentDateText is the date on which Parametri
        // last ran.
        if (l.Datum1 == 0)
            l.CurrentDateText = formatPictureDate(QDate::currentDate(), l.DateFormat);

        loadTariffConstants(conn, state, result);
        clampLokal(conn, l);
        loadSwitches(state.switches());
        // Cleared only after every step has run. After a fault the flag stays set, so the pipeline
        // calls Parametri again before its next record.
        state.flags().LayoutReloadPending = false;
        result.completed = true;
    } catch (const LoadFault &f) {
        ReportErrorLabel(QStringLiteral("Subroutine Parametri"), f.number, f.description);
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Subroutine Parametri"), e.code(), e.message());
    }
    return result;
}

// Each '/' becomes the separator, so "-" gives "MM-dd-yy" and an empty separator gives "MMddyy".
// The order is the order of the format list.
QStringList dateFormatList(const QString &separator)
{
    static const char *const pictures[] = {"MM/dd/yy",   "dd/MM/yy",   "yy/MM/dd",   "yy/dd/MM",
                                           "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "yyyy/dd/MM"};
    QStringList list;
    for (const char *p : pictures)
        list << QString::fromLatin1(p).replace(u'/', separator);
    return list;
}

QString pictureSeparator(const QString &format)
{
    // Example: "dd.MM.yyyy" gives "."; an empty format, or one made only of those letters, gives
    // an empty string.
    for (const QChar c : format) {
        if (!QStringLiteral("MmYyDd").contains(c))
            return QString(c);
    }
    return QString();
}

} // namespace velmora
