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
// hasNote, organisation, printed, rows, hasRows, first, count, total,
// hasTotal, totals.<column>, groups (each with group, rows, count, total,
// hasTotal, totals.<column>).
struct ReportContent
{
    QString title;
    QString note;         // Vlasnik.Napomena
    QString organisation; // Vlasnik.ime
    QString printed;      // "dd.MM.yyyy HH:mm" of the print
    QList<ReportRow> rows;
    QMap<QString, QString> totals;
    QList<ReportGroup> groups; // empty unless the template groups its rows
};

} // namespace velmora::reports
