/*
 * Pure rules behind the main window: the caption text, the exit question, tray clicks, stored
 * colours and checks for files in the application folder. Most functions take plain values and
 * return one. exitQuestion(ExitCommand), traySettings and statusBanner first read the settings
 * keys or the run context, and the overload hands its values to the pure exitQuestion.
 */
#include "core/foundation/mainwindowrules.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"

#include <QFileInfo>

namespace velmora {

namespace {
constexpr int SecondsPerDay = 24 * 3600;
}

// The sum is taken in 64 bits so two large ints cannot overflow, then wrapped to one day: start
// 85800 (23:50) plus 1200 seconds gives 87000 % 86400 = 600, shown as "0:10".
QString plannedEndTime(int serviceStart, int serviceSeconds)
{
    // Without the wrap a run ending after midnight would show "24:10".
    const qint64 sum = (qint64(serviceStart) + serviceSeconds) % SecondsPerDay;
    const qint64 hours = sum / 3600;
    const qint64 minutes = (sum % 3600) / 60;
    // Neither part is zero-padded: 82800 seconds gives "23:0".
    return QString::number(hours) + u':' + QString::number(minutes);
}

QString mainCaption(const CaptionInput &in)
{
    QString caption = in.operatorName;
    if (in.clientInstance)
        caption += QStringLiteral("-Client");
    // The client suffix comes first, so a client in service mode reads "Ana-Client (service mode)
    // ...".
    if (in.serviceMode) {
        caption += QStringLiteral(" (service mode)") + QStringLiteral(" Ugasiću se u ") +
                   plannedEndTime(in.serviceStart, in.serviceSeconds);
    }
    return caption;
}

bool captionNeedsUpdate(const QString &currentCaption, const QString &operatorName)
{
    // Every caption "begins" with an empty name: nobody logged in changes nothing.
    if (operatorName.isEmpty())
        return false;
    // A prefix test: "Ana-Client ..." already begins with "Ana" and needs no rewrite.
    return !currentCaption.startsWith(operatorName);
}

QString exitQuestion(const ExitQuestionInput &in)
{
    if (!in.confirmSetting)
        return QString();
    QString text = in.ownText;
    // For the menu exit with interface texts, message 172 replaces the operator's own text, while
    // the tray exit keeps the own text. Whichever of them is empty falls back to a built-in
    // question, in English when texts are available and otherwise the local sentence.
    if (in.command == ExitCommand::MenuExit && in.textsAvailable)
        text = in.message172;
    if (text.isEmpty()) {
        text = in.textsAvailable ? QStringLiteral("Do you really want to shut down the application")
                                 : QStringLiteral("Da li zaista želite ugasiti aplikaciju");
    }
    return text;
}

QString exitQuestion(ExitCommand command)
{
    ExitQuestionInput in;
    in.command = command;
    in.confirmSetting = keys::startup::ExitConfirm.on();
    in.ownText = keys::startup::ExitConfirmText.text();
    in.textsAvailable = runContext().TextsAvailable;
    // Message 172 is fetched only when the pure overload will use it, so the tray exit never reads
    // it.
    if (in.textsAvailable && command == ExitCommand::MenuExit)
        in.message172 = MessageText(172);
    return exitQuestion(in);
}

TraySettings traySettings()
{
    TraySettings s;
    s.icon = keys::startup::Icon.on();
    s.formHide = keys::startup::FormHide.on();
    return s;
}

TrayAction trayAction(TrayMessage message, bool windowMinimised)
{
    switch (message) {
    case TrayMessage::LeftButtonUp:
    case TrayMessage::LeftDoubleClick:
        return TrayAction::Restore;
    case TrayMessage::RightButtonUp:
        // A right click on a restored window does nothing.
        return windowMinimised ? TrayAction::PopupMenu : TrayAction::None;
    case TrayMessage::Other:
        break;
    }
    return TrayAction::None;
}

QString statusBanner()
{
    return runContext().TextsAvailable ? MessageText(144) : QStringLiteral("Rasmet doo Beograd");
}

bool parseStoredColour(const QString &text, RgbColour &colour)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > 0xFFFFFF)
        return false;
    // Red is the low byte: 14598816 is 0xDEC2A0, giving red 160, green 194, blue 222.
    colour.red = int(value & 0xFF);
    colour.green = int((value >> 8) & 0xFF);
    colour.blue = int((value >> 16) & 0xFF);
    return true;
}

void forgetRecordLayoutDate()
{
    keys::centrala::Datum1.write(QString());
}

QString pictureFileFor(int n)
{
    const QString path = AppFolder::file(QStringLiteral("PhoneGirl%1.gif").arg(n));
    // Empty when absent, so callers test the result instead of the file.
    return QFileInfo::exists(path) ? path : QString();
}

bool unknownNumbersFileExists()
{
    return QFileInfo::exists(AppFolder::file(QStringLiteral("Nepoznati.txt")));
}

bool ignoredRecordsFileExists()
{
    return QFileInfo::exists(AppFolder::file(QStringLiteral("Ignorisani.txt")));
}

} // namespace velmora
