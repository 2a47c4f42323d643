#pragma once

class QTextStream;

namespace velmora {

class Site;
struct ReportRequest;

// --report NAME ...: writes the report as its window would print it, as a
// PDF file, from the configured database.  Needs a QGuiApplication (the
// offscreen platform will do).  With --mail-to the file is mailed as well.
// Returns the exit code: 0 written (and mailed), 1 the report or its mail
// failed, 2 the request is wrong.
int runReportCommand(const Site &site, const ReportRequest &request, QTextStream &out, QTextStream &err);

} // namespace velmora
