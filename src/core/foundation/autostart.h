#pragma once

#include <QString>

namespace velmora {

// Start with the operating system.  On Windows this was a value of the
// registry "Run" key; here it is an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop, default ~/.config/autostart)
// whose Exec line holds the program path.  Read, write and delete keep the
// meaning of the registry value: read gives the stored path or empty,
// write stores a path, delete removes the entry.
class AutoStart final
{
public:
    // Folder of the autostart entries.
    static QString folder();
    // Full path of the entry for that value name (executable name).
    static QString entryPath(const QString &name);

    // The program path the entry starts, or empty when there is no entry,
    // it has no Exec line or it is switched off (Hidden=true,
    // X-GNOME-Autostart-enabled=false).
    static QString ReadRunValue(const QString &name);
    // Writes the entry starting `path`.  False when it could not be written.
    static bool WriteRunValue(const QString &name, const QString &path);
    // Removes the entry; true when it is gone afterwards.
    static bool DeleteRunValue(const QString &name);

    // The path that starts this executable from its folder:
    // AppFolder::executableFolder() + "/" + AppFolder::executableName().
    static QString thisProgram();
    // True exactly when the entry of this executable starts thisProgram().
    static bool isEnabled();
    // Writes (on) or deletes (off) the entry of this executable.
    static bool setEnabled(bool on);

    // Exec value for a program path, quoted and escaped for a desktop entry
    // (the text as it stands after "Exec=" in the file).
    static QString execLine(const QString &path);
    // The program (first argument) of an Exec value as written in the file;
    // empty when it cannot be read.
    static QString programFromExecLine(const QString &line);
};

} // namespace velmora
