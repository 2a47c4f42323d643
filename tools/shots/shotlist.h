#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace velmora {

class Application;
class FrmMain;

// What a window needs to be built the way the program builds it: the
// running instance over the demo folder and its main window.
struct ShotContext
{
    Application &app;
    FrmMain &mainWindow;
    // A record of the demo feed, for windows that show one.
    QString sampleRecord;
};

// One picture: builds the window (not yet shown).  The picture is named
// after the window's objectName.  The main window belongs to the context;
// every other window is deleted after its picture.
struct Shot
{
    std::function<QWidget *(ShotContext &)> build;
};

// Every window of the program, in the order the pictures are taken.  A new
// window adds one line here.
std::vector<Shot> shotList();

} // namespace velmora
