#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace velmora::reports {

// One printed line: column name in lower case -> the text to print (money
// "#,##0.00", dates "dd.MM.yyyy HH:mm", null as the empty text).
using ReportRow = QMap<QString, QString>;

// Rows that share the value of the grouping column, with their own count
// and totals.
struct ReportGroup
{
    QString key;
    QList<ReportRow> rows;
    // Column name in lower case -> formatted sum (money, counts, durations).
    QMap<QString, QString> totals;
};

// Everything a template can show.  Template names: title, hasTitle, note,
// hasNote, organisation, printed, issued, periodFrom, periodTo, hasPeriod,
// vatPercent, vat, netTotal, hasVat, rows, hasRows, first, count, total,
// hasTotal, totals.<column>, groups (each with group, rows, count, total,
// hasTotal, totals.<column>).
struct ReportContent
{
    QString title;
    QString note;         // Vlasnik.Napomena
    QString organisation; // Vlasnik.ime
    QString printed;      // "dd.MM.yyyy HH:mm" of the print
    QString issued;       // "dd.MM.yyyy" of the print: a bill's date of issue
    // The days of the first and the last row, "dd.MM.yyyy"; empty without rows.
    QString periodFrom;
    QString periodTo;
    // The VAT the price total contains at "Run"/"PDVProcenat" percent
    // (total × p / (100 + p)), and the total without it; empty when the
    // rows have no price or the percentage is not above 0.
    QString vatPercent;
    QString vat;
    QString netTotal;
    QList<ReportRow> rows;
    QMap<QString, QString> totals;
    QList<ReportGroup> groups; // empty unless the template groups its rows
};

} // namespace velmora::reports
