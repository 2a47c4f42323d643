/*
 * Cuts a record line into call fields by the layout's 1-based, inclusive column ranges.
 * readCallRecord cuts each field once, trims where needed and parses only the pulse count. Date,
 * time and duration stay as text for the pipeline.
 */
#include "recordlayout.h"

#include "core/records/datereaders.h"

#include <QRegularExpression>

namespace velmora {

// mid clamps to the line's end: for "ABCDE", columns 4..9 give "DE" and columns 6..9 give an empty
// string.
QString cutColumns(const QString &line, int first, int last)
{
    if (first < 1 || last < first || first > line.size())
        return QString();
    return line.mid(first - 1, last - first + 1);
}

bool isNumericText(const QString &text)
{
    // Accepts "12", "-3.", ".5" and " 7 "; rejects an empty string, "1e3" and "1,5".
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

CallRecord readCallRecord(const QString &line, const RecordLayout &layout)
{
    const RecordLayout &L = layout;
    CallRecord call;
    call.Line = line;
    call.DatumText = cutColumns(line, L.Datum1, L.Datum2);
    call.VremeText = cutColumns(line, L.Vreme1, L.Vreme2);
    call.CO = cutColumns(line, L.CO1, L.CO2);
    call.Lokal = cutColumns(line, L.Lokal1, L.Lokal2).trimmed();
    call.Transfer = cutColumns(line, L.Transfer1, L.Transfer2);
    call.BrojText = cutColumns(line, L.Broj1, L.Broj2);
    call.Broj = call.BrojText.trimmed();
    call.BrojDolazni = cutColumns(line, L.BrojDolazni1, L.BrojDolazni2).trimmed();
    const QString impuls = cutColumns(line, L.Impuls1, L.Impuls2);
    // Pulse text that is not a number counts as 0 pulses rather than failing the record.
    call.Impuls = isNumericText(impuls) ? TextToSingle(impuls) : 0.0f;
    call.Trajanje = cutColumns(line, L.Trajanje1, L.Trajanje2);
    // With Trajanje2 = 73, the line needs at least 73 characters for the duration to count as
    // whole.
    call.TrajanjeWhole = line.size() >= L.Trajanje2;
    // Ring is read only when its column is set and the line is strictly longer than Ring2;
    // otherwise it keeps its default.
    if (L.Ring1 != 0 && line.size() > L.Ring2)
        call.Ring = cutColumns(line, L.Ring1, L.Ring2);
    call.AccCode = cutColumns(line, L.AccCode1, L.AccCode2).trimmed();
    if (L.isPhilips())
        call.OznakaPoziva = cutColumns(line, L.OznakaPoziva1.toInt(), L.OznakaPoziva2.toInt()).trimmed();
    call.Vreme2 = L.Vreme2;
    call.Lokal2 = L.Lokal2;
    return call;
}

} // namespace velmora
