/*
 * Builds the two ListReportWindow configurations, one for internal calls and one for messages from
 * the exchange. Each fills a Config with the table definition, grid headers, a cell function,
 * column width weights, filter lists and template names, then hands it to a new window. In every
 * cell function, grid column 0 is the row number, column 1 is the formatted date, and any later
 * column c shows stored column c - 1. The message order turns Vreme into minutes from its first
 * two characters and the text from its fourth character on, so "14:35" sorts as 14 * 60 + 35 =
 * 875.
 */
#include "gui/reports/listreports.h"

#include "core/db/dialect.h"
#include "core/foundation/dates.h"
#include "core/foundation/logs.h"
#include "core/foundation/site.h"
#include "gui/reports/listreportwindow.h"

namespace velmora {

using namespace reports;

namespace {

// A stored date-time as the grids show it.
QString shownDate(const QVariant &stored, const QString &format)
{
    // When the stored text does not parse as a date-time, it is shown unchanged instead of blank.
    const QDateTime dt = fromIsoText(stored.toString());
    return dt.isValid() ? dt.toString(format) : stored.toString();
}

QVariant alignment(Qt::Alignment a)
{
    // Vertical centring is always added to the requested horizontal alignment, and the result is
    // returned as an int for the text-alignment role.
    return QVariant::fromValue(int(a | Qt::AlignVCenter));
}

} // namespace

ListReportWindow *makeFrmInterni(const Site &site, const QString &databasePath, const QString &key, QWidget *parent)
{
    ListReportWindow::Config c;
    c.objectName = QStringLiteral("FrmInterni");
    c.caption = QStringLiteral("Internal Calls");
    c.countCaption = QStringLiteral("Ukupno poziva:");
    // Six stored columns are fetched in this order, and the "Datum DESC" order clause lists the
    // newest calls first.
    c.def = ListReportDef{QStringLiteral("InternalCall"),
                          {QStringLiteral("Datum"), QStringLiteral("Lokal"), QStringLiteral("Soba"),
                           QStringLiteral("Destination"), QStringLiteral("DestSoba"), QStringLiteral("Trajanje")},
                          QStringLiteral("Datum"),
                          QStringLiteral("Datum DESC")};
    // There is one more header than stored columns because the leading empty header belongs to the
    // row-number column; message 44 serves both room columns.
    c.headers = {QString(),
                 MessageOr(35, QStringLiteral("Datum")),
                 MessageOr(43, QStringLiteral("Lokal")),
                 MessageOr(44, QStringLiteral("Soba")),
                 MessageOr(301, QStringLiteral("Birani Lokal")),
                 MessageOr(44, QStringLiteral("Soba")),
                 MessageOr(34, QStringLiteral("Trajanje"))};
    // For example, grid column 4 (Birani Lokal) reads row.at(3), which is Destination, and grid
    // column 6 reads Trajanje.
    c.cell = [](const QVariantList &row, int number, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole)
            return alignment(column == 1 ? Qt::AlignLeft : Qt::AlignHCenter);
        if (role != Qt::DisplayRole)
            return QVariant();
        if (column == 0)
            return number;
        if (column == 1)
            return shownDate(row.at(0), QStringLiteral("dd.MM.yyyy HH:mm"));
        return row.at(column - 1).toString();
    };
    // There are seven weights, one per grid column; outside hotel mode both room columns get 0 and
    // are hidden, while the hotel weights give each of them 120.
    c.weights = {65, 220, 240, 0, 240, 0, 140};
    c.hotelWeights = {65, 220, 120, 120, 120, 120, 140};
    // The fields are, in order: object name, label, column, hotel-only, title prefix and title
    // suffix. The two room filters are hotel-only, and choosing extension 101 adds "Lokal: 101 "
    // to the title.
    c.filters = {{"Combo2", QStringLiteral("&Lokal"), QStringLiteral("Lokal"), false, QStringLiteral("Lokal: "),
                  QStringLiteral(" ")},
                 {"CmbSoba", QStringLiteral("&Soba"), QStringLiteral("Soba"), true, QStringLiteral("Soba: "),
                  QStringLiteral(" ")},
                 {"CmbDestination", QStringLiteral("&Birani Lokal"), QStringLiteral("Destination"), false,
                  QStringLiteral(" Birani Lokal: "), QString()},
                 {"CmbDestSoba", QStringLiteral("Birana S&oba"), QStringLiteral("DestSoba"), true,
                  QStringLiteral(" Birana Soba: "), QString()}};
    c.templateName = QStringLiteral("LogInterni");
    c.hotelTemplateName = QStringLiteral("LogInterniHotel");
    return new ListReportWindow(site, std::move(c), databasePath, key, parent);
}

ListReportWindow *makeFrmMassages(const Site &site, const QString &databasePath, const QString &key, QWidget *parent)
{
    ListReportWindow::Config c;
    c.objectName = QStringLiteral("FrmMassages");
    c.caption = QStringLiteral("Massage From PBX");
    c.countCaption = QStringLiteral("Ukupno poruka:");
    // Newest day first, and within a day the latest time first.
    c.def = ListReportDef{
        QStringLiteral("PorukeSaCentrale"),
        {QStringLiteral("Datum"), QStringLiteral("Vreme"), QStringLiteral("Lokal"), QStringLiteral("Poruka")},
        QStringLiteral("Datum"),
        QStringLiteral("Datum DESC, %1 * 60 + %2 DESC")
            .arg(db::Dialect::val(db::Dialect::left(QStringLiteral("Vreme"), 2)),
                 db::Dialect::val(QStringLiteral("substr(Vreme, 4)")))};
    c.headers = {QString(), MessageOr(35, QStringLiteral("Datum")), MessageOr(41, QStringLiteral("Vreme")),
                 MessageOr(43, QStringLiteral("Lokal")), MessageOr(302, QStringLiteral("Poruka"))};
    c.cell = [](const QVariantList &row, int number, int column, int role) -> QVariant {
        // Only the date column (1) and the message text column (4) are left-aligned.
        if (role == Qt::TextAlignmentRole)
            return alignment(column == 1 || column == 4 ? Qt::AlignLeft : Qt::AlignHCenter);
        if (role != Qt::DisplayRole)
            return QVariant();
        if (column == 0)
            return number;
        if (column == 1)
            return shownDate(row.at(0), QStringLiteral("dd.MM.yyyy"));
        return row.at(column - 1).toString();
    };
    // There are five weights, and most of the width goes to the message text.
    c.weights = {65, 140, 120, 120, 500};
    c.filters = {{"Combo2", QStringLiteral("&Lokal"), QStringLiteral("Lokal"), false, QStringLiteral("Lokal: "),
                  QStringLiteral(" ")}};
    // With no hotel template and no hotel weights, hotel mode prints MassagesPBX and keeps these
    // widths.
    c.templateName = QStringLiteral("MassagesPBX");
    return new ListReportWindow(site, std::move(c), databasePath, key, parent);
}

} // namespace velmora
