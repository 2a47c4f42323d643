#pragma once

#include <QString>
#include <QStringList>

namespace velmora::reports {

// What the outgoing call report (FrmIzvestaj) is narrowed by, as the window
// hands it over.  The four pattern fields hold "%" for "any"; any other text,
// the empty text included, is a LIKE pattern (a line chosen by a number that
// no outside line has gives "", which matches only calls without a line).
struct OutgoingReportFilter
{
    QString dateFrom;                        // "dd.MM.yyyy", first day of the range
    QString dateTo;                          // "dd.MM.yyyy", last day, included whole
    QString extension = QStringLiteral("%"); // compared with the trimmed Log.Lokal
    QString line = QStringLiteral("%");      // Direktne.Linija as booked in Log.CO
    QString room = QStringLiteral("%");
    QString account = QStringLiteral("%"); // the account code, not its holder's name
    QString dialled;                       // TxtBiraniBroj: prefixes, comma-separated
    QString except;                        // TxtOsimBroja: whole numbers, comma-separated
    bool inWorkingHours = true;            // Check1 "U Radno Vreme"
    bool outsideWorkingHours = true;       // Check2 "Van Radnog vremena"
    bool orderByDuration = false;          // longest calls first instead of newest

    bool operator==(const OutgoingReportFilter &) const = default;
};

// The parts of a comma list that add a term: split at commas without
// trimming, empty parts dropped ("063," is one part; " 064" keeps its blank).
inline QStringList listTerms(const QString &list)
{
    return list.split(u',', Qt::SkipEmptyParts);
}

} // namespace velmora::reports
