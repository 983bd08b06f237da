// The page's menu panel over the in-game menu's rules: the page's values in,
// the view and the changes out as the JSON the page's script reads.
#include "hosts/web/page_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plix::web {
namespace {

using realtime::MenuInput;

// Drives the page's menu as its script would: settings go in as lines of text, presses, keys and
// pad buttons go in by number or browser name, and each answer is a JSON string searched for
// fragments. The option descriptions below are shared by all the tests, and the settings hold
// their addresses. A test opens the menu, finds a line's number by its label in the returned view,
// and passes that number to the next press. Steps within a test depend on order, since the menu
// keeps its page, any running capture and the changes not yet collected.
const OptionDescription kVolume{.name = "--volume",
                                .kind = OptionKind::Number,
                                .values = "PERCENT",
                                .setting = true,
                                .low = 0,
                                .high = 100,
                                .menu = MenuPage::Sound,
                                .label = "Volume",
                                .step = 10,
                                .pageSetting = "volume"};
// Has no page setting, so the view gives it an empty "setting" and marks it as not in the browser.
const OptionDescription kScale{.name = "--scale",
                               .kind = OptionKind::Number,
                               .setting = true,
                               .low = 1,
                               .high = 16,
                               .menu = MenuPage::Display,
                               .label = "Window size"};
const OptionDescription kLaptop{.name = "--laptop-keys",
                                .setting = true,
                                .menu = MenuPage::Controls,
                                .label = "Laptop keys",
                                .pageSetting = "laptopKeys"};
const OptionDescription kBind{.name = "--bind",
                              .kind = OptionKind::KeyPair,
                              .setting = true,
                              .menu = MenuPage::Controls,
                              .label = "Keys",
                              .pageSetting = "keys"};
const OptionDescription kPad{.name = "--pad",
                             .kind = OptionKind::KeyPair,
                             .setting = true,
                             .menu = MenuPage::Controls,
                             .label = "Pad buttons",
                             .pageSetting = "pad"};

// The order matters: tests read the result by index, 0 for volume up to 4 for pad. An empty list
// is a setting with no value given, which the view shows as "auto" for the window size.
std::vector<SettingInForce> defaults() {
    return {{&kVolume, {"100"}}, {&kScale, {}}, {&kLaptop, {"no"}}, {&kBind, {}}, {&kPad, {}}};
}

// The page's values are laid over the defaults for the menu itself, while the facts keep the
// untouched defaults.
PageMenu menuWith(const std::string& lines) {
    realtime::MenuFacts facts;
    facts.defaults = defaults();
    facts.keysHelp = {"Ins", "  turn left"};
    return PageMenu(withPageValues(defaults(), lines), facts);
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The line of `label` in a view: its number.
int lineOf(const std::string& view, const std::string& label) {
    // The opening quote is part of the search, so "Turn left" does not match inside "Pad: Turn
    // left".
    const std::size_t at = view.find("\"label\":\"" + label + "\"");
    if (at == std::string::npos) return -1;
    // A line's number stands before its label in the JSON, so the nearest one backwards belongs to
    // the same entry.
    const std::size_t line = view.rfind("\"line\":", at);
    // Skips the 7 characters of "line": with its quotes and colon; stoi then stops at the comma
    // after the digits.
    return std::stoi(view.substr(line + 7));
}

TEST(PageMenu, ThePagesValuesGoInByTheirPageSettings) {
    const std::vector<SettingInForce> set =
        withPageValues(defaults(), "volume=40\nkeys=z=Ins\nkeys=x=Del\nnope=1\nbroken\n=5");
    EXPECT_EQ(set[0].values, (std::vector<std::string>{"40"}));
    // The entry "=5" has an empty name, which must not match the window size's empty page setting.
    EXPECT_EQ(set[1].values, (std::vector<std::string>{}));
    EXPECT_EQ(set[2].values, (std::vector<std::string>{"no"}));
    // Each line splits at its first equals sign, so "keys=z=Ins" gives the value "z=Ins". Repeated
    // names add up in order.
    EXPECT_EQ(set[3].values, (std::vector<std::string>{"z=Ins", "x=Del"}));
}

TEST(PageMenu, TheViewTellsEachLineAndWhetherTheBrowserHasIt) {
    PageMenu menu = menuWith("volume=40");
    const std::string top = menu.open();
    EXPECT_TRUE(has(top, "\"page\":\"main\""));
    EXPECT_TRUE(has(top,
                    "{\"line\":0,\"label\":\"Resume\",\"value\":\"\",\"help\":\"back to the "
                    "game\",\"kind\":\"resume\",\"setting\":\"\",\"opens\":false,"
                    "\"inBrowser\":true"));
    EXPECT_TRUE(has(top,
                    "\"label\":\"Quit\",\"value\":\"\",\"help\":\"end the game and close the "
                    "window\",\"kind\":\"quit\",\"setting\":\"\",\"opens\":false,"
                    "\"inBrowser\":false"));
    const std::string display =
        menu.press(static_cast<int>(MenuInput::Choose), lineOf(top, "Display"));
    EXPECT_TRUE(has(display, "\"page\":\"display\""));
    EXPECT_TRUE(has(display,
                    "\"label\":\"Window size\",\"value\":\"auto\",\"help\":\"\",\"kind\":"
                    "\"setting\",\"setting\":\"\",\"opens\":false,\"inBrowser\":false"));
}

TEST(PageMenu, AValueChangedComesBackByItsPageSetting) {
    PageMenu menu = menuWith("volume=40");
    const std::string top = menu.open();
    const std::string sound = menu.press(static_cast<int>(MenuInput::Choose), lineOf(top, "Sound"));
    // One step of 10 down from the page's 40 gives 30; starting from the default of 100 it would
    // give 90.
    const std::string done = menu.press(static_cast<int>(MenuInput::Left), lineOf(sound, "Volume"));
    EXPECT_TRUE(has(done, "\"settingsChanged\":true"));
    EXPECT_TRUE(has(done, "\"label\":\"Volume\",\"value\":\"30 %\""));
    EXPECT_EQ(menu.changed(), "{\"volume\":[\"30\"]}");
    // Reading the changes also clears them, so a second call reports none.
    EXPECT_EQ(menu.changed(), "{}");
    // Esc on a page goes up, and on the top page closes.
    EXPECT_TRUE(has(menu.press(static_cast<int>(MenuInput::Back), -1), "\"page\":\"main\""));
    EXPECT_TRUE(has(menu.press(static_cast<int>(MenuInput::Back), -1), "\"close\":true"));
    // The close is told once: the next answer no longer carries it.
    EXPECT_TRUE(has(menu.press(99, -1), "\"close\":false"));
}

TEST(PageMenu, KeysAndButtonsAreReboundByTheirBrowserNames) {
    PageMenu menu = menuWith("");
    const std::string top = menu.open();
    const std::string controls =
        menu.press(static_cast<int>(MenuInput::Choose), lineOf(top, "Controls"));
    // This number is used again after the rebinding, so the lines must keep their places when a
    // value changes.
    const int turnLeft = lineOf(controls, "Turn left");
    EXPECT_TRUE(
        has(menu.press(static_cast<int>(MenuInput::Choose), turnLeft), "\"awaitsKey\":true"));
    // The page's own keys and keys no binding can name are refused; the capture goes on.
    const std::string f1 = menu.key("F1");
    EXPECT_TRUE(has(f1, "\"awaitsKey\":true"));
    EXPECT_TRUE(has(f1, "F1 is the window's own key"));
    EXPECT_TRUE(has(menu.key("Shift"), "Shift cannot be bound"));
    const std::string bound = menu.key("ArrowUp");
    EXPECT_TRUE(has(bound, "\"settingsChanged\":true"));
    // The new key joins the line's own key instead of replacing it.
    EXPECT_TRUE(has(bound, "\"label\":\"Turn left\",\"value\":\"Ins, Up\""));
    // A pair reads pressed key first, then the key it acts as: Up now works as Ins. The browser's
    // "ArrowUp" is written as "Up".
    EXPECT_EQ(menu.changed(), "{\"keys\":[\"Up=Ins\"]}");
    // Esc cancels a capture.
    menu.press(static_cast<int>(MenuInput::Choose), turnLeft);
    EXPECT_TRUE(has(menu.key("Escape"), "\"capturing\":false"));
    EXPECT_EQ(menu.changed(), "{}");

    const int padLeft = lineOf(controls, "Pad: Turn left");
    EXPECT_TRUE(
        has(menu.press(static_cast<int>(MenuInput::Choose), padLeft), "\"awaitsButton\":true"));
    // Asking for the view leaves the capture running, so the button that follows is still taken.
    EXPECT_TRUE(has(menu.view(), "\"awaitsButton\":true"));
    EXPECT_TRUE(has(menu.button(1), "\"settingsChanged\":true"));
    // Button 1 is written by its name, "east", and paired with the same Ins that turns left on the
    // keyboard.
    EXPECT_EQ(menu.changed(), "{\"pad\":[\"east=Ins\"]}");
}

TEST(PageMenu, TextIsEscapedAsJson) {
    realtime::MenuFacts facts;
    facts.defaults = defaults();
    facts.keysHelp = {"say \"hi\" \\ \t"};
    PageMenu menu(defaults(), facts);
    const std::string top = menu.open();
    const std::string keys =
        menu.press(static_cast<int>(MenuInput::Choose), lineOf(top, "Keys help"));
    EXPECT_TRUE(has(keys, "\"label\":\"say \\\"hi\\\" \\\\ \\u0009\""));
}

}  // namespace
}  // namespace plix::web
