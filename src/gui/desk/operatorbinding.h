#pragma once

namespace velmora {

class Application;
class FrmMain;
class DeskActions;
struct WindowContext;

// Operators and login on the main window: the login dialogue that the
// status refresh opens while nobody is logged in (a run that has started
// only), the end of the program when the login fails, and the notice that
// asks for a new Supervisor password while the shipped one is in use.
void bindOperators(Application &app, FrmMain &window);

// Called by every status refresh without an operator: one login dialogue
// at a time, opened after the refresh returns (see bindOperators).
void requestOperatorLogin(Application &app, FrmMain &window);

// The menu commands "Operateri" (`mnuoperater`) and "Promena password-a"
// (`mnupassword`).
void registerOperatorCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
