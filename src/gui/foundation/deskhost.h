#pragma once

#include "core/foundation/statusline.h"

#include <QString>

class QWidget;

namespace velmora {

class FrmMain;
class OperatorSession;
struct RunContext;
class RecordLayoutState;
namespace db {
class Connection;
}

// What the main window may ask of the running program.  The window gets
// its host when it is made and keeps it for its life; the program's side
// (timers, input, shutdown, login) stays with the host, the window only
// shows what core decides.  The running program's host is
// `ApplicationDeskHost` (mainwindowbinding.h); tests bring a small one.
class DeskHost
{
public:
    virtual ~DeskHost() = default;

    // The record input as the status line describes it.
    virtual InputDescription describeInput() const = 0;
    // Ends the run: the window closed after a confirmed exit.
    virtual void shutDown() = 0;
    // A Yes/No question over `parent`; true = Yes.
    virtual bool ask(QWidget *parent, const QString &question) = 0;
    // The record-layout flag: true arms the layout dialog for the next record.
    virtual void setLayoutUnset(bool unset) = 0;
    // Nobody is logged in at `window`: the status refresh asks for a login
    // over it.
    virtual void requestLogin(FrmMain &window) = 0;
    // Each activation of the window, before its status refresh (reopens a
    // closed serial port).
    virtual void activated() = 0;
    // Makes sure the housekeeping timer runs (the window came back from the
    // notification area, or a first activation went into it).
    virtual void keepHousekeeping() = 0;
    // The connection the window's dialogs read (the layout dialog).
    virtual db::Connection *connection() = 0;
    // The run's record layout, which the layout dialog edits.
    virtual RecordLayoutState *layoutState() = 0;
    // The operator at the desk: rights and caption follow it.
    virtual OperatorSession *operatorSession() = 0;
    // Seconds since midnight at the end of start-up (service mode).
    virtual int serviceStart() const = 0;
    // What the run is: its instance kind, service mode, interface texts and
    // organisation, which the caption, the menus and the rights follow.
    virtual const RunContext &context() const = 0;

protected:
    DeskHost() = default;
    DeskHost(const DeskHost &) = default;
    DeskHost &operator=(const DeskHost &) = default;
};

} // namespace velmora
