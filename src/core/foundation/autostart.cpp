/*
 * Switches the program's start at login on and off through a desktop entry, named after the
 * executable, in the XDG autostart folder. Writing builds the Exec value in three layers: percent
 * signs doubled, then double quotes with backslash escapes when the path needs them, then the
 * general string escapes. Reading undoes the layers in reverse order: unescapeString(), then the
 * quoted-argument parse in programFromExecLine(), then %% back to %. isEnabled() holds only when
 * the entry exists, is not switched off and names exactly this executable's path.
 */
#include "autostart.h"

#include "appfolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace velmora {

namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");

// Characters that force an Exec argument into double quotes.
bool needsQuotes(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty path is quoted so that it still stands as an argument.
    if (arg.isEmpty())
        return true;
    for (QChar c : arg)
        if (reserved.contains(c) || c == u'\r')
            return true;
    return false;
}

// The general escapes of a string value (\s \n \t \r \\), applied to the
// whole value before the Exec quoting is read.
QString escapeString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    // Only a leading space needs \s; spaces elsewhere stay as they are.
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QString unescapeString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case u's': out += u' '; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u'\\': out += u'\\'; break;
        // Unknown escapes keep both characters, so the Exec quoting's \" and \$ reach
        // programFromExecLine() untouched; a lone trailing backslash is kept as well.
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

struct Entry
{
    bool found = false;
    QString exec;
    bool switchedOff = false;
};

Entry readEntry(const QString &path)
{
    Entry e;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return e;
    // Found means only that the file opened, even if it holds no group or Exec.
    e.found = true;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    bool inGroup = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // Each section header resets the state, so keys count only inside [Desktop Entry]; a
            // later Exec replaces an earlier one.
            inGroup = line == kGroup;
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            e.exec = value;
        else if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            e.switchedOff = true;
        else if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            e.switchedOff = true;
    }
    return e;
}

} // namespace

QString AutoStart::folder()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is ignored.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = !config.isEmpty() && QDir::isAbsolutePath(config)
                             ? config
                             : QDir::homePath() + QStringLiteral("/.config");
    // cleanPath folds a trailing or doubled slash in XDG_CONFIG_HOME.
    return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString AutoStart::entryPath(const QString &name)
{
    return folder() + u'/' + name + QStringLiteral(".desktop");
}

QString AutoStart::execLine(const QString &path)
{
    QString arg = path;
    arg.replace(u'%', QStringLiteral("%%"));
    if (needsQuotes(arg)) {
        QString quoted;
        for (QChar c : arg) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        // Example: a\b needs quotes and becomes "a\\b"; escapeString() then doubles each backslash
        // to "a\\\\b", and reading turns it back into a\b.
        arg = u'"' + quoted + u'"';
    }
    return escapeString(arg);
}

QString AutoStart::programFromExecLine(const QString &line)
{
    const QString text = unescapeString(line);
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    QString arg;
    if (i < text.size() && text.at(i) == u'"') {
        bool closed = false;
        for (++i; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'"') {
                closed = true;
                break;
            }
            if (c == u'\\' && i + 1 < text.size()) {
                const QChar next = text.at(i + 1);
                if (next == u'"' || next == u'`' || next == u'$' || next == u'\\') {
                    arg += next;
                    ++i;
                    continue;
                }
            }
            arg += c;
        }
        // An unclosed quote yields an empty program, which never equals thisProgram().
        if (!closed)
            return QString();
    } else {
        // Without quotes the program ends at the first blank, and any arguments after it are
        // ignored.
        while (i < text.size() && text.at(i) != u' ' && text.at(i) != u'\t')
            arg += text.at(i++);
    }
    // This runs after the quote parse, reversing the doubling that execLine() applied first.
    arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arg;
}

QString AutoStart::ReadRunValue(const QString &name)
{
    const Entry e = readEntry(entryPath(name));
    if (!e.found || e.switchedOff)
        return QString();
    return programFromExecLine(e.exec);
}

bool AutoStart::WriteRunValue(const QString &name, const QString &path)
{
    // An empty name is refused before the folder is made.
    if (name.isEmpty() || !QDir().mkpath(folder()))
        return false;
    const QString text = kGroup + u'\n'
                         + QStringLiteral("Type=Application\n")
                         + QStringLiteral("Name=") + escapeString(name) + u'\n'
                         + QStringLiteral("Exec=") + execLine(path) + u'\n'
                         + QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    // QSaveFile writes beside the target and commit() renames the result into place, so an old
    // entry stays whole until then.
    QSaveFile f(entryPath(name));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A failed flush must not let commit() install a cut-short entry.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool AutoStart::DeleteRunValue(const QString &name)
{
    const QString path = entryPath(name);
    // The result of the removal itself is not used: success means the file is absent afterwards,
    // which also holds when there was none.
    QFile::remove(path);
    return !QFile::exists(path);
}

QString AutoStart::thisProgram()
{
    return AppFolder::executableFolder() + u'/' + AppFolder::executableName();
}

bool AutoStart::isEnabled()
{
    // An entry that points to another path counts as off.
    return ReadRunValue(AppFolder::executableName()) == thisProgram();
}

bool AutoStart::setEnabled(bool on)
{
    const QString name = AppFolder::executableName();
    return on ? WriteRunValue(name, thisProgram()) : DeleteRunValue(name);
}

} // namespace velmora
