#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::web {

// A filled report template as an A4 PDF, with the title and "page n of m"
// at the foot of each page.  Needs a QGuiApplication (offscreen will do).
QByteArray htmlToPdf(const QString &html, const QString &title);

} // namespace velmora::web
