#pragma once

#include <QString>
#include <QVariant>

namespace velmora::web {

// Fills a page template compiled into the program (":/web/<name>") with
// the values: maps become Mustache objects, lists lists, bools truths and
// everything else text, which {{name}} escapes.  Throws std::runtime_error
// for a template that is missing or broken (a fault of the build).
QString renderPage(const QString &name, const QVariantMap &values);

} // namespace velmora::web
