#pragma once

#include <QString>

class QTextStream;

namespace velmora {

class Site;

// A demonstration application folder: settings for the recorded test feed
// and the PANASONIC layout of the synthetic records, a feed file, and a new
// call database holding the sample tariffs, encrypted with a random key
// kept in the settings.  The feed is a copy of `feedFile`, replayed once,
// or feedLines generated records of the last days; after those the test
// feed keeps generating new calls (`Run`/`TestBuferGenerator`).
// Prepares the folder of AppFolder; an already prepared folder (database
// present) is left as it is.  Returns the process exit code and writes
// what it did, or why it failed, to `out`.
int initDemoFolder(Site &site, const QString &tariffFile, const QString &feedFile, int feedLines, QTextStream &out);

// What was booked: calls per type and the total price of the outgoing
// calls, read from the call database of the settings.  Exit code 0 when
// the database could be read.
int printBookingSummary(QTextStream &out);

} // namespace velmora
