#pragma once

#include "core/foundation/money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

namespace db {
class Connection;
}

// Pricing modes of an outside line, as the line editor lists them.
enum class LinePricing { FixedNetwork = 0, Package = 1 };

// One row of Direktne as the line editor shows it.
struct OutsideLine
{
    QString linija;
    QString broj;
    Money cenaImp;
    Money start;
    int tarifiranje = 0;
    std::optional<int> tarifniPaket;
    QString packageName; // the package's Origin, package lines only
    int secondsIgnore = 0;
    bool booked = true; // calls on the line are booked (settings "2" + line)

    bool isPackageLine() const { return tarifiranje != int(LinePricing::FixedNetwork); }
};

// What the editor's fields hold when "Upisi" is pressed: texts as typed,
// read by the rules of the editor (a price that is no number is 1, a start
// that is no number or of a package line is 0, seconds that are no number
// keep the stored value).
struct OutsideLineInput
{
    QString linija;
    QString broj;
    QString price;
    QString start;
    QString secondsIgnore;
    int tarifiranje = 0;
    bool packageShown = false; // the package list is visible
    QString packageName;
    bool applyToAll = false; // "Primeni na sve Linije"
};

// What a save did: whether the line was found, and the amounts as the fields
// show them afterwards.
struct OutsideLineSaved
{
    bool found = false;
    // A price, start or seconds text that is neither empty nor a number:
    // nothing was stored (no value is stored as a default because it could
    // not be read).
    bool unreadable = false;
    QString price;
    QString start;
};

// The outside lines of Direktne: cleaning and registering lines on opening,
// saving one line (and, on request, one impulse price and start for all),
// and deleting a line together with its calls.  A change asks the pipeline
// to reload its line tables ("Run"/"DirektneUNiz" := "0").  Throws
// db::DbError.
class OutsideLines final
{
public:
    explicit OutsideLines(db::Connection &conn) : m_conn(conn) {}

    // Removes rows without a line code or an impulse price.
    int dropIncomplete();
    // Package names of PozivGateway in order; empty when the table is missing.
    QStringList packageNames();
    // Adds a row for every trimmed line code of Log that Direktne lacks,
    // priced with the default impulse price (settings "CenaImpulsa").
    int registerLinesFromCalls();
    // Every line, in the order of Linija.
    QList<OutsideLine> lines();
    // The codes of the registered lines, in order.
    QStringList lineCodes();

    OutsideLineSaved save(const OutsideLineInput &input);

    // Calls that deleting the line removes (Log and Incoming).
    qint64 callCount(const QString &linija);
    // Deletes the line and all its outgoing and incoming calls in one
    // transaction; returns the number of calls deleted.
    qint64 remove(const QString &linija);

private:
    db::Connection &m_conn;
};

// An amount as the editor shows it: the fewest decimals that keep its value,
// with the run's decimal separator ("1", "1,25").
QString lineAmountText(Money amount);
// A field's amount: "." and the run's decimal separator are decimal points.
std::optional<Money> parseLineAmount(const QString &text);

} // namespace velmora
