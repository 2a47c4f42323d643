#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {
class KEAppIni;
}

namespace velmora::reports {

// Named groups of extensions kept in the settings file: the names under the
// keys 1 to 50 of "Grupa Naziv" (without gaps), each group's extensions
// under the keys 1, 2, ... of the section named after it.  An extension may
// belong to several groups.
class ExtensionGroups final
{
public:
    static constexpr int MaxGroups = 50;
    static constexpr int MaxExtensions = 350;

    struct Group
    {
        int key = 0;
        QString name;
    };

    explicit ExtensionGroups(const KEAppIni &store);

    // The named keys 1 to 50 in key order.
    QList<Group> groups() const;
    // A group's extensions: keys 1, 2, ... up to the first empty one.
    QStringList extensions(const QString &group) const;

    // Why a name cannot be a group: empty, already a group, a name with "["
    // or "]" (it could not be a section), or the name of a section the
    // program keeps its own settings in (removing the group would delete
    // them).  Empty when it can.
    QString nameProblem(const QString &name) const;
    // Stores the name under the first free key; 0 when all 50 are used or
    // the name cannot be a group.
    int addGroup(const QString &name) const;
    // Deletes the group's section and its name, and closes the gap.
    void removeGroup(const QString &name) const;

    // The first key 1 to 350 of the group without a value; 0 when full.
    int firstFreeKey(const QString &group) const;
    void setExtension(const QString &group, int key, const QString &extension) const;
    // The group's section written anew as the keys 1, 2, ...
    void rewriteExtensions(const QString &group, const QStringList &extensions) const;
    // The first group (in key order) whose keys 1 to 350 hold the extension;
    // empty when none does.
    QString GroupOfExtension(const QString &extension) const;

    // The names, or every group's extensions, rewritten without gaps.
    void CompactGroupNames() const;
    void CompactGroupExtensions() const;

private:
    QStringList allExtensionKeys(const QString &group) const;

    const KEAppIni &m_store;
};

} // namespace velmora::reports
