#pragma once

#include <QString>

namespace velmora {

// Rules of the main window that need no window: its caption, the exit
// question, the notification-area settings.

struct CaptionInput
{
    QString operatorName;
    bool clientInstance = false;
    bool serviceMode = false;
    // Seconds since midnight at the end of start-up.
    int serviceStart = 0;
    int serviceSeconds = 1800;
};

// "h:m" without leading zeros, of ServiceStart + ServiceSeconds after
// midnight (a run that crosses midnight shows the next day's clock time).
QString plannedEndTime(int serviceStart, int serviceSeconds);
// "Ana", "Ana-Client", "Ana (service mode) Ugasiću se u 23:0".
QString mainCaption(const CaptionInput &in);
// The caption is rewritten only when it does not already begin with the
// operator's name (so an empty name never changes it).
bool captionNeedsUpdate(const QString &currentCaption, const QString &operatorName);

enum class ExitCommand { MenuExit, TrayMenuExit };

struct ExitQuestionInput
{
    ExitCommand command = ExitCommand::MenuExit;
    bool confirmSetting = false; // IzlazPotvrda = "1"
    QString ownText;             // IzlazPotvrdaTekst
    bool textsAvailable = false;
    QString message172; // interface message 172
};

// The Yes/No question both exit commands ask before the shutdown; empty
// when the confirmation setting is off (the program closes at once).
QString exitQuestion(const ExitQuestionInput &in);
// Same, read from the settings and the interface texts.
QString exitQuestion(ExitCommand command);

// Notification-area behaviour read from the settings.
struct TraySettings
{
    bool icon = false;    // startup/Icon = "1"
    bool formHide = true; // startup/FormHide = "1" (default "1")
};
TraySettings traySettings();

// Mouse messages carried by the notification-area callback.
enum class TrayMessage { LeftButtonUp = 514, LeftDoubleClick = 515, RightButtonUp = 517, Other = 0 };
enum class TrayAction { None, Restore, PopupMenu };
// Left clicks restore the window; a right click pops up the "Izvestaj"
// menu, only while the window is minimised.
TrayAction trayAction(TrayMessage message, bool windowMinimised);

// Status banner: interface message 144 with interface texts, else the
// vendor line.
QString statusBanner();

// A colour setting as the settings file stores it: a decimal number with
// blue in the high byte, red in the low byte (14598816 = light blue).
struct RgbColour
{
    int red = 0;
    int green = 0;
    int blue = 0;
};
// False when the text is not a number from 0 to 0xFFFFFF.
bool parseStoredColour(const QString &text, RgbColour &colour);

// Shift + right click on the picture: forget the record layout so that the
// next record opens the layout dialog (writes Centrala/datum1 empty).
void forgetRecordLayoutDate();

// "PhoneGirl<n>.gif" of the application folder for a number n from 0 to 14,
// or empty when that file does not exist.
QString pictureFileFor(int n);

// Files whose presence makes their report menus visible.
bool unknownNumbersFileExists();
bool ignoredRecordsFileExists();

} // namespace velmora
