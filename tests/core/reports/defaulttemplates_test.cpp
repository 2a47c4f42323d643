// The shipped templates: every name the report windows open, in its folder,
// copied only where missing, and each one fills over a real database.
#include "reportdb.h"

#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportrender.h"

#include <QDir>
#include <QSet>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::CallRow;
using velmora::test::ReportDbTest;

namespace {

// The names the windows build, by folder.
const QStringList DatabaseFolderNames = {
    "log.rpt",           "logBiraniBroj.rpt",
    "logCena.rpt",       "logTrajanje.rpt",
    "log1.rpt",          "logAccount.rpt",
    "logBackup.rpt",     "logBiraniBrojBackup.rpt",
    "logCenaBackup.rpt", "logTrajanjeBackup.rpt",
    "log1Backup.rpt",    "logAccountBackup.rpt",
    "racun.rpt",         "racun1.rpt",
    "nenaplaceno.rpt",   "smena.rpt",
    "smenaBackup.rpt",   "nenaplacenoBackup.rpt",
};
// The first test maps every shipped name not in DatabaseFolderNames to the application folder, so
// together the two lists must name every template.
const QStringList ApplicationFolderNames = {
    "LogDolazni.rpt",
    "LogPropusteni.rpt",
    "DolazniDistinct.rpt",
    "ReportZbirniMesecni.rpt",
    "ReportZbirniGodisnji.rpt",
    "LogGrupa.rpt",
    "LogGrupaDetail.rpt",
    "LogGrupaLinija.rpt",
    "LogGrupaLinijaDetail.rpt",
    "ReportLineBusy.rpt",
    "ReportLokalBusy.rpt",
    "LogInterni.rpt",
    "LogInterniHotel.rpt",
    "MassagesPBX.rpt",
    "LogDolazniBackup.rpt",
    "LogPropusteniBackup.rpt",
    "LogInterniBackup.rpt",
    "LogInterniHotelBackup.rpt",
    "MassagesPBXBackup.rpt",
    "LogGrupaBackup.rpt",
    "LogGrupaDetailBackup.rpt",
    "LogGrupaLinijaBackup.rpt",
    "LogGrupaLinijaDetailBackup.rpt",
};

class DefaultTemplatesTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // Only paths at this point: the first test leaves creating the folders to
        // installDefaultTemplates, while the second test makes them itself.
        m_dbFolder = path(QStringLiteral("baza"));
        m_appFolder = path(QStringLiteral("program"));
    }

    QString m_dbFolder;
    QString m_appFolder;
};

TEST(DefaultTemplateNames, EveryNameIsShippedWithItsFolder)
{
    QSet<QString> shipped;
    for (const DefaultTemplate &t : defaultTemplates()) {
        shipped.insert(t.name);
        EXPECT_EQ(t.folder,
                  DatabaseFolderNames.contains(t.name) ? TemplateFolder::Database : TemplateFolder::Application)
            << t.name.toStdString();
    }
    // Set equality catches a shipped name missing from both lists and a listed name that is not
    // shipped.
    const QSet<QString> expected = QSet<QString>(DatabaseFolderNames.cbegin(), DatabaseFolderNames.cend()) +
                                   QSet<QString>(ApplicationFolderNames.cbegin(), ApplicationFolderNames.cend());
    EXPECT_EQ(shipped, expected);
    // Lookup by name ignores letter case; an unknown name has no folder and no text.
    EXPECT_EQ(templateFolder(QStringLiteral("LOG.RPT")), TemplateFolder::Database);
    EXPECT_EQ(templateFolder(QStringLiteral("logdolazni.rpt")), TemplateFolder::Application);
    EXPECT_FALSE(templateFolder(QStringLiteral("drugi.rpt")).has_value());
    EXPECT_TRUE(defaultTemplateText(QStringLiteral("drugi.rpt")).isEmpty());
}

TEST_F(DefaultTemplatesTest, MissingTemplatesAreCopiedAndEachFillsOverTheDatabase)
{
    addCall({"2024-03-01 08:00:00", "101", "063111222", "00:00:45", 505000, true, "1", "12", "77"});
    // 12345000 shows in the detailed report as 1,234.50, and together with the 505000 of the first
    // call it totals 1,285.00.
    addCall({"2024-03-02 09:00:00", "102", "0113334444", "00:10:00", 12345000, true, "2", "14", ""});
    addOtherCalls();
    addStampaRow(QStringLiteral("Januar"), 12, 1234567);
    // Every rendered template must show this note.
    setNote(QStringLiteral("Napomena za štampu"));

    // Nothing is in either folder yet, so every template is copied and none fails.
    const TemplateInstall install = installDefaultTemplates(m_dbFolder, m_appFolder);
    EXPECT_TRUE(install.failed.isEmpty()) << install.failed.join(u'\n').toStdString();
    EXPECT_EQ(install.copied.size(), DatabaseFolderNames.size() + ApplicationFolderNames.size());

    ReportData data(dbPath(), test::ReportKey);
    // The angle brackets check that the title is HTML-escaped in the output.
    const QString title = QStringLiteral("Naslov <izveštaja> 01.03.2024");
    // An ASSERT inside the lambda returns only from the lambda, so one failing template is
    // reported and the loop goes on to the next name.
    const auto check = [&](const QString &folder, const QString &name) {
        const QString file = QDir(folder).filePath(name);
        ASSERT_EQ(readFile(file), defaultTemplateText(name)) << file.toStdString();
        const RenderResult r = renderReport(file, title, data);
        ASSERT_TRUE(r.ok()) << name.toStdString() << ": " << r.error.toStdString();
        EXPECT_TRUE(r.html.contains(title.toHtmlEscaped())) << name.toStdString();
        EXPECT_TRUE(r.html.contains(QStringLiteral("Napomena za štampu"))) << name.toStdString();
        // A leftover {{ means a placeholder was not filled.
        EXPECT_FALSE(r.html.contains(QStringLiteral("{{"))) << name.toStdString();
    };
    for (const QString &name : DatabaseFolderNames)
        check(m_dbFolder, name);
    for (const QString &name : ApplicationFolderNames)
        check(m_appFolder, name);

    // The detailed outgoing report lists the calls with their prices and the total.
    const RenderResult detail = renderReport(QDir(m_dbFolder).filePath(QStringLiteral("log.rpt")), title, data);
    EXPECT_TRUE(detail.html.contains(QStringLiteral("063111222")));
    EXPECT_TRUE(detail.html.contains(QStringLiteral("1,234.50")));
    EXPECT_TRUE(detail.html.contains(QStringLiteral("1,285.00")));
}

TEST_F(DefaultTemplatesTest, ExistingTemplatesAreNeverOverwritten)
{
    ASSERT_TRUE(QDir().mkpath(m_dbFolder));
    ASSERT_TRUE(QDir().mkpath(m_appFolder));
    const QByteArray edited = "<h1>{{title}}</h1> edited by the installer";
    writeFile(QDir(m_dbFolder).filePath(QStringLiteral("log.rpt")), edited);
    // The same template under an upper-case name.
    writeFile(QDir(m_dbFolder).filePath(QStringLiteral("LOG1.RPT")), edited);
    writeFile(QDir(m_appFolder).filePath(QStringLiteral("MassagesPBX.rpt")), edited);

    const TemplateInstall first = installDefaultTemplates(m_dbFolder, m_appFolder);
    EXPECT_TRUE(first.failed.isEmpty());
    // LOG1.RPT counts as log1.rpt, so all three existing templates are skipped.
    EXPECT_EQ(first.copied.size(), DatabaseFolderNames.size() + ApplicationFolderNames.size() - 3);
    EXPECT_EQ(readFile(QDir(m_dbFolder).filePath(QStringLiteral("log.rpt"))), edited);
    EXPECT_EQ(readFile(QDir(m_appFolder).filePath(QStringLiteral("MassagesPBX.rpt"))), edited);
    // The installer's file in other letter case is the template: no twin beside it.
    EXPECT_FALSE(QDir(m_dbFolder).entryList().contains(QStringLiteral("log1.rpt")));
    // templatePath returns the existing file in its own letter case, and the plainly joined path
    // when there is no such file.
    EXPECT_EQ(templatePath(m_dbFolder, QStringLiteral("log1.rpt")), QDir(m_dbFolder).filePath("LOG1.RPT"));
    EXPECT_EQ(templatePath(m_dbFolder, QStringLiteral("nema.rpt")), QDir(m_dbFolder).filePath("nema.rpt"));

    const TemplateInstall second = installDefaultTemplates(m_dbFolder, m_appFolder);
    // A second run finds every template in place and copies nothing.
    EXPECT_TRUE(second.copied.isEmpty());
    EXPECT_TRUE(second.failed.isEmpty());
}

} // namespace
