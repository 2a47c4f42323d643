#pragma once

#include "core/foundation/editorrows.h"
#include "core/foundation/money.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

namespace db {
class Connection;
}

// One row of the price list (Tarifiranje) joined with its zone, as the
// price-list editor shows it.
struct PriceListEntry
{
    qint64 idRec = 0;
    QString pozivni;
    QString naziv; // as stored: a leading "@" marks peak/off-peak periods
    QString zone;  // OznakaTarife
    Money start;
    double secPoImp = 0;

    QString shownName() const { return naziv.startsWith(u'@') ? naziv.mid(1) : naziv; }
    bool periods() const { return naziv.startsWith(u'@'); }
};

// The editor's grid: running number, prefix, name, interval, "DA"/"NE",
// start, zone, record number (hidden).
QStringList priceListGridRow(int number, const PriceListEntry &entry);

// The price-list editor's fields as typed.
struct PriceListInput
{
    QString name;
    QString prefix;
    QString start;
    QString zone; // the chosen zone's code; empty when none is chosen
    bool periods = false;
    QStringList zoneCodes; // the zones that exist
    int prefixWidth = 0;
    int nameWidth = 0;
};

// The name to store: "@" in front when peak/off-peak periods apply.
QString storedName(const QString &name, bool periods);

// Where the prefix already stands in the grid rows (1-based running number),
// leaving out the row being edited; 0 when nowhere.
int duplicatePrefix(const std::vector<PriceListEntry> &rows, const QString &prefix, qint64 editedId);

// The one rule for a price-list line, typed by hand or read from a file:
// a name (stored form, at most nameWidth), a zone among zoneCodes, a prefix
// of digits (at most prefixWidth), and a start that is an amount of 0 or
// more (empty: 0).  The message of the first fault, nullopt when the line
// may be stored; `start` gets the amount.
std::optional<QString> priceListLineProblem(const QString &prefix, const QString &storedName, const QString &zone,
                                            const QString &startText, const QStringList &zoneCodes, int prefixWidth,
                                            int nameWidth, Money *start = nullptr);

// The save rules of a price-list row in their order, against the rows the
// grid shows; nullopt when it may be stored.
std::optional<Refusal> checkPriceListRow(const PriceListInput &input, const std::vector<PriceListEntry> &rows,
                                         qint64 editedId);

// What the price-list editor needs of the settings to keep the master list
// of prefixes in step.
struct MasterListOptions
{
    bool perOrigin = false; // setting Zona other than "0"
    QString areaCode;       // setting Pozivni
    QString exitPrefix;     // setting PozivMedjunarodni
};

// Reading and writing the price list.  Every call throws db::DbError;
// writes run in the caller's transaction.
class PriceListTable final
{
public:
    explicit PriceListTable(db::Connection &conn) : m_conn(conn) {}

    // The rows joined with their zones, by prefix.
    std::vector<PriceListEntry> rows();
    // Every row, also one whose zone does not exist (pricing and the grid
    // do not see it, but an import must replace it rather than add a
    // second row of its prefix).
    std::vector<PriceListEntry> allRows();
    // Adds a row (idRec 0) or changes the row idRec.
    void store(qint64 idRec, const QString &prefix, const QString &storedName, const QString &zone, Money start);
    // Deletes the row and takes its prefix off the master list.
    void remove(qint64 idRec, const QString &prefix, const MasterListOptions &options);
    int prefixWidth();
    int nameWidth();

private:
    db::Connection &m_conn;
};

// A price list read from a CSV file (prefix, name, zone, start price per
// line; ";" or "," between fields), compared with the stored list.
struct PriceListImport
{
    enum class Change { New, Changed, Unchanged };
    struct Row
    {
        int line = 0;
        QString prefix;
        QString name;
        QString zone;
        Money start;
        Change change = Change::New;
        qint64 idRec = 0; // the stored row a change replaces
    };
    struct Error
    {
        int line = 0;
        QString text;
    };

    std::vector<Row> rows;
    std::vector<Error> errors;

    int count(Change change) const;
    // Reads the file and compares it with the stored rows and zones.
    static PriceListImport read(const QString &fileText, const std::vector<PriceListEntry> &stored,
                                const QStringList &zoneCodes, int prefixWidth, int nameWidth);
    // Writes the new and changed rows (in the caller's transaction);
    // returns how many were written.
    int apply(PriceListTable &table) const;
};

QString changeText(PriceListImport::Change change);

} // namespace velmora
