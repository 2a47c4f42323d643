#pragma once

#include "web/websessions.h"

#include <QString>

namespace velmora::web {

// The pages of the web view, and the downloads that export data.
enum class WebPage { Live, Outgoing, Incoming, Internal, Summary, Hotel, Alarms, Export };

// The main menu's item that stands for a page: the page is open to an
// operator exactly when the menu would enable that item (the rights table),
// and the hotel pages only in hotel mode.
QString pageMenuItem(WebPage page);
bool pageAllowed(WebPage page, const WebOperator &op, bool hotel, bool readingInstance);

} // namespace velmora::web
