// What a program option is, for whoever shows the options to the player:
// --help, the manual page, the settings file and the in-game menu. The
// option table of the command line holds one description per option; the
// hosts, which never see the command line, get the settings in force
// through their config.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plix {

// The kind of value an option takes.
enum class OptionKind {
    Switch,   // no value: given or not (a setting of this kind is yes or no)
    YesNo,    // yes or no
    Number,   // a whole number from `low` to `high`
    Choice,   // one of the words of `values`, '|' between them
    Time,     // a time of day
    File,     // a file name
    KeyPair,  // NAME=PCKEY, repeatable: each one adds a pair
};

// Where the in-game menu shows a setting: on its first page, or on the page
// of its kind; None keeps it out of the menu (the settings file and the
// command line still have it).
enum class MenuPage { None, Main, Sound, Display, Controls };

struct OptionDescription {
    std::string_view name = {};  // as given on the command line: "--scale"
    OptionKind kind = OptionKind::Switch;
    // The value's shape as --help shows it ("N", "clean|classic", "FILE");
    // empty for a switch.
    std::string_view values = {};
    // What it does, '\n' between its lines.
    std::string_view help = {};
    // Whether the player's settings file may set it.
    bool setting = false;
    // A number's range.
    int low = 0;
    int high = 0;
    // What a written settings file shows, commented out, for a setting
    // with no value in force; empty: the shape of its value.
    std::string_view example = {};
    // The menu's page and line for it, and how far Left and Right move a
    // number. A setting given a page here is in the menu, changed there by
    // its kind: a number stepped, a choice or yes-or-no turned over.
    MenuPage menu = MenuPage::None;
    std::string_view label = {};
    int step = 1;
    // The browser's own setting for it, by its field in the page's stored
    // settings; empty: the row has no place in the page's panel.
    std::string_view pageSetting = {};

    bool takesValue() const { return kind != OptionKind::Switch; }
    // The words a choice or a yes-or-no value may be, in order; empty for
    // every other kind.
    std::vector<std::string_view> choices() const {
        if (kind == OptionKind::YesNo || kind == OptionKind::Switch) return {"yes", "no"};
        if (kind != OptionKind::Choice) return {};
        std::vector<std::string_view> words;
        std::string_view rest = values;
        for (std::size_t bar = rest.find('|');; bar = rest.find('|')) {
            words.push_back(rest.substr(0, bar));
            if (bar == std::string_view::npos) break;
            rest.remove_prefix(bar + 1);
        }
        return words;
    }
};

// A setting with the values it has in a run: one for most, any number for
// a repeatable one, none for one that is not set (the program's choice
// stands, as for a window size left to the last window's).
struct SettingInForce {
    const OptionDescription* option = nullptr;
    std::vector<std::string> values;
};

}  // namespace plix
