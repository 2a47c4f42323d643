#pragma once

#include <QString>

namespace velmora {

namespace db {
class Connection;
}

// Opens a window's own connection to the call database.  When the file or
// server cannot be opened, the error log gets "<window> Form_Load" with the
// engine's text and, when error boxes are on, the person is told "Ne mogu
// da otvorim bazu podataka: <path>"; the window then opens empty.  True
// when the connection is open.
bool openWindowDatabase(db::Connection &conn, const QString &window, const QString &path, const QString &key);

} // namespace velmora
