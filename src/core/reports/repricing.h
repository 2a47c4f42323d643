#pragma once

#include "core/foundation/money.h"
#include "core/records/callbooking.h"
#include "core/records/recordlayout.h"
#include "core/tariff/pricing.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

namespace db {
class Connection;
}

class TariffSource;

// What a booked outgoing call is priced with: the pipeline's pricing inputs
// (the "G1" intervals read afresh), its outside-line table and its pulse
// mode.  A call priced here costs what the pipeline would book for it now.
struct BookedCallPricing
{
    PricingInputs pricing;
    QHash<QString, BookedLine> lines; // BookedLines by line code
    PulseMode pulses = PulseMode::False;

    BookedCallPricing(const PricingInputs &inputs, const QList<BookedLine> &bookedLines, PulseMode pulseMode);
    const BookedLine *line(const QString &co) const;
};

// A booked call's price under the current tariff data, as the pipeline
// books it: pulses times the line's pulse price on a pulse-counting line,
// otherwise CenaRazgovora; the line's start fee is added in both cases.
// nullopt when the call cannot be priced (its line is not booked, or its
// duration text cannot be read: the pipeline would not have booked it).
struct NewCallPrice
{
    Money price;
    QString impulses; // Log.Impuls as the pipeline writes it
};
std::optional<NewCallPrice> priceBookedCall(TariffSource &source, const BookedCallPricing &how, const QString &co,
                                            const QString &number, const QString &duration, const QDateTime &datum,
                                            const QString &bookedImpulses);

// Which lines' calls are re-priced: the fixed-network lines (Tarifiranje 0)
// or the lines of one provider package (Tarifiranje 1, TarifniPaket).
struct RepricingQuery
{
    QDate from;
    QDate to; // the whole last day counts
    bool packageMode = false;
    int package = 0;
};

// One call of the preview.
struct RepricedCall
{
    qint64 id = 0;
    QDateTime datum;
    QString broj;
    QString co;
    QString impuls;
    QString trajanje;
    Money oldPrice; // as booked
    Money newPrice; // four decimals, as it would be written
    QString newImpulses;
    // The prices differ when both are rounded to two decimals.
    bool changed = false;
};

// The preview of a re-pricing, computed a step at a time so that a window
// stays responsive and can stop it.  start() reads the unpaid, non-cabin
// calls of the period on the lines of the chosen model; step() prices the
// next calls.  Every changed call is kept; unchanged ones only while the
// list is shorter than the row limit.
class RepricingPreview final
{
public:
    RepricingPreview(db::Connection &conn, BookedCallPricing how, int rowLimit = 2000);

    // Throws db::DbError.
    void start(const RepricingQuery &query);
    // Prices up to maxCalls more calls; true while calls are left.
    bool step(int maxCalls);
    bool finished() const { return m_next >= qsizetype(m_pending.size()); }

    qsizetype callCount() const { return qsizetype(m_pending.size()); }
    qsizetype scanned() const { return m_next; }
    int changedCount() const { return m_changed; }
    Money oldTotal() const { return m_oldTotal; }
    Money newTotal() const { return m_newTotal; }
    // Changed calls first, in date order, then the unchanged ones kept.
    std::vector<RepricedCall> rows() const;
    // The changes to write: the calls whose two-decimal prices differ.
    std::vector<RepricedCall> changes() const;
    // Worth writing: the totals differ by more than 0.01.
    bool worthWriting() const;

private:
    db::Connection &m_conn;
    BookedCallPricing m_how;
    int m_rowLimit;
    std::vector<RepricedCall> m_pending;
    qsizetype m_next = 0;
    std::vector<qsizetype> m_kept;
    int m_changed = 0;
    Money m_oldTotal;
    Money m_newTotal;
};

// Writes new prices into Log in one transaction: every call is priced again
// the same way (a tariff edit since the preview counts) and written only
// while it is still unpaid, not a cabin call, on a line of the chosen model
// and its new price differs from the stored one.  Any error rolls every write back and is thrown on
// (db::DbError).  progress(done, total) follows the writes.  Returns the
// number of calls written.
int writeRepricing(db::Connection &conn, const BookedCallPricing &how, const RepricingQuery &query,
                   const std::vector<RepricedCall> &changes,
                   const std::function<void(qsizetype, qsizetype)> &progress = {});

// The stored form of a call's date and time ("YYYY-MM-DD HH:MM:SS", or a
// bare day) read without the locale or time zone (a call's time is a wall
// clock time; reading it as local time costs a zone lookup per call).
// Invalid when the text is not in that form.
QDateTime storedCallTime(QStringView text);
// "HH:MM" of a time, the form the pricing reads.
QString hourMinuteText(const QTime &time);

// Names of the provider packages (PozivGateway.Origin) in order, empty
// without that table; and a package's number (OznakaGrupe) by its name.
// Throw db::DbError.
QStringList packageNames(db::Connection &conn);
std::optional<int> packageNumber(db::Connection &conn, const QString &name);

} // namespace velmora
