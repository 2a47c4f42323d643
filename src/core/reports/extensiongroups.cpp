/*
 * Reads and edits extension groups kept in an INI store through KEAppIni. Group names sit under
 * numbered keys 1..MaxGroups of the GroupName section, and each group's extensions under numbered
 * keys of a section named after the group. groups() skips gaps, but extensions() stops at the
 * first empty key, so removal and compaction renumber entries to keep them contiguous. The methods
 * are const because they change the store, not this object.
 */
#include "core/reports/extensiongroups.h"

#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"

namespace velmora::reports {

namespace {

using keys::groupreports::groupExtension;
using keys::groupreports::GroupName;

FamilyMember nameKey(int key)
{
    return GroupName.member(QString::number(key));
}

// Sections the program keeps its own settings in: a group of that name
// would share them, and removing it would delete them.
bool isProgramSection(const QString &name)
{
    // Compared case-insensitively; nameProblem passes the trimmed name.
    static const char *const sections[] = {"Startup",   "Run",     "Centrala",      "Razmena",    "Wizard",
                                           "Exception", "PHILIPS", "IncomingCalls", "Grupa Naziv"};
    for (const char *s : sections) {
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

ExtensionGroups::ExtensionGroups(const KEAppIni &store) : m_store(store) {}

// Gaps are skipped: names at keys 1 and 3 give two groups, with keys 1 and 3, in key order.
QList<ExtensionGroups::Group> ExtensionGroups::groups() const
{
    QList<Group> list;
    for (int key = 1; key <= MaxGroups; ++key) {
        const QString name = nameKey(key).text(m_store);
        if (!name.isEmpty())
            list.append({key, name});
    }
    return list;
}

QStringList ExtensionGroups::extensions(const QString &group) const
{
    QStringList list;
    // Stops at the first empty key, so an extension stored after a gap is not listed until
    // CompactGroupExtensions closes the gap.
    for (int key = 1; key <= MaxExtensions; ++key) {
        const QString e = groupExtension(group, key).text(m_store);
        if (e.isEmpty())
            break;
        list << e;
    }
    return list;
}

// The checks run in order and only the first problem is returned; an empty string means the name
// is acceptable. Brackets would end an INI section header early.
QString ExtensionGroups::nameProblem(const QString &name) const
{
    if (name.trimmed().isEmpty())
        return MessageOr(763, QStringLiteral("Naziv grupe je prazan"));
    if (name.contains(u'[') || name.contains(u']'))
        return MessageOr(764, QStringLiteral("Naziv grupe ne sme sadržati [ ni ]"));
    if (isProgramSection(name.trimmed()))
        return MessageOr(765, QStringLiteral("Naziv je rezervisan za podešavanja programa"));
    for (const Group &g : groups()) {
        // Sections are found without regard to case.
        if (g.name.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return MessageOr(766, QStringLiteral("Grupa tog naziva već postoji"));
    }
    return QString();
}

// The trimmed name goes into the lowest empty key. Returns 0 when the name is rejected or all
// MaxGroups keys are taken.
int ExtensionGroups::addGroup(const QString &name) const
{
    if (!nameProblem(name).isEmpty())
        return 0;
    for (int key = 1; key <= MaxGroups; ++key) {
        if (nameKey(key).text(m_store).isEmpty()) {
            nameKey(key).write(m_store, name.trimmed());
            return key;
        }
    }
    return 0;
}

void ExtensionGroups::removeGroup(const QString &name) const
{
    // The group's own section is deleted first, so its extensions go with it.
    m_store.DeleteIniSection(name, m_store.AppIniFileName());
    for (int key = 1; key <= MaxGroups; ++key) {
        const FamilyMember k = nameKey(key);
        // Matched exactly, without trimming or case folding; only the first matching key is
        // removed.
        if (k.text(m_store) == name) {
            m_store.DeleteIniValue(k.section, k.key, m_store.AppIniFileName());
            break;
        }
    }
    CompactGroupNames();
}

int ExtensionGroups::firstFreeKey(const QString &group) const
{
    // Returns 0 when every extension key is filled.
    for (int key = 1; key <= MaxExtensions; ++key) {
        if (groupExtension(group, key).text(m_store).isEmpty())
            return key;
    }
    return 0;
}

void ExtensionGroups::setExtension(const QString &group, int key, const QString &extension) const
{
    // An out-of-range key is ignored without any report.
    if (key >= 1 && key <= MaxExtensions)
        groupExtension(group, key).write(m_store, extension);
}

void ExtensionGroups::rewriteExtensions(const QString &group, const QStringList &extensions) const
{
    // The whole section is rewritten: empty entries are skipped and entries past MaxExtensions
    // dropped, so ["10","","11"] lands at keys 1 and 2.
    m_store.DeleteIniSection(group, m_store.AppIniFileName());
    int key = 1;
    for (const QString &e : extensions) {
        if (e.isEmpty() || key > MaxExtensions)
            continue;
        groupExtension(group, key++).write(m_store, e);
    }
}

// Keeps empty entries so that index i is key i + 1.
QStringList ExtensionGroups::allExtensionKeys(const QString &group) const
{
    QStringList list;
    for (int key = 1; key <= MaxExtensions; ++key)
        list << groupExtension(group, key).text(m_store);
    return list;
}

QString ExtensionGroups::GroupOfExtension(const QString &extension) const
{
    // The first group in key order that lists the extension exactly wins; "" when none does.
    for (const Group &g : groups()) {
        if (allExtensionKeys(g.name).contains(extension))
            return g.name;
    }
    return QString();
}

void ExtensionGroups::CompactGroupNames() const
{
    const QList<Group> list = groups();
    // Without a gap the names stand at 1..n already.
    if (list.isEmpty() || list.constLast().key == list.size())
        return;
    // The section is cleared first so that no stale keys above the new count remain.
    m_store.DeleteIniSection(QString::fromLatin1(GroupName.section), m_store.AppIniFileName());
    for (int i = 0; i < list.size(); ++i)
        nameKey(i + 1).write(m_store, list[i].name);
}

void ExtensionGroups::CompactGroupExtensions() const
{
    for (const Group &g : groups()) {
        const QStringList all = allExtensionKeys(g.name);
        QStringList kept;
        for (const QString &e : all) {
            if (!e.isEmpty())
                kept << e;
        }
        // Rewritten only when the non-empty entries do not already lead the list: ["10","","11"]
        // gives kept ["10","11"], the front ["10",""] differs, and the section is rewritten.
        if (all.mid(0, kept.size()) != kept)
            rewriteExtensions(g.name, kept);
    }
}

} // namespace velmora::reports
