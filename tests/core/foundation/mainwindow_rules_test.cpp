// Main-window rules that need no window: caption, planned end time, exit
// question, tray clicks, menu rights and the status line's tick cycle.
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/menurights.h"
#include "core/foundation/statusline.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace velmora;

// One row of the planned-end table: start time in seconds since midnight, run length in seconds,
// and the expected text.
struct EndTimeCase
{
    int start;
    int seconds;
    const char *expected;
};

class PlannedEndTime : public ::testing::TestWithParam<EndTimeCase>
{
};

TEST_P(PlannedEndTime, PrintsHoursAndMinutesWithoutPadding)
{
    const EndTimeCase c = GetParam();
    EXPECT_EQ(plannedEndTime(c.start, c.seconds), QString::fromLatin1(c.expected));
}

// Hours and minutes are printed without zero padding and seconds are dropped. 22:30 plus 1800 s is
// 23:00, printed 23:0. 8:05:59 plus 600 s is 8:15:59, printed 8:15. 59 s gives 0:0. 23:50 plus
// 1200 s is 24:10, printed 0:10.
INSTANTIATE_TEST_SUITE_P(Cases, PlannedEndTime,
                         ::testing::Values(EndTimeCase{22 * 3600 + 30 * 60, 1800, "23:0"},
                                           EndTimeCase{8 * 3600 + 5 * 60 + 59, 600, "8:15"}, EndTimeCase{0, 59, "0:0"},
                                           // A run crossing midnight shows the next day's time.
                                           EndTimeCase{23 * 3600 + 50 * 60, 1200, "0:10"}));

// The caption is the operator name, with -Client appended for a client instance. In service mode
// it adds the service-mode note and the planned end from serviceStart and serviceSeconds, here
// 23:0 for 22:30 plus 1800 s.
TEST(MainCaption, OperatorClientAndServiceMode)
{
    CaptionInput in;
    in.operatorName = QStringLiteral("Ana");
    EXPECT_EQ(mainCaption(in), QStringLiteral("Ana"));
    in.clientInstance = true;
    EXPECT_EQ(mainCaption(in), QStringLiteral("Ana-Client"));
    in.clientInstance = false;
    in.serviceMode = true;
    in.serviceStart = 22 * 3600 + 30 * 60;
    in.serviceSeconds = 1800;
    EXPECT_EQ(mainCaption(in), QStringLiteral("Ana (service mode) Ugasiću se u 23:0"));
}

// An update is needed only when an operator name is set and the current caption does not start
// with it. An empty operator never forces a rewrite, whatever the caption.
TEST(MainCaption, RewrittenOnlyWhenNotStartingWithOperator)
{
    EXPECT_TRUE(captionNeedsUpdate(QString(), QStringLiteral("Ana")));
    EXPECT_TRUE(captionNeedsUpdate(QStringLiteral("Marko"), QStringLiteral("Ana")));
    EXPECT_FALSE(captionNeedsUpdate(QStringLiteral("Ana-Client"), QStringLiteral("Ana")));
    EXPECT_FALSE(captionNeedsUpdate(QStringLiteral("Velmora"), QString()));
    EXPECT_FALSE(captionNeedsUpdate(QString(), QStringLiteral("")));
}

// Without confirmSetting nothing is asked. With it, ownText replaces the built-in question. When
// interface texts are on, the main Exit uses message 172, or an English question if that message
// is empty, while the tray Exit keeps ownText.
TEST(ExitQuestion, TextByCommandAndSettings)
{
    ExitQuestionInput in;
    in.confirmSetting = true;
    EXPECT_EQ(exitQuestion(in), QStringLiteral("Da li zaista želite ugasiti aplikaciju"));

    in.ownText = QStringLiteral("Kraj rada?");
    EXPECT_EQ(exitQuestion(in), QStringLiteral("Kraj rada?"));

    // Without the confirmation setting nothing is asked, even with interface texts.
    in.confirmSetting = false;
    in.textsAvailable = true;
    in.message172 = QStringLiteral("Shut down?");
    EXPECT_TRUE(exitQuestion(in).isEmpty());
    in.message172.clear();
    in.textsAvailable = false;

    // Interface texts: the main Exit uses message 172, the tray Exit keeps the own text.
    in.confirmSetting = true;
    in.textsAvailable = true;
    in.message172 = QStringLiteral("Shut down?");
    EXPECT_EQ(exitQuestion(in), QStringLiteral("Shut down?"));
    in.command = ExitCommand::TrayMenuExit;
    EXPECT_EQ(exitQuestion(in), QStringLiteral("Kraj rada?"));

    in.command = ExitCommand::MenuExit;
    in.message172.clear();
    EXPECT_EQ(exitQuestion(in), QStringLiteral("Do you really want to shut down the application"));
}

// Left button up and left double-click restore either way. Right button up opens the popup only
// when the second argument is true, and any other message does nothing.
TEST(TrayAction, LeftClicksRestoreRightClickPopsUpOnlyWhenMinimised)
{
    EXPECT_EQ(trayAction(TrayMessage::LeftButtonUp, true), TrayAction::Restore);
    EXPECT_EQ(trayAction(TrayMessage::LeftDoubleClick, false), TrayAction::Restore);
    EXPECT_EQ(trayAction(TrayMessage::RightButtonUp, true), TrayAction::PopupMenu);
    EXPECT_EQ(trayAction(TrayMessage::RightButtonUp, false), TrayAction::None);
    EXPECT_EQ(trayAction(TrayMessage::Other, true), TrayAction::None);
}

// The stored number holds red in the low byte, green in the middle and blue in the high byte:
// 14598816 is 0xDEC2A0, so red is 0xA0, green 0xC2 and blue 0xDE. Non-numbers, negatives and
// 16777216, the first value past three bytes, are refused.
TEST(StoredColour, BlueInTheHighByte)
{
    RgbColour c;
    ASSERT_TRUE(parseStoredColour(QStringLiteral("14598816"), c));
    EXPECT_EQ(c.red, 0xA0);
    EXPECT_EQ(c.green, 0xC2);
    EXPECT_EQ(c.blue, 0xDE);
    EXPECT_FALSE(parseStoredColour(QStringLiteral("plava"), c));
    EXPECT_FALSE(parseStoredColour(QStringLiteral("-1"), c));
    EXPECT_FALSE(parseStoredColour(QStringLiteral("16777216"), c));
}

// Level 1 loses both groups of items. Level 2 on the reading instance gets all of them. Level 5
// with the second argument false gets the first group but not the second. mnupassword stays open
// for an ordinary operator but is closed at level 2 for Supervisor.
TEST(MenuRights, LevelsAndReadingInstance)
{
    const auto low = menuRights(1, true, QStringLiteral("Ana"));
    const auto full = menuRights(2, true, QStringLiteral("Ana"));
    const auto client = menuRights(5, false, QStringLiteral("Ana"));
    for (const QString &name : {QStringLiteral("MnuRetroAktivno"), QStringLiteral("mnuSetup"),
                                QStringLiteral("MnuRanijiPodaci"), QStringLiteral("mnugovornice")}) {
        EXPECT_FALSE(low.value(name, true)) << name.toStdString();
        EXPECT_TRUE(full.value(name)) << name.toStdString();
        EXPECT_TRUE(client.value(name)) << name.toStdString();
    }
    for (const QString &name : {QStringLiteral("mnuoptions"), QStringLiteral("mnubrisanje"), QStringLiteral("mnusorce"),
                                QStringLiteral("MnuCompactDataBase")}) {
        EXPECT_FALSE(low.value(name, true)) << name.toStdString();
        EXPECT_TRUE(full.value(name)) << name.toStdString();
        EXPECT_FALSE(client.value(name, true)) << name.toStdString();
    }
    EXPECT_TRUE(low.value(QStringLiteral("mnupassword")));
    EXPECT_FALSE(menuRights(2, true, QStringLiteral("Supervisor")).value(QStringLiteral("mnupassword"), true));
    // Items outside the table are left alone.
    EXPECT_FALSE(full.contains(QStringLiteral("MnuIzvestaj")));
    EXPECT_EQ(menuRightsRule(QStringLiteral("MnuIzvestaj")), RightsRule::None);
}

// Every menu and item name in mainMenuTree appears once. Every name used by the rights table or
// the non-hotel lists exists in the tree, so a renamed item cannot drop out of those rules
// unnoticed.
TEST(MenuTree, NamesAreUniqueAndRightsItemsExist)
{
    QSet<QString> names;
    for (const MenuDef &menu : mainMenuTree()) {
        EXPECT_FALSE(names.contains(menu.name)) << menu.name.toStdString();
        names.insert(menu.name);
        for (const MenuItemDef &item : menu.items) {
            EXPECT_FALSE(names.contains(item.name)) << item.name.toStdString();
            names.insert(item.name);
        }
    }
    for (const QString &name : menuRights(2, true, QString()).keys())
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    for (const QString &name : nonHotelDisabledMenus() + nonHotelHiddenMenus())
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
}

// Odd ticks show the banner and even ticks the input description, each padded with as many spaces
// as the tick count. Tick 1 adds one trailing space, and tick 4 puts four spaces before Com2. The
// input is struck through while the port is closed.
TEST(StatusLine, BannerOnOddTicksInputOnEvenTicks)
{
    StatusLine line;
    line.setBanner(QStringLiteral("Rasmet doo Beograd"));
    InputDescription serial;
    serial.comPort = QStringLiteral("2");
    serial.portSettings = QStringLiteral("9600,n,8,1");

    line.refresh(serial);
    EXPECT_EQ(line.text(), QStringLiteral("Rasmet doo Beograd "));
    EXPECT_FALSE(line.struckThrough());
    line.refresh(serial);
    EXPECT_EQ(line.text(), QStringLiteral("  Com2 9600,n,8,1"));
    EXPECT_TRUE(line.struckThrough());

    serial.portOpen = true;
    line.refresh(serial);
    line.refresh(serial);
    EXPECT_EQ(line.text(), QStringLiteral("    Com2 9600,n,8,1"));
    EXPECT_FALSE(line.struckThrough());
}

// A network input shows RemoteHost with host and port after the tick's padding, and stays struck
// through until connected.
TEST(StatusLine, NetworkInputStruckWhileDisconnected)
{
    InputDescription net;
    net.network = true;
    net.remoteHost = QStringLiteral("10.0.0.5");
    net.remotePort = 3725;
    EXPECT_EQ(inputStatusText(net, 2), QStringLiteral("  RemoteHost 10.0.0.5:3725"));
    EXPECT_TRUE(inputStruckThrough(net));
    net.connected = true;
    EXPECT_FALSE(inputStruckThrough(net));
}

// hold(2) keeps the text and strike-through for two refreshes while tick still advances to 2 and
// the hold count runs down to 0. The third refresh returns to the cycle, here banner B with three
// trailing spaces for tick 3, and clears the strike.
TEST(StatusLine, HoldKeepsTheRecordWhileCountersRun)
{
    StatusLine line;
    line.setBanner(QStringLiteral("B"));
    line.showText(QStringLiteral("record"));
    line.setStruckThrough(true);
    line.hold(2);
    line.refresh({});
    line.refresh({});
    EXPECT_EQ(line.text(), QStringLiteral("record"));
    EXPECT_TRUE(line.struckThrough());
    EXPECT_EQ(line.tick(), 2);
    EXPECT_EQ(line.holdCount(), 0);
    line.refresh({});
    EXPECT_EQ(line.text(), QStringLiteral("B   "));
    EXPECT_FALSE(line.struckThrough());
}

// After 100 refreshes tick is 100 and second is 100 mod 96, which is 4; the next refresh takes
// tick back to 0. idleCabinText then pads with five spaces, so its padding does not come from
// tick.
TEST(StatusLine, CountersWrap)
{
    StatusLine line;
    for (int i = 0; i < 100; ++i)
        line.refresh({});
    EXPECT_EQ(line.tick(), 100);
    EXPECT_EQ(line.second(), 100 % 96);
    line.refresh({});
    EXPECT_EQ(line.tick(), 0);
    EXPECT_EQ(line.idleCabinText(QStringLiteral("Org")), QStringLiteral("Org") + QString(5, u' '));
}

// Unchanged is never stored; the colour set before it remains.
TEST(StatusLine, UnchangedColourKeepsThePreviousOne)
{
    StatusLine line;
    line.setColour(StatusColour::Blue);
    line.setColour(StatusColour::Unchanged);
    EXPECT_EQ(line.colour(), StatusColour::Blue);
}
