#pragma once

#include "core/foundation/money.h"
#include "core/reports/lineselection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// The extra columns of the summaries: the calls whose dialled number begins,
// or does not begin, with a text.
struct SummaryExtra
{
    enum class Mode { None, StartsWith, NotStartsWith };
    Mode mode = Mode::None;
    QString text;

    // From the two options and their texts, trimmed; an empty text of the
    // chosen option means no extra columns.
    static SummaryExtra from(bool startsWith, const QString &startsText, bool notStartsWith,
                             const QString &notStartsText);
    bool isSet() const { return mode != Mode::None; }
    // "Broj=00..." / "Broj<>00...", empty without the condition.
    QString countHeader() const;
    // "Iznos" with the condition, else empty.
    QString amountHeader() const;
};

// What a summary counts: the chosen lines, the extensions of a group (no
// group, or a group without extensions: every extension) and the extra
// columns.
struct SummaryFilter
{
    LineSelection lines;
    bool group = false;
    QStringList extensions;
    SummaryExtra extra;
};

// One row of a summary: a month (1-12) or a year, its calls and amount, and
// those of the extra condition.
struct SummaryRow
{
    int period = 0;
    qint64 count = 0;
    Money amount;
    qint64 extraCount = 0;
    Money extraAmount;
};

// "Januar" .. "Decembar"; "" for any other number.
QString MonthText(int month);

// The years that have calls, newest first, each found by one seek on the
// date index.  Throws db::DbError.
QList<int> summaryYears(db::Connection &conn);

// Per month of a year (months without calls have no row) and per year over
// all data, in ascending order.  One pass over the calls gives both the
// totals and the extra columns.  Throws db::DbError.
QList<SummaryRow> PopuniTabelu(db::Connection &conn, int year, const SummaryFilter &filter);
QList<SummaryRow> PopuniTabeluG(db::Connection &conn, const SummaryFilter &filter);

// What a summary prints besides its rows.
struct SummaryStaging
{
    bool monthly = true;
    int year = 0;
    bool extra = false;  // the extra columns are shown
    QString countHeader; // the extra columns' headers
    QString amountHeader;
    QString group;    // the chosen group, empty for none
    QString lineNote; // Vlasnik.Napomena
};

// The note of a line choice: "Sve tel. linije" for every line, else the
// choice as stored.
QString summaryLineNote(const QString &storedChoice);

// StageSummary: TableStampa gets one row per summary row (Tekst1 the month
// name or year, BrojInt1/BrojReal1 the calls and amount, BrojInt2/BrojReal2
// the extra columns when shown; Tekst2 the year of a monthly summary,
// Tekst3/Tekst4 the extra headers, Tekst5 the group) and Vlasnik its note,
// in one transaction.  Throws db::DbError (nothing is changed then).
void StageSummary(db::Connection &conn, const QList<SummaryRow> &rows, const SummaryStaging &staging);

} // namespace velmora::reports
