#pragma once

#include "gui/reports/reportengine.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace velmora {

class Application;
class OperatorSession;

namespace db {
class Connection;
}

// What a close needs beside the window it asks over: the connection it
// writes through, the operator at the desk, where the report reads from and
// where it goes.
struct ShiftCloseContext
{
    db::Connection &conn;
    OperatorSession &session;
    QString databasePath;
    QString key;
    QString templateFolder;    // where smena.rpt lives (the database's folder)
    QString applicationFolder; // the program's folder, with the templates kept beside it
    // The cabins' "Tekuca smena" amounts go to 0 (the cabin rows own them).
    std::function<void()> resetCabinShiftAmounts;
    reports::ReportDestination destination = reports::ReportDestination::Preview;
    QString pdfFile; // with ReportDestination::Pdf
};

// How a close ended.
struct ShiftCloseOutcome
{
    bool closed = false; // false: answered No, or the close failed
    int number = 0;      // the shift's number when closed
    QString reportError; // the report engine's error text, empty when shown
    QPointer<QWidget> preview;
};

// "Zaključi Smenu": asks whether to close shift n, closes it in one
// transaction, resets the cabins' shift amounts, prints the shift report
// and, unless Supervisor is at the desk, empties the operator session so
// the next status refresh asks for a login: at once when the report went to
// the printer or a file, once its preview is closed when it is shown.  "No"
// changes nothing.
ShiftCloseOutcome closeShift(ShiftCloseContext &context, QWidget *parent);

// The same for the running program: its main connection, operator session
// and database folder.
ShiftCloseOutcome closeShiftInteractive(Application &app, QWidget *parent,
                                        std::function<void()> resetCabinShiftAmounts = {});

} // namespace velmora
