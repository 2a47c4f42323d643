#pragma once

// A site in a fresh temporary folder, for core and window tests alike.

#include "core/foundation/site.h"

#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

// The program "lives" in a temporary folder under the name `executable`
// (a name with "Client" makes a client instance); its settings file is
// that name without "Client", with ".ini", inside the folder; the run
// context starts from its defaults.  The folder goes with the site.
class TestSite final
{
public:
    explicit TestSite(const QString &executable = QStringLiteral("Velmora"))
        : m_site(m_dir.filePath(executable), m_dir.path())
    {
    }

    bool isValid() const { return m_dir.isValid(); }
    Site &site() { return m_site; }
    RunContext &run() { return m_site.editContext(); }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    Site m_site;
};

} // namespace velmora::test
