// The manual page velmora(1) of the Debian package against the program's
// --help: every option the help names has its own entry in the page, and
// every option the page names is one the program reads.
#include "core/app/commandline.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

using velmora::CommandLine;

namespace {

const QString ManPage = QStringLiteral(VELMORA_SOURCE_DIR "/packaging/velmora.1");

struct ManLine
{
    QString request; // the line as written
    QString text;    // its words: no macro name, font change or quote; "\-" as "-"
};

// The page's lines without its comments.
QList<ManLine> manLines()
{
    QFile f(ManPage);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression macro(QStringLiteral("^\\.[A-Z]+\\s*"));
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    QList<ManLine> lines;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String(".\\\"")))
            continue;
        QString text = line;
        text.remove(macro).remove(font).remove(u'"');
        text.replace(QLatin1String("\\-"), QLatin1String("-"));
        lines.append({line, text.trimmed()});
    }
    return lines;
}

// Options in a text: "--name", and the switches "/s" and "/t".
QSet<QString> optionsIn(const QString &text)
{
    static const QRegularExpression option(QStringLiteral("(?<![\\w/:.-])(--[a-z][a-z-]*|/[st])(?![\\w/])"));
    QSet<QString> found;
    for (auto it = option.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

QSet<QString> helpOptions()
{
    return optionsIn(CommandLine::helpText(QStringLiteral("velmora")));
}

TEST(ManPage, GivesEveryHelpOptionItsOwnEntry)
{
    const QList<ManLine> lines = manLines();
    ASSERT_FALSE(lines.isEmpty()) << "cannot read " << ManPage.toStdString();
    // An entry is the tag line of a ".TP" or ".TQ" paragraph; it begins with
    // the option it describes.
    QSet<QString> entries;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).request == QLatin1String(".TP") || lines.at(i).request == QLatin1String(".TQ"))
            entries.unite(optionsIn(lines.at(i + 1).text.section(u' ', 0, 0)));
    }
    const QSet<QString> help = helpOptions();
    ASSERT_GE(help.size(), 20) << "the help text no longer reads as expected";
    for (const QString &option : help)
        EXPECT_TRUE(entries.contains(option)) << option.toStdString() << " of --help has no entry in velmora(1)";
}

TEST(ManPage, NamesOnlyOptionsTheProgramReads)
{
    const QList<ManLine> lines = manLines();
    ASSERT_FALSE(lines.isEmpty()) << "cannot read " << ManPage.toStdString();
    QStringList text;
    for (const ManLine &line : lines)
        text << line.text;
    const QSet<QString> named = optionsIn(text.join(u'\n'));
    ASSERT_FALSE(named.isEmpty());
    const QSet<QString> help = helpOptions();
    for (const QString &option : named) {
        EXPECT_TRUE(help.contains(option)) << option.toStdString() << " in velmora(1) is missing from --help";
        if (!option.startsWith(QLatin1String("--")))
            continue;
        const CommandLine cl = CommandLine::parse({option, QStringLiteral("value")});
        EXPECT_FALSE(cl.errors.join(u'\n').contains(QLatin1String("unknown option")))
            << option.toStdString() << " in velmora(1) is no option of the program";
    }
}

} // namespace
