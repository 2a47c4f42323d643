#pragma once

#include <QString>

namespace velmora {

namespace db {
class Connection;
}

// Loads a tariff set from a semicolon-separated text file (zones, price
// list rows and package rows, see data/tariffs/sample-tariffs.csv) into
// Tarif, Tarifiranje and PozivGateway, in one transaction.  Returns the
// number of rows inserted, or -1 after reporting the first error (nothing
// is kept then).
int loadSampleTariffs(db::Connection &conn, const QString &path);

} // namespace velmora
