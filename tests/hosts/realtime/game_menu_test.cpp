/*
 * Drives a GameMenu with key and button presses, with no window or device, and checks the text it
 * shows, the setting values it holds and the outcome of a press. Each test makes a menu from a
 * list of settings and a set of facts, opens a page by its label, moves to a line by its label and
 * presses. What comes back is read through the menu's view and its settings. A setting is
 * recognised by the address of its option row, so the rows are constants shared by the whole file.
 * The page description and the text wrapping are checked as plain functions, without a menu.
 */
#include "hosts/realtime/game_menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace plix::realtime {
namespace {

// Rows shaped as the option table's: the menu knows them by their fields
// alone (and the four it reads by name).
const OptionDescription kVolume{.name = "--volume",
                                .kind = OptionKind::Number,
                                .values = "PERCENT",
                                .help = "sound volume",
                                .setting = true,
                                .low = 0,
                                .high = 100,
                                .menu = MenuPage::Sound,
                                .label = "Volume",
                                .step = 10};
// The allowed words stand in one string, parted by a bar; Left and Right go round them, so with
// two words both directions lead to the other one.
const OptionDescription kSpeaker{.name = "--speaker",
                                 .kind = OptionKind::Choice,
                                 .values = "clean|classic",
                                 .setting = true,
                                 .menu = MenuPage::Sound,
                                 .label = "Speaker"};
// No kind is given here, and the tests see such a row as a switch: it holds "yes" or "no" and is
// shown as "on" or "off".
const OptionDescription kFullscreen{
    .name = "--fullscreen", .setting = true, .menu = MenuPage::Display, .label = "Full screen"};
// The example matters to the tests: with no value set, the first step to the right gives 3, not
// the low bound 1.
const OptionDescription kScale{.name = "--scale",
                               .kind = OptionKind::Number,
                               .values = "N",
                               .setting = true,
                               .low = 1,
                               .high = 16,
                               .example = "3",
                               .menu = MenuPage::Display,
                               .label = "Window size"};
const OptionDescription kLaptop{
    .name = "--laptop-keys", .setting = true, .menu = MenuPage::Controls, .label = "Laptop keys"};
// One row stands for many lines: the Controls page has a line for each action, such as "Turn
// left", and the bindings are kept together here as texts like "z=Ins".
const OptionDescription kBind{.name = "--bind",
                              .kind = OptionKind::KeyPair,
                              .setting = true,
                              .menu = MenuPage::Controls,
                              .label = "Keys"};
const OptionDescription kPad{.name = "--pad",
                             .kind = OptionKind::KeyPair,
                             .setting = true,
                             .menu = MenuPage::Controls,
                             .label = "Pad buttons"};
// It has neither page nor label, so it must stay off the menu's pages while still being among the
// settings.
const OptionDescription kHistory{
    .name = "--history-runs", .kind = OptionKind::Number, .setting = true, .low = 1, .high = 1000};
// A setting the menu has never heard of: its row alone puts it on its page.
const OptionDescription kFrameRate{
    .name = "--show-frame-rate", .setting = true, .menu = MenuPage::Display, .label = "Frame rate"};

// The order is relied on: tests reach the volume as settings[0] and the laptop keys as
// settings[4], so a new row belongs at the end. An empty list means not set, which differs from
// holding a value such as "no".
std::vector<SettingInForce> standardSettings() {
    return {{&kVolume, {"100"}}, {&kSpeaker, {"clean"}}, {&kFullscreen, {"no"}},
            {&kScale, {}},       {&kLaptop, {"no"}},     {&kBind, {}},
            {&kPad, {}},         {&kHistory, {"10"}},    {&kFrameRate, {"no"}}};
}

// The defaults stay the standard settings even where a test starts its menu from changed ones. The
// single recording is what makes index 0 the expected answer when one is opened.
MenuFacts facts() {
    MenuFacts made;
    made.defaults = standardSettings();
    made.recordings = {{"2027-01-01 12:00:00  1:02  level 1 round 2", "/r/a.replay"}};
    made.records = {"Beginners: level 1 round 3, 4 rounds won"};
    made.keysHelp = {"Ins  turn left"};
    return made;
}

std::vector<std::string> labels(const MenuView& view) {
    std::vector<std::string> all;
    for (const MenuLine& line : view.lines) all.push_back(line.label);
    return all;
}

// Moves to the line labelled `label` on the page shown.
void select(GameMenu& menu, const std::string& label) {
    while (menu.view().selected > 0) menu.press(MenuInput::Up);
    // The labels are read once the selection is at the top, so the distance from the first label
    // to the wanted one is the number of Down presses. If a label occurs twice, the first is
    // taken.
    const std::vector<std::string> all = labels(menu.view());
    const auto at = std::find(all.begin(), all.end(), label);
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // with the top line selected, so later failures may follow from this one.
    ASSERT_NE(at, all.end()) << label;
    for (auto i = all.begin(); i != at; ++i) menu.press(MenuInput::Down);
}

// The name has to be a label on the main page, since the page is reached by choosing that line
// just as a player would.
void openPage(GameMenu& menu, const std::string& page) {
    menu.open();
    select(menu, page);
    menu.press(MenuInput::Choose);
}

MenuLine line(const GameMenu& menu, const std::string& label) {
    for (const MenuLine& shown : menu.view().lines) {
        if (shown.label == label) return shown;
    }
    // A label that is not on the page gives an empty line, so a check of its value fails with a
    // readable difference instead of crashing.
    return {};
}

// Options are compared by address, not by name, so the caller must pass the very row the settings
// were made with.
std::vector<std::string> valuesOf(const GameMenu& menu, const OptionDescription& option) {
    for (const SettingInForce& setting : menu.settings()) {
        if (setting.option == &option) return setting.values;
    }
    // A marker keeps a setting that is gone apart from one that is there with no values, which is
    // the normal state of unchanged key bindings.
    return {"(absent)"};
}

TEST(GameMenu, PagesHoldTheRowsOfTheirPageAndTheMenusOwnEntries) {
    const std::vector<MenuPageDescription> pages = menuDescription(standardSettings(), facts());
    const auto page = [&pages](MenuPageId id) {
        std::vector<std::string> all;
        for (const MenuPageDescription& described : pages) {
            if (described.id != id) continue;
            for (const MenuEntry& entry : described.entries) all.push_back(entry.label);
        }
        return all;
    };
    EXPECT_EQ(page(MenuPageId::Main),
              (std::vector<std::string>{"Resume", "Sound", "Display", "Controls", "Recordings",
                                        "Records", "Screenshot", "Keys help", "Quit"}));
    EXPECT_EQ(page(MenuPageId::Sound), (std::vector<std::string>{"Sound", "Volume", "Speaker"}));
    // The row the menu never heard of is there; the one without a page is not.
    EXPECT_EQ(page(MenuPageId::Display),
              (std::vector<std::string>{"Full screen", "Window size", "Frame rate"}));
    // The Controls page is checked by its two ends and two samples, one for keys and one for the
    // pad, so the test does not depend on the full list of actions.
    const std::vector<std::string> controls = page(MenuPageId::Controls);
    EXPECT_EQ(controls.front(), "Laptop keys");
    EXPECT_NE(std::find(controls.begin(), controls.end(), "Turn left"), controls.end());
    EXPECT_NE(std::find(controls.begin(), controls.end(), "Pad: Turn left"), controls.end());
    EXPECT_EQ(controls.back(), "Back to defaults");

    MenuFacts noHistory = facts();
    noHistory.canShowRecordings = false;
    const std::vector<MenuPageDescription> without = menuDescription(standardSettings(), noHistory);
    // The first page described is the main one, where the entry for recordings would stand.
    for (const MenuEntry& entry : without.front().entries) EXPECT_NE(entry.label, "Recordings");
}

// A browser's panel shows the lines whose rows name a page setting and the
// menu's own entries but Records and Quit.
TEST(GameMenu, EntriesSayWhetherABrowserPanelShowsThem) {
    // The shared rows are constants without a page setting, so copies are changed instead. The
    // settings then point at these locals, which must live as long as the settings are used.
    OptionDescription volume = kVolume;
    volume.pageSetting = "volume";
    OptionDescription bind = kBind;
    bind.pageSetting = "keys";
    std::vector<SettingInForce> settings = standardSettings();
    for (SettingInForce& setting : settings) {
        if (setting.option == &kVolume) setting.option = &volume;
        if (setting.option == &kBind) setting.option = &bind;
    }
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
    for (const MenuPageDescription& page : menuDescription(settings, facts())) {
        // Only these three pages are gathered; labels are then looked up without their page, so
        // "Sound" may be found as the main page's entry or as the switch on the Sound page.
        if (page.id != MenuPageId::Main && page.id != MenuPageId::Sound &&
            page.id != MenuPageId::Controls) {
            continue;
        }
        for (const MenuEntry& entry : page.entries) {
            (entry.inBrowser ? shown : hidden).push_back(entry.label);
        }
    }
    const auto has = [](const std::vector<std::string>& all, const char* label) {
        return std::find(all.begin(), all.end(), label) != all.end();
    };
    for (const char* label : {"Resume", "Recordings", "Screenshot", "Keys help", "Sound", "Volume",
                              "Turn left", "Back to defaults"}) {
        EXPECT_TRUE(has(shown, label)) << label;
    }
    // "Turn left" is shown while "Pad: Turn left" is hidden because only the copied key row names
    // a page setting; the pad's row does not.
    for (const char* label : {"Records", "Quit", "Speaker", "Laptop keys", "Pad: Turn left"}) {
        EXPECT_TRUE(has(hidden, label)) << label;
    }
}

TEST(GameMenu, LeftAndRightChangeASettingByItsKind) {
    struct Case {
        const char* page;
        const char* label;
        const OptionDescription* option;
        std::vector<std::string> before;
        MenuInput input;
        std::vector<std::string> after;
        const char* shown;
    };
    // Steps land on multiples of the row's step: with a step of 10, 75 goes to 80 or 70, not to 85
    // or 65. Numbers stop at their bounds, so 100 stays 100 to the right and 0 stays 0 to the
    // left, while choices go round. Choose turns a switch over just as Left and Right do.
    const Case cases[] = {
        {"Sound", "Volume", &kVolume, {"100"}, MenuInput::Left, {"90"}, "90 %"},
        {"Sound", "Volume", &kVolume, {"100"}, MenuInput::Right, {"100"}, "100 %"},
        {"Sound", "Volume", &kVolume, {"75"}, MenuInput::Right, {"80"}, "80 %"},
        {"Sound", "Volume", &kVolume, {"75"}, MenuInput::Left, {"70"}, "70 %"},
        {"Sound", "Volume", &kVolume, {"0"}, MenuInput::Left, {"0"}, "0 %"},
        {"Sound", "Speaker", &kSpeaker, {"clean"}, MenuInput::Right, {"classic"}, "classic"},
        {"Sound", "Speaker", &kSpeaker, {"classic"}, MenuInput::Right, {"clean"}, "clean"},
        {"Sound", "Speaker", &kSpeaker, {"clean"}, MenuInput::Left, {"classic"}, "classic"},
        {"Display", "Full screen", &kFullscreen, {"no"}, MenuInput::Right, {"yes"}, "on"},
        {"Display", "Full screen", &kFullscreen, {"yes"}, MenuInput::Choose, {"no"}, "off"},
        // Not set: the window's own size; a step starts from the example.
        {"Display", "Window size", &kScale, {}, MenuInput::Right, {"3"}, "3"},
        {"Display", "Window size", &kScale, {"16"}, MenuInput::Right, {"16"}, "16"},
        {"Display", "Frame rate", &kFrameRate, {"no"}, MenuInput::Left, {"yes"}, "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + (c.before.empty() ? "-" : c.before.front()));
        std::vector<SettingInForce> settings = standardSettings();
        for (SettingInForce& setting : settings) {
            // The starting value has to be in place before the menu is made from the settings.
            if (setting.option == c.option) setting.values = c.before;
        }
        GameMenu menu(settings, facts());
        openPage(menu, c.page);
        select(menu, c.label);
        const MenuOutcome outcome = menu.press(c.input);
        EXPECT_EQ(valuesOf(menu, *c.option), c.after);
        EXPECT_EQ(line(menu, c.label).value, c.shown);
        // A press that meets a bound, such as Right at 100, must not report a change, and no
        // setting may be handed out for it.
        EXPECT_EQ(outcome.settingsChanged, c.after != c.before);
        const std::vector<SettingInForce> changed = menu.takeChanged();
        EXPECT_EQ(changed.size(), c.after != c.before ? 1U : 0U);
        // Taking the changed settings also clears them, so a second call straight after finds
        // nothing.
        EXPECT_TRUE(menu.takeChanged().empty());
    }
}

TEST(GameMenu, SoundOffAndBackKeepsTheVolume) {
    std::vector<SettingInForce> settings = standardSettings();
    // 60 is neither the default of 100 nor a bound, so getting it back shows that the menu
    // remembered the volume before it went to 0.
    settings[0].values = {"60"};
    GameMenu menu(settings, facts());
    openPage(menu, "Sound");
    select(menu, "Sound");
    EXPECT_EQ(line(menu, "Sound").value, "on");
    EXPECT_TRUE(menu.press(MenuInput::Choose).settingsChanged);
    EXPECT_EQ(valuesOf(menu, kVolume), std::vector<std::string>{"0"});
    EXPECT_EQ(line(menu, "Sound").value, "off");
    menu.press(MenuInput::Choose);
    EXPECT_EQ(valuesOf(menu, kVolume), std::vector<std::string>{"60"});
}

TEST(GameMenu, ASettingTheCommandLineGaveIsMarkedAndSaysSo) {
    MenuFacts given = facts();
    given.fromCommandLine = {"--volume"};
    GameMenu menu(standardSettings(), given);
    openPage(menu, "Sound");
    EXPECT_TRUE(line(menu, "Volume").fromCommandLine);
    EXPECT_FALSE(line(menu, "Speaker").fromCommandLine);
    select(menu, "Volume");
    menu.press(MenuInput::Left);
    // The note is looked for only after a change, since that is when the player needs to hear
    // about the command line.
    EXPECT_NE(menu.view().note.find("command line"), std::string::npos);
}

TEST(GameMenu, NavigationAndTheMenusOwnEntries) {
    GameMenu menu(standardSettings(), facts());
    menu.open();
    EXPECT_EQ(menu.view().title, "MENU");
    EXPECT_TRUE(menu.press(MenuInput::Choose).close);  // Resume
    openPage(menu, "Display");
    EXPECT_EQ(menu.view().title, "DISPLAY");
    EXPECT_FALSE(menu.press(MenuInput::Back).close);
    EXPECT_EQ(menu.view().title, "MENU");
    EXPECT_TRUE(menu.press(MenuInput::Back).close);

    menu.open();
    select(menu, "Screenshot");
    const MenuOutcome shot = menu.press(MenuInput::Choose);
    EXPECT_TRUE(shot.screenshot);
    EXPECT_FALSE(shot.close);
    select(menu, "Quit");
    const MenuOutcome quit = menu.press(MenuInput::Choose);
    EXPECT_TRUE(quit.quit && quit.close);

    openPage(menu, "Recordings");
    EXPECT_EQ(menu.view().lines.front().label, facts().recordings.front().label);
    const MenuOutcome open = menu.press(MenuInput::Choose);
    // The outcome names the recording by its place in the list given in the facts, not by its
    // path.
    EXPECT_EQ(open.openRecording, 0U);
    EXPECT_TRUE(open.close);

    // Up at the top and Down at the bottom stay put.
    menu.open();
    menu.press(MenuInput::Up);
    EXPECT_EQ(menu.view().selected, 0U);
    // Twenty presses are more than the main page's nine lines, so the selection is sure to have
    // met the bottom.
    for (int i = 0; i < 20; ++i) menu.press(MenuInput::Down);
    EXPECT_EQ(menu.view().selected, menu.view().lines.size() - 1);
}

TEST(GameMenu, RebindingAKeyReplacesItsBindingAndAClashSwapsOrCancels) {
    GameMenu menu(standardSettings(), facts());
    openPage(menu, "Controls");
    select(menu, "Turn left");
    EXPECT_EQ(line(menu, "Turn left").value, "Ins");
    EXPECT_TRUE(menu.press(MenuInput::Choose).awaitsKey);
    EXPECT_TRUE(menu.view().capturing);

    // A window key cannot be bound; the menu still waits.
    EXPECT_TRUE(menu.keyPressed("F12", Key::extended(scan::kF12), true).awaitsKey);
    EXPECT_NE(menu.view().note.find("F12"), std::string::npos);

    // The last argument is what sets this press apart from F12 above: true marks a key the window
    // keeps for itself.
    EXPECT_TRUE(menu.keyPressed("z", Key::character('z'), false).settingsChanged);
    EXPECT_FALSE(menu.view().capturing);
    // The new key stands on the left and the game's key it acts as on the right. Ins itself keeps
    // working, so the line shows both.
    EXPECT_EQ(valuesOf(menu, kBind), std::vector<std::string>{"z=Ins"});
    EXPECT_EQ(line(menu, "Turn left").value, "Ins, z");

    // Again, with x: x replaces z.
    menu.press(MenuInput::Choose);
    menu.keyPressed("x", Key::character('x'), false);
    EXPECT_EQ(valuesOf(menu, kBind), std::vector<std::string>{"x=Ins"});

    // Del turns right: cancelled, nothing changes.
    menu.press(MenuInput::Choose);
    // A clash changes nothing yet: the menu names the other action in its help and waits, Back
    // giving up and Choose making the swap.
    EXPECT_FALSE(menu.keyPressed("Del", Key::extended(scan::kDel), false).settingsChanged);
    EXPECT_NE(menu.view().help.find("Turn right"), std::string::npos);
    menu.press(MenuInput::Back);
    EXPECT_FALSE(menu.view().capturing);
    EXPECT_EQ(valuesOf(menu, kBind), std::vector<std::string>{"x=Ins"});

    // Swapped: Del turns left, what turned left (Ins, x) turns right.
    menu.press(MenuInput::Choose);
    menu.keyPressed("Del", Key::extended(scan::kDel), false);
    EXPECT_TRUE(menu.press(MenuInput::Choose).settingsChanged);
    EXPECT_EQ(line(menu, "Turn left").value, "Del");
    EXPECT_EQ(line(menu, "Turn right").value, "Ins, x");

    // Esc while a key is awaited cancels.
    menu.press(MenuInput::Choose);
    menu.cancelCapture();
    EXPECT_FALSE(menu.view().capturing);

    // Back to defaults clears the bindings.
    select(menu, "Back to defaults");
    EXPECT_TRUE(menu.press(MenuInput::Choose).settingsChanged);
    // The list is emptied rather than filled with the built-in keys; the line shows Ins again
    // because that key needs no binding.
    EXPECT_TRUE(valuesOf(menu, kBind).empty());
    EXPECT_EQ(line(menu, "Turn left").value, "Ins");
}

TEST(GameMenu, TheLaptopPresetCountsAmongTheKeys) {
    std::vector<SettingInForce> settings = standardSettings();
    // Index 4 is the laptop keys' row in the standard settings.
    settings[4].values = {"yes"};
    GameMenu menu(settings, facts());
    openPage(menu, "Controls");
    EXPECT_EQ(line(menu, "Turn left").value, "Ins, Left");
    // Left turns left: binding it to turn right is a clash.
    select(menu, "Turn right");
    menu.press(MenuInput::Choose);
    menu.keyPressed("Left", Key::extended(scan::kLeft), false);
    // No binding is set here, so the clash can only come from the preset: keys it adds are guarded
    // like the others.
    EXPECT_TRUE(menu.view().capturing);
    EXPECT_NE(menu.view().help.find("Turn left"), std::string::npos);
}

TEST(GameMenu, RebindingAPadButton) {
    GameMenu menu(standardSettings(), facts());
    openPage(menu, "Controls");
    select(menu, "Pad: Turn left");
    EXPECT_EQ(line(menu, "Pad: Turn left").value, "dpad_left, left_shoulder");
    EXPECT_TRUE(menu.press(MenuInput::Choose).awaitsButton);
    EXPECT_TRUE(menu.buttonPressed("east").settingsChanged);
    // The button replaces none of the defaults, which are the pad's own.
    EXPECT_EQ(valuesOf(menu, kPad), std::vector<std::string>{"east=Ins"});
    EXPECT_EQ(line(menu, "Pad: Turn left").value, "dpad_left, left_shoulder, east");
    // The south button is the space bar's: swapped, east goes on to Next round.
    menu.press(MenuInput::Choose);
    menu.buttonPressed("south");
    menu.press(MenuInput::Choose);
    EXPECT_EQ(line(menu, "Pad: Next round").value, "dpad_left, left_shoulder, east");
}

TEST(GameMenu, TextWrapsAtSpacesIntoLinesTheMenuHolds) {
    // At 14 columns "sound volume," takes 13, and adding " 0" would make 15, so the line breaks
    // there. The space at a break is dropped.
    EXPECT_EQ(wrapMenuText("sound volume, 0 to 100 (default 100)", 14),
              (std::vector<std::string>{"sound volume,", "0 to 100", "(default 100)"}));
    // A word longer than the line is cut at the width: ten letters at 4 give 4, 4 and 2. The next
    // word does not join "ij", as that would make 6.
    EXPECT_EQ(wrapMenuText("abcdefghij klm", 4),
              (std::vector<std::string>{"abcd", "efgh", "ij", "klm"}));
    EXPECT_TRUE(wrapMenuText("", 10).empty());

    // The keys' help: a long line goes on under itself, two further in.
    MenuFacts help = facts();
    // The last entry is empty on purpose: wrapping an empty text gives no lines, yet the help page
    // must keep it as a blank line.
    help.keysHelp = {"Keys of the game:", "1, 2, 3",
                     "  at the title: play Beginners, Average or Suicidal, with sound", ""};
    GameMenu menu(standardSettings(), help);
    openPage(menu, "Keys help");
    // The first piece of the long line has 31 characters, its own indent of two included, and
    // "Average" would bring it to 39. The rest is indented by four, two more than the line it
    // continues.
    EXPECT_EQ(
        labels(menu.view()),
        (std::vector<std::string>{"Keys of the game:", "1, 2, 3", "  at the title: play Beginners,",
                                  "    Average or Suicidal, with sound", ""}));
    for (const MenuLine& shown : menu.view().lines) {
        EXPECT_LE(shown.label.size(), static_cast<std::size_t>(kMenuColumns));
    }
}

}  // namespace
}  // namespace plix::realtime
