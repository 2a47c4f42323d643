// One or more record lines cut by the record layout of the PANASONIC or
// PHILIPS model, every field read as the pipeline reads it, the kind decided
// by VrstaPoziva and the layout checked by Diagnosis; nothing is booked.
//
// Input: a control byte, then (when its bit 6 is set) 24 column bytes
// Datum1..OznakaPoziva2 in layout order, then the text, cut into records at
// CR LF.  Control bits: 0 model (PHILIPS when set), 1-3 the date picture,
// 4-5 the date separator, 7 no current date (PHILIPS).
//
// FUZZ_LAYOUT_NO_DIAGNOSIS=1 leaves Diagnosis out, to measure what its
// error-log entries cost.

#include "fuzz_support.h"

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/recordbuffer.h"
#include "core/records/datereaders.h"
#include "core/records/parametri.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"
#include "core/records/wildcard.h"
#include "core/tariff/duration.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace velmora;
using velmora::fuzz::fail;

namespace {

// State kept for the whole run. The pipeline is built over db, received and layout. Members are
// destroyed in reverse order of declaration, so the pipeline goes before the three objects it was
// given.
struct World
{
    fuzz::FuzzHome home{"fuzz_layout"};
    db::Connection db;
    RecordBuffer received;
    RecordLayoutState layout;
    std::unique_ptr<RecordPipeline> pipeline;
    bool diagnosis = true;
};

// The setup runs on the first call only, while pipeline is still null. Later inputs reuse the same
// database and pipeline, and each input rewrites the layout itself.
World &world()
{
    fuzz::fuzzApplication("fuzz_layout");
    static World w;
    if (!w.pipeline) {
        KEAppIni &s = settings();
        // These settings are written before the database, the pipeline and the booking settings
        // are created.
        s.SetIniValue(QStringLiteral("Centrala"), QStringLiteral("16Khz"), QStringLiteral("True"));
        s.SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("IncomingCallString"), QStringLiteral("I"));
        s.SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("OutGoingCallString"), QStringLiteral("O"));
        s.SetIniValue(QStringLiteral("PHILIPS"), QStringLiteral("MassageString"), QStringLiteral("M"));
        const QString path = w.home.file(QStringLiteral("telefon.db"));
        db::createDatabase(path, QStringLiteral("k"));
        w.db.open(path, QStringLiteral("k"));
        w.pipeline = std::make_unique<RecordPipeline>(w.home.site(), w.db, w.received, w.layout);
        w.pipeline->booking().setSettings(BookingSettings::load());
        // Only the exact value "1" turns Diagnosis off. An unset variable or "0" keeps it on.
        w.diagnosis = qgetenv("FUZZ_LAYOUT_NO_DIAGNOSIS") != "1";
    }
    return w;
}

// The layouts of the sample records in tools/fuzz/corpus.
RecordLayout panasonicLayout()
{
    // Columns are 1-based and inclusive. Broj and BrojDolazni share 27..50. Impuls (67..71) lies
    // inside AccCode (67..76). Transfer is the single column 9.
    RecordLayout l;
    l.Model = ExchangeModel::Panasonic;
    l.Datum1 = 1, l.Datum2 = 8;
    l.Vreme1 = 10, l.Vreme2 = 16;
    l.Lokal1 = 19, l.Lokal2 = 22;
    l.CO1 = 24, l.CO2 = 25;
    l.Transfer1 = 9, l.Transfer2 = 9;
    l.Broj1 = 27, l.Broj2 = 50;
    l.BrojDolazni1 = 27, l.BrojDolazni2 = 50;
    l.Ring1 = 53, l.Ring2 = 56;
    l.Trajanje1 = 58, l.Trajanje2 = 65;
    l.Impuls1 = 67, l.Impuls2 = 71;
    l.AccCode1 = 67, l.AccCode2 = 76;
    l.Pulses = PulseMode::False;
    return l;
}

RecordLayout philipsLayout()
{
    // A range of 0..0 gives an empty field in cut, so this layout has no date, transfer or impulse
    // column. The call mark is kept as text and turned back into column 37 by toInt in readRecord.
    RecordLayout l;
    l.Model = ExchangeModel::Philips;
    l.Datum1 = 0, l.Datum2 = 0;
    l.Vreme1 = 1, l.Vreme2 = 5;
    l.Lokal1 = 7, l.Lokal2 = 9;
    l.CO1 = 11, l.CO2 = 12;
    l.Transfer1 = 0, l.Transfer2 = 0;
    l.Broj1 = 14, l.Broj2 = 27;
    l.BrojDolazni1 = 14, l.BrojDolazni2 = 27;
    l.Trajanje1 = 28, l.Trajanje2 = 35;
    l.Impuls1 = 0, l.Impuls2 = 0;
    l.OznakaPoziva1 = QStringLiteral("37");
    l.OznakaPoziva2 = QStringLiteral("37");
    return l;
}

// Each of the 22 column fields takes one byte, so every column is 0..255 and may be 0 or reversed.
// Bytes 22 and 23 become the call-mark columns as decimal text, e.g. byte 37 gives "37".
void setColumns(RecordLayout &l, const uint8_t *c)
{
    int *const fields[] = {&l.Datum1,       &l.Datum2,       &l.Vreme1,    &l.Vreme2,    &l.CO1,       &l.CO2,
                           &l.Lokal1,       &l.Lokal2,       &l.Transfer1, &l.Transfer2, &l.Broj1,     &l.Broj2,
                           &l.BrojDolazni1, &l.BrojDolazni2, &l.Impuls1,   &l.Impuls2,   &l.Trajanje1, &l.Trajanje2,
                           &l.Ring1,        &l.Ring2,        &l.AccCode1,  &l.AccCode2};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = c[i];
    l.OznakaPoziva1 = QString::number(c[22]);
    l.OznakaPoziva2 = QString::number(c[23]);
}

// cutColumns reads within the line and within the columns asked for.
QString cut(const QString &line, int first, int last)
{
    // Empty ranges are those starting before column 1, ending before they start, or starting past
    // the line. Otherwise the cut is the range clipped at the line end. For example, a
    // 10-character line cut at 8..12 expects min(5, 3) = 3 characters, taken from index 7.
    const QString r = cutColumns(line, first, last);
    if (first < 1 || last < first || first > line.size()) {
        if (!r.isEmpty())
            fail("cutColumns read outside the line",
                 QStringLiteral("%1..%2 of %3").arg(first).arg(last).arg(line.size()));
        return r;
    }
    const qsizetype expected = std::min<qsizetype>(last - first + 1, line.size() - first + 1);
    if (r.size() != expected || QStringView(line).mid(first - 1, r.size()) != r)
        fail("cutColumns cut the wrong text", QStringLiteral("%1..%2 of >%3<").arg(first).arg(last).arg(line));
    return r;
}

// The year range is checked only when DateFromPBX reports success. A refused text may leave any
// value in date.
void checkDate(bool ok, const QDate &date, const QString &text)
{
    if (ok && (!date.isValid() || date.year() < 1900 || date.year() > 2100))
        fail("DateFromPBX accepted an impossible date", text);
}

void readRecord(World &w, const QString &record)
{
    // A reference, so FindDateInLine and VrstaPoziva see the same layout that the entry point set
    // for this input.
    RecordLayout &L = w.layout.layout();
    const QString datum = cut(record, L.Datum1, L.Datum2);
    const QString vreme = cut(record, L.Vreme1, L.Vreme2);
    const QString lokal = cut(record, L.Lokal1, L.Lokal2).trimmed();
    const QString co = cut(record, L.CO1, L.CO2).trimmed();
    const QString transfer = cut(record, L.Transfer1, L.Transfer2);
    const QString broj = cut(record, L.Broj1, L.Broj2).trimmed();
    const QString brojDolazni = cut(record, L.BrojDolazni1, L.BrojDolazni2).trimmed();
    const QString impuls = cut(record, L.Impuls1, L.Impuls2);
    const QString trajanje = cut(record, L.Trajanje1, L.Trajanje2);
    const QString ring = cut(record, L.Ring1, L.Ring2);
    const QString accCode = cut(record, L.AccCode1, L.AccCode2).trimmed();
    // Only the PHILIPS layout has a call mark. A non-numeric column text would give 0 from toInt,
    // and cut then returns an empty field.
    const QString oznaka =
        L.isPhilips() ? cut(record, L.OznakaPoziva1.toInt(), L.OznakaPoziva2.toInt()).trimmed() : QString();

    // The date, as the pipeline finds it.
    QDate date;
    // The branches follow the pipeline's order. Panasonic reads its date column. Otherwise a clock
    // time in Vreme means the current date applies. Failing both, a line that contains DatePattern
    // lets FindDateInLine replace CurrentDateText.
    if (L.isPanasonic()) {
        checkDate(DateFromPBX(datum, date, L), date, datum);
    } else if (IsClockTime(vreme)) {
        if (!L.CurrentDateText.isEmpty())
            checkDate(DateFromPBX(L.CurrentDateText, date, L), date, L.CurrentDateText);
    } else if (!L.DatePattern.isEmpty() && wildcardMatch(record, u'*' + L.DatePattern + u'*')) {
        // Only a changed CurrentDateText is checked. An unchanged one may be the fixed date set by
        // the entry point, which need not match the pattern.
        const QString before = L.CurrentDateText;
        w.pipeline->FindDateInLine(record);
        if (L.CurrentDateText != before &&
            (L.CurrentDateText.size() != L.DatePattern.size() || !wildcardMatch(L.CurrentDateText, L.DatePattern)))
            fail("FindDateInLine took a piece that is not a date", record);
    }
    if (date.isValid())
        (void)formatPictureDate(date, L.DateFormat);

    // The range check rests on Outgoing and Message being the lowest and highest CallType values.
    const CallType kind = w.pipeline->VrstaPoziva(broj, trajanje, oznaka, brojDolazni);
    if (int(kind) < int(CallType::Outgoing) || int(kind) > int(CallType::Message))
        fail("VrstaPoziva returned no kind");
    if (L.isPanasonic() && kind == CallType::Outgoing &&
        (!trajanje.contains(L.TimeSep1) || !trajanje.contains(L.TimeSep2)))
        fail("VrstaPoziva took a record without a duration for a call", record);

    // Compiled once. It accepts 00:00 to 23:59 only.
    static const QRegularExpression clock(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    const QString time = TimeFromPBX(vreme);
    if (!clock.match(time).hasMatch())
        fail("TimeFromPBX result is not hh:mm of a 24-hour day", QStringLiteral(">%1< -> >%2<").arg(vreme, time));
    (void)TextToSingle(impuls);
    (void)lenientDuration(QStringView(trajanje), L.TimeSep1, L.TimeSep2);
    (void)leadingValue(QStringView(ring));
    (void)isDigitsOnly(lokal + co + transfer + accCode);

    // The readers above are called for what they do on arbitrary fields; their results are not
    // checked.
    if (w.diagnosis)
        (void)w.pipeline->Diagnosis(record);
}

} // namespace

// Control bits: bit 0 picks the model, bits 1-3 the picture, bits 4-5 the separator, bit 6 custom
// columns, and bit 7 no current date.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    World &w = world();
    const uint8_t control = data[0];
    ++data;
    --size;

    RecordLayout &L = w.layout.layout();
    // The whole layout is replaced on each input, so columns, pattern and current date never carry
    // over from the previous input.
    L = (control & 1) ? philipsLayout() : panasonicLayout();
    static const char *const separators[] = {"/", ".", "-", " "};
    // Bits 4-5 index the four separators, e.g. control 0x20 gives index 2, "-".
    L.DateSeparator = QString::fromLatin1(separators[(control >> 4) & 3]);
    L.DateFormat = dateFormatList(L.DateSeparator).at((control >> 1) & 7);
    // Bit 6 needs 24 column bytes; a shorter input is dropped before anything is read.
    if (control & 64) {
        if (size < 24)
            return 0;
        setColumns(L, data);
        data += 24;
        size -= 24;
    }
    // For example, a picture "MM/dd/yy" becomes the pattern "##/##/##", one digit slot per date
    // letter.
    if (L.isPhilips()) {
        // As Parametri sets them up for a layout without a date column.
        QString pattern = L.DateFormat;
        for (const QChar c : {QChar(u'M'), QChar(u'd'), QChar(u'y')})
            pattern.replace(c, u'#');
        L.DatePattern = pattern;
        // Reset again because setColumns may have given the date column a nonzero start.
        L.Datum1 = 0;
        L.CurrentDateText = (control & 128) ? QString() : formatPictureDate(QDate(2024, 3, 15), L.DateFormat);
    }

    // Latin-1 maps each byte to one character, so every byte value reaches the readers.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    int records = 0;
    // Text without CR LF is one record, and a trailing CR LF yields a last empty record, which is
    // read too.
    for (const QString &record : text.split(QStringLiteral("\r\n"))) {
        // At most 64 records are read, bounding the time one input can take.
        if (++records > 64)
            break;
        readRecord(w, record);
    }
    w.home.trimLogs();
    return 0;
}
