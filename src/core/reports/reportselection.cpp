/*
 * Maps the fixed source and order names to their enums and reads a template's report tag into a
 * ReportSelection. Both lookups scan small constant tables and match names case-insensitively.
 * tableName uses the same table the other way round, so table names never come from template text.
 */
#include "core/reports/reportselection.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace velmora::reports {

namespace {

constexpr std::array<std::pair<ReportSource, const char *>, 5> Sources{{
    {ReportSource::Log, "Log"},
    {ReportSource::Incoming, "Incoming"},
    {ReportSource::InternalCall, "InternalCall"},
    {ReportSource::PorukeSaCentrale, "PorukeSaCentrale"},
    {ReportSource::TableStampa, "TableStampa"},
}};

constexpr std::array<std::pair<ReportOrder, const char *>, 5> Orders{{
    {ReportOrder::Id, "id"},
    {ReportOrder::Date, "date"},
    {ReportOrder::Number, "number"},
    {ReportOrder::Price, "price"},
    {ReportOrder::Duration, "duration"},
}};

} // namespace

QString tableName(ReportSource source)
{
    for (const auto &[value, name] : Sources) {
        if (value == source)
            return QString::fromLatin1(name);
    }
    // Empty only for a value missing from Sources.
    return QString();
}

std::optional<ReportSource> sourceFromName(const QString &name)
{
    for (const auto &[value, text] : Sources) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<ReportOrder> orderFromName(const QString &name)
{
    for (const auto &[value, text] : Orders) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

ReportSelection parseSelection(const QString &templateText, QString *error)
{
    // Only the first tag counts. The text after "report" runs to the first closing brace and is
    // split on whitespace into key=value words.
    static const QRegularExpression tag(QStringLiteral(R"(\{\{!\s*report\s([^}]*)\}\})"));
    ReportSelection selection;
    const QRegularExpressionMatch match = tag.match(templateText);
    if (!match.hasMatch())
        return selection;
    const QStringList words = match.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        // A word without "=" or with an empty value is unknown: for "order" alone, indexOf gives
        // -1, the value is empty and the whole tag fails. A key given twice keeps its last value.
        const qsizetype eq = word.indexOf(u'=');
        const QString key = word.left(eq).toLower();
        const QString value = eq < 0 ? QString() : word.mid(eq + 1);
        bool known = !value.isEmpty();
        if (known && key == QLatin1String("source")) {
            selection.source = sourceFromName(value);
            known = selection.source.has_value();
        } else if (known && key == QLatin1String("order")) {
            selection.order = orderFromName(value);
            known = selection.order.has_value();
        } else if (known && key == QLatin1String("group")) {
            // Lower-cased to match the lower-case column names that ReportData::load reads.
            selection.groupBy = value.toLower();
        } else {
            known = false;
        }
        if (!known) {
            if (error)
                *error = QStringLiteral("nepoznato podešavanje \"%1\" u oznaci report").arg(word);
            // Any bad word discards the whole selection, including settings already read; with a
            // null error pointer the failure is silent.
            return ReportSelection();
        }
    }
    return selection;
}

} // namespace velmora::reports
