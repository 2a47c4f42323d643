#pragma once

#include <QString>

class QWidget;

namespace velmora {

class ListReportWindow;
class Site;

// "Internal Calls": internal calls by calling and called extension (and
// their rooms in hotel mode), printed with LogInterni / LogInterniHotel.
ListReportWindow *makeFrmInterni(const Site &site, const QString &databasePath, const QString &key,
                                 QWidget *parent = nullptr);
// "Massage From PBX": the exchange's messages by extension, printed with
// MassagesPBX.
ListReportWindow *makeFrmMassages(const Site &site, const QString &databasePath, const QString &key,
                                  QWidget *parent = nullptr);

} // namespace velmora
