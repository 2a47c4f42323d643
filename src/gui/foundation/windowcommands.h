#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace velmora {

class Application;
class FrmMain;
class NetworkSession;

// The commands of the main menu: an item's name and what it does, most
// often opening its window.  Each window registers its own command (see
// registerWindowCommands()); the main window carries the menu and enables
// an item only while a command stands behind it and the rights allow it.
class WindowCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowCommands)

public:
    using Command = std::function<void()>;

    explicit WindowCommands(QObject *parent = nullptr) : QObject(parent) {}

    // An empty command removes the item's command.
    void add(const QString &itemName, Command command);
    bool contains(const QString &itemName) const { return m_commands.contains(itemName); }
    // Runs the item's command; false when it has none.
    bool run(const QString &itemName) const;

signals:
    void changed();

private:
    QHash<QString, Command> m_commands;
};

// What a window needs to open: the run it belongs to and the main window
// it opens over.
struct WindowContext
{
    Application &app;
    FrmMain &mainWindow;
    // The network record input, for the windows that change its connection.
    NetworkSession *network = nullptr;
};

// Shows a window and brings it to the front.
void bringForward(QWidget *window);

// A command that keeps one window of its kind: the first run makes it with
// `make`, a later run brings the open one forward (one that was closed and
// deleted itself is made again).
WindowCommands::Command singleWindow(std::function<QWidget *()> make);

// Every window's command, registered into the main window's commands.  A
// new window adds its registration here and nowhere else.
void registerWindowCommands(WindowCommands &commands, const WindowContext &context);

} // namespace velmora
