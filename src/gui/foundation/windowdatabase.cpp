/*
 * Opens a window's own database connection. On failure it reports the engine's error text under
 * "<window> Form_Load" and tells the caller only whether the connection opened.
 */
#include "gui/foundation/windowdatabase.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"

namespace velmora {

bool openWindowDatabase(db::Connection &conn, const QString &window, const QString &path, const QString &key)
{
    if (conn.open(path, key) == db::OpenError::None)
        return true;
    ReportFault(window + QStringLiteral(" Form_Load"), conn.lastErrorText(),
                QStringLiteral("Ne mogu da otvorim bazu podataka: ") + path);
    return false;
}

} // namespace velmora
