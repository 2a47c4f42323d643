// Filling a template: the values land escaped, groups carry their own
// totals, and a missing, unreadable or broken template gives an error text.
#include "core/reports/reportrender.h"
#include "core/reports/reporttemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

// The second row's number holds markup so that escaping can be checked, and the one group, "101",
// holds the first row with its own totals.
ReportContent sampleContent()
{
    ReportContent c;
    c.title = QStringLiteral("Lokal: 101    Od 01.03.2024  Do 31.03.2024");
    c.note = QStringLiteral("Izdvojeni pozivi koji počinju sa: 063");
    c.organisation = QStringLiteral("Hotel Velmora");
    c.rows = {{{"broj", "063111222"}, {"cena", "1,234.50"}}, {{"broj", "<I>0641"}, {"cena", "0.50"}}};
    c.totals = {{"cena", "1,235.00"}};
    c.groups = {{QStringLiteral("101"), {c.rows.first()}, {{"cena", "1,234.50"}}}};
    return c;
}

TEST(ReportTemplateTest, FillsTitleRowsTotalNoteAndGroups)
{
    // {{nr}} counts rows from 1, {{count}} is the number of rows in the current scope and
    // {{total}} shows the price total. Inside a group, {{totals.cena}} reads the group's own
    // total, and {{first.broj}} reads the first row.
    const ReportTemplate t = ReportTemplate::fromText(
        QStringLiteral("<h1>{{title}}</h1>{{#rows}}<tr><td>{{nr}}</td><td>{{broj}}</td><td>{{cena}}</td></tr>{{/rows}}"
                       "<p>Ukupno {{count}}: {{total}}</p>{{#hasNote}}<p>{{note}}</p>{{/hasNote}}"
                       "{{#groups}}[{{group}} {{count}} {{totals.cena}}]{{/groups}}{{first.broj}}"));
    ASSERT_TRUE(t.isValid()) << t.error().toStdString();
    const RenderResult r = t.render(sampleContent());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.html.contains(QStringLiteral("<h1>Lokal: 101    Od 01.03.2024  Do 31.03.2024</h1>")));
    EXPECT_TRUE(r.html.contains(QStringLiteral("<tr><td>1</td><td>063111222</td><td>1,234.50</td></tr>")));
    // Text from the exchange is text, never markup.
    EXPECT_TRUE(r.html.contains(QStringLiteral("<td>2</td><td>&lt;I&gt;0641</td>")));
    EXPECT_TRUE(r.html.contains(QStringLiteral("<p>Ukupno 2: 1,235.00</p>")));
    EXPECT_TRUE(r.html.contains(QStringLiteral("<p>Izdvojeni pozivi koji počinju sa: 063</p>")));
    // The group shows its key, its one row and its own 1,234.50, not the grand total.
    EXPECT_TRUE(r.html.contains(QStringLiteral("[101 1 1,234.50]")));
    EXPECT_TRUE(r.html.endsWith(QStringLiteral("063111222")));
}

// The selection is read from a "{{! report ...}}" comment that may stand anywhere in the text. Key
// values are read regardless of case and the group column is lowered. An unknown source, an
// unknown order or an unknown key makes the template invalid.
TEST(ReportTemplateTest, ReadsTheSelectionTag)
{
    const struct
    {
        const char *text;
        std::optional<ReportSource> source;
        std::optional<ReportOrder> order;
        const char *group;
        bool valid;
    } cases[] = {
        {"<p/>", std::nullopt, std::nullopt, "", true},
        {"{{! report source=Incoming order=duration group=Lokal }}", ReportSource::Incoming, ReportOrder::Duration,
         "lokal", true},
        {"{{!report source=tablestampa}}", ReportSource::TableStampa, std::nullopt, "", true},
        {"{{! reports are kept here }}", std::nullopt, std::nullopt, "", true}, // a plain comment
        {"x {{! report order=price }}", std::nullopt, ReportOrder::Price, "", true},
        {"{{! report source=Vlasnik }}", std::nullopt, std::nullopt, "", false},
        {"{{! report order=random }}", std::nullopt, std::nullopt, "", false},
        {"{{! report sort=date }}", std::nullopt, std::nullopt, "", false},
    };
    for (const auto &c : cases) {
        const ReportTemplate t = ReportTemplate::fromText(QString::fromUtf8(c.text), QStringLiteral("t.rpt"));
        EXPECT_EQ(t.isValid(), c.valid) << c.text;
        if (!c.valid) {
            // The error names the template, here "t.rpt", and an invalid template never renders.
            EXPECT_TRUE(t.error().contains(QStringLiteral("t.rpt"))) << t.error().toStdString();
            EXPECT_FALSE(t.render(sampleContent()).ok());
            continue;
        }
        EXPECT_EQ(t.selection().source, c.source) << c.text;
        EXPECT_EQ(t.selection().order, c.order) << c.text;
        EXPECT_EQ(t.selection().groupBy, QLatin1String(c.group)) << c.text;
    }
}

TEST(ReportTemplateTest, MissingUnreadableAndBrokenTemplatesGiveAnErrorText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("log.rpt"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The {{#rows}} section is never closed, so the text cannot be parsed.
        f.write("<h1>{{title}}</h1>{{#rows}}<td>{{broj}}</td>");
    }
    // A folder with a template's name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.rpt")));

    const struct
    {
        QString path;
        const char *says;
    } cases[] = {
        {dir.filePath(QStringLiteral("nema.rpt")), "ne postoji"},
        {dir.filePath(QStringLiteral("folder.rpt")), "ne može da se pročita"},
        {broken, "Greška u šablonu"},
    };
    for (const auto &c : cases) {
        const ReportTemplate t = ReportTemplate::fromFile(c.path);
        EXPECT_FALSE(t.isValid()) << c.path.toStdString();
        EXPECT_TRUE(t.error().contains(QString::fromUtf8(c.says))) << t.error().toStdString();
        // Every error text carries the template's full path.
        EXPECT_TRUE(t.error().contains(c.path)) << t.error().toStdString();
        const RenderResult r = t.render(sampleContent());
        EXPECT_FALSE(r.ok());
        // A failed render gives no partial HTML.
        EXPECT_TRUE(r.html.isEmpty());
    }
}

} // namespace
