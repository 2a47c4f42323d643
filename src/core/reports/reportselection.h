#pragma once

#include <QString>

#include <optional>

namespace velmora::reports {

// Where a report's rows come from.  The table name is always one of these
// fixed names, never text from outside.
enum class ReportSource {
    Log,              // outgoing calls marked stampa = 1
    Incoming,         // incoming calls marked Stampa = 1
    InternalCall,     // internal calls marked Stampa = 1
    PorukeSaCentrale, // messages of the exchange marked Stampa = 1
    TableStampa,      // computed rows staged for printing, all of them
};

// Order of the printed rows.
enum class ReportOrder {
    Id,       // as stored
    Date,     // Datum, oldest first
    Number,   // Broj, as text
    Price,    // Cena, dearest first
    Duration, // Trajanje, longest first
};

// What a template asks for: a template may name its source, order and
// grouping column in a comment tag of its own,
//     {{! report source=Log order=price group=lokal }}
// and whatever it leaves out comes from the caller.
struct ReportSelection
{
    std::optional<ReportSource> source;
    std::optional<ReportOrder> order;
    QString groupBy; // a column of the source; empty: no groups
};

QString tableName(ReportSource source);
std::optional<ReportSource> sourceFromName(const QString &name);
std::optional<ReportOrder> orderFromName(const QString &name);

// Reads the "{{! report ... }}" tag of a template text.  No tag gives an
// empty selection; a tag with an unknown key or value gives the error text.
ReportSelection parseSelection(const QString &templateText, QString *error);

} // namespace velmora::reports
