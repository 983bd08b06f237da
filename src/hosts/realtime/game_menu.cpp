/*
 * Builds the pages of the in-game menu from the settings in force and keeps the player's place in
 * them: the open page, the selected line of each page and a key or button being captured. Input
 * arrives through press, keyPressed and buttonPressed, whose MenuOutcome tells the caller what to
 * do next, while view gives the lines to draw. Values the player picks go through change, which
 * remembers the option until takeChanged hands it over. Rebinding spans several calls: choosing a
 * key's line starts a capture, the next key or button goes to keyPressed or buttonPressed, and
 * press settles a clash. Pages point at the option descriptions, so those must outlive the menu.
 */
#include "hosts/realtime/game_menu.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "shared/gamepad_map.hpp"
#include "shared/laptop_keys.hpp"

namespace plix::realtime {

namespace {

// The rows the menu treats by name besides their kind: the sound's on and
// off works on the volume, and the keys' lines read the laptop preset.
constexpr std::string_view kVolumeRow = "--volume";
// These names must match the option names exactly: a row that is not found is not an error, its
// lines or bindings are simply left out.
constexpr std::string_view kLaptopRow = "--laptop-keys";
constexpr std::string_view kBindRow = "--bind";
constexpr std::string_view kPadRow = "--pad";

// The order here is the order of the lines on the Controls page, where each key row gets one line
// per entry. The labels also name the keys in the capture help and the notes.
constexpr std::array kRebindable{
    RebindableKey{GameKeyUse::TurnLeft, "Turn left"},
    RebindableKey{GameKeyUse::TurnRight, "Turn right"},
    RebindableKey{GameKeyUse::FastWall, "Fast walls"},
    RebindableKey{GameKeyUse::NormalWall, "Normal walls"},
    RebindableKey{GameKeyUse::Next, "Next round"},
};

// The first key the game reads for `use`.
Key gameKeyFor(GameKeyUse use) {
    for (const GameKey& key : gameKeys()) {
        if (key.use == use) return key.key;
    }
    // A use with no key in the game's table gives a value-initialized Key, so callers get no sign
    // of failure.
    return Key{};
}

// An empty answer means the key is not one of the rebindable ones; pressed relies on that to tell
// a clash from a key that is free to take.
std::string_view labelOf(Key key) {
    for (const RebindableKey& rebindable : kRebindable) {
        if (gameKeyFor(rebindable.use) == key) return rebindable.label;
    }
    return {};
}

// Compares without regard to case. Both ends are given to std::equal, so names of different length
// are unequal. The casts are needed because std::tolower is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// NAME=PCKEY as the bindings' values hold it: NAME is never empty, so an
// '=' at the start is the name itself.
struct Pair {
    std::string name;
    // Empty when the value has no '=' after its first character, or when keyByName does not know
    // the key's name.
    std::optional<Key> key;
};
Pair splitPair(std::string_view value) {
    // The search starts at the second character, so "==K" splits into the name "=" and the key K.
    // A value of one character cannot be a pair and becomes a bare name without a key.
    const std::size_t equals = value.size() > 1 ? value.find('=', 1) : std::string_view::npos;
    if (equals == std::string_view::npos) return {std::string(value), std::nullopt};
    return {std::string(value.substr(0, equals)), keyByName(value.substr(equals + 1))};
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ", ";
        text += word;
    }
    return text.empty() ? "none" : text;
}

// A menu line has one row for its help, so the line breaks of the option's help text become
// spaces.
std::string oneLine(std::string_view help) {
    std::string text(help);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Reads the first value as a whole number and nothing else: "80" gives 80, while "80x", an empty
// text or a number too big for an int gives nullopt. Callers choose their own fallback.
std::optional<int> number(const std::vector<std::string>& values) {
    if (values.empty()) return std::nullopt;
    int value = 0;
    const std::string& text = values.front();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only the exact word "yes" is on; an unset option counts as off.
bool isOn(const std::vector<std::string>& values) {
    return !values.empty() && values.front() == "yes";
}

// The entry keeps the option's address rather than its value, so valueText can look up the current
// value each time the menu is drawn. An option without a page setting is marked as not for the
// browser.
MenuEntry settingEntry(const OptionDescription& option) {
    return MenuEntry{.kind = MenuEntryKind::Setting,
                     .label = std::string(option.label),
                     .help = oneLine(option.help),
                     .option = &option,
                     .inBrowser = !option.pageSetting.empty()};
}

MenuEntry pageEntry(std::string label, MenuPageId page, std::string help) {
    return MenuEntry{.kind = MenuEntryKind::Page,
                     .label = std::move(label),
                     .help = std::move(help),
                     .page = page};
}

MenuEntry textEntry(std::string text) {
    return MenuEntry{.kind = MenuEntryKind::Text, .label = std::move(text)};
}

// A page of text as lines the menu holds at every size: a long line goes on
// under itself, indented two further.
void addText(std::vector<MenuEntry>& entries, const std::string& line) {
    // For a line of blanks find_first_not_of gives npos; the min turns that into the line's
    // length, so substr gets a valid start.
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    const std::string margin(indent, ' ');
    // However deep the indent, at least 8 columns are left for words, which also keeps the
    // narrower continuation width below at 6 or more.
    const int room = std::max(8, kMenuColumns - static_cast<int>(indent));
    const std::vector<std::string> rows = wrapMenuText(line.substr(indent), room);
    // A blank line wraps to no rows at all, but it still gets an entry so that the spacing between
    // paragraphs survives.
    if (rows.empty()) {
        entries.push_back(textEntry(""));
        return;
    }
    entries.push_back(textEntry(margin + rows.front()));
    // Only the first row may use the full room. The rows after it are joined again and wrapped two
    // columns narrower, because their extra indent takes those two columns.
    std::string rest;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (!rest.empty()) rest += ' ';
        rest += rows[i];
    }
    for (const std::string& row : wrapMenuText(rest, room - 2)) {
        entries.push_back(textEntry(margin + "  " + row));
    }
}

}  // namespace

// Fills rows greedily, word by word. With 8 columns, "turn the wall" gives "turn the" (4 + 1 + 3
// is exactly 8) and then "wall". Runs of spaces collapse to one, and a text without words gives no
// rows.
std::vector<std::string> wrapMenuText(const std::string& text, int columns) {
    // A width of zero would make the splitting loop below run for ever, as it would cut off
    // nothing each time.
    const auto width = static_cast<std::size_t>(std::max(1, columns));
    std::vector<std::string> rows;
    std::string row;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        std::string word =
            text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        // A word longer than a row is cut into full rows, after the row in progress is closed to
        // keep the order. With 4 columns "abcdefghij" gives "abcd" and "efgh"; the leftover "ij"
        // starts a new row that later words may join.
        while (word.size() > width) {
            if (!row.empty()) rows.push_back(std::exchange(row, {}));
            rows.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        // Left by two spaces in a row, or by a leading one; adding it would put a stray space in
        // the row.
        if (word.empty()) continue;
        if (!row.empty() && row.size() + 1 + word.size() > width) {
            rows.push_back(std::exchange(row, {}));
        }
        if (!row.empty()) row += ' ';
        row += word;
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

std::span<const RebindableKey> rebindableKeys() {
    return kRebindable;
}

// Pure function of its arguments: the pages come out in the same order each time, which lets
// GameMenu keep one selection per page by position across rebuilds. Pages can be empty when no
// setting belongs to them, so users of an entry must allow for none.
std::vector<MenuPageDescription> menuDescription(const std::vector<SettingInForce>& settings,
                                                 const MenuFacts& facts) {
    // Picks the rows of one page in the order the settings are given, so that order is what the
    // player sees.
    const auto rowsOf = [&settings](MenuPage page) {
        std::vector<const OptionDescription*> rows;
        for (const SettingInForce& setting : settings) {
            if (setting.option != nullptr && setting.option->menu == page) {
                rows.push_back(setting.option);
            }
        }
        return rows;
    };

    MenuPageDescription main{MenuPageId::Main, "MENU", {}};
    main.entries.push_back(
        {.kind = MenuEntryKind::Resume, .label = "Resume", .help = "back to the game"});
    main.entries.push_back(
        pageEntry("Sound", MenuPageId::Sound, "the sound on or off, its volume, the speaker"));
    main.entries.push_back(pageEntry("Display", MenuPageId::Display,
                                     "full screen, the window's size and shape, the pixels"));
    main.entries.push_back(
        pageEntry("Controls", MenuPageId::Controls, "the keys and pad buttons that play the game"));
    for (const OptionDescription* row : rowsOf(MenuPage::Main)) {
        main.entries.push_back(settingEntry(*row));
    }
    if (facts.canShowRecordings) {
        main.entries.push_back(pageEntry("Recordings", MenuPageId::Recordings,
                                         "the last runs, each shown in the replay viewer"));
    }
    main.entries.push_back(
        pageEntry("Records", MenuPageId::Records, "the best runs from each starting level"));
    // Applies to the Records entry just added, so nothing may be pushed between the two
    // statements.
    main.entries.back().inBrowser = false;
    main.entries.push_back({.kind = MenuEntryKind::Screenshot,
                            .label = "Screenshot",
                            .help = "save the game's screen, as F12 does"});
    main.entries.push_back(
        pageEntry("Keys help", MenuPageId::KeysHelp, "the game's keys and the window's"));
    main.entries.push_back({.kind = MenuEntryKind::Quit,
                            .label = "Quit",
                            .help = "end the game and close the window",
                            .inBrowser = false});

    MenuPageDescription sound{MenuPageId::Sound, "SOUND", {}};
    const auto volume = std::find_if(settings.begin(), settings.end(), [](const auto& setting) {
        return setting.option != nullptr && setting.option->name == kVolumeRow;
    });
    // The on and off line shares the volume's option: it has no setting of its own and shows "on"
    // while the volume is above zero. Without a volume option there is no such line.
    if (volume != settings.end()) {
        sound.entries.push_back({.kind = MenuEntryKind::SoundOn,
                                 .label = "Sound",
                                 .help = "the sound off, or back at its volume (Ctrl+M)",
                                 .option = volume->option,
                                 .inBrowser = !volume->option->pageSetting.empty()});
    }
    for (const OptionDescription* row : rowsOf(MenuPage::Sound)) {
        sound.entries.push_back(settingEntry(*row));
    }

    MenuPageDescription display{MenuPageId::Display, "DISPLAY", {}};
    for (const OptionDescription* row : rowsOf(MenuPage::Display)) {
        display.entries.push_back(settingEntry(*row));
    }

    MenuPageDescription controls{MenuPageId::Controls, "CONTROLS", {}};
    // Key and button lines are gathered apart, so they follow the page's ordinary settings even
    // when a key row comes earlier in the settings.
    std::vector<MenuEntry> keyLines;
    for (const OptionDescription* row : rowsOf(MenuPage::Controls)) {
        if (row->kind != OptionKind::KeyPair) {
            controls.entries.push_back(settingEntry(*row));
            continue;
        }
        const bool pad = row->name == kPadRow;
        // One option holds all the bindings of its kind as a list, so it spreads into one line per
        // rebindable key. All those lines share the option and differ in their key.
        for (const RebindableKey& rebindable : kRebindable) {
            std::string label(rebindable.label);
            if (pad) label = "Pad: " + label;
            keyLines.push_back({.kind = pad ? MenuEntryKind::PadButton : MenuEntryKind::GameKey,
                                .label = std::move(label),
                                .help = pad ? "Enter, then press the pad button that is to do this"
                                            : "Enter, then press the key that is to do this",
                                .option = row,
                                .key = gameKeyFor(rebindable.use),
                                .inBrowser = !row->pageSetting.empty()});
        }
    }
    controls.entries.insert(controls.entries.end(), keyLines.begin(), keyLines.end());
    controls.entries.push_back({.kind = MenuEntryKind::Defaults,
                                .label = "Back to defaults",
                                .help = "every key and pad button as the game comes"});

    MenuPageDescription recordings{MenuPageId::Recordings, "RECORDINGS", {}};
    for (std::size_t i = 0; i < facts.recordings.size(); ++i) {
        // The index goes back to the caller as openRecording when the line is chosen, so it counts
        // in the order of facts.recordings.
        recordings.entries.push_back({.kind = MenuEntryKind::Recording,
                                      .label = facts.recordings[i].label,
                                      .help = "Enter shows it in the replay viewer",
                                      .index = i});
    }
    if (facts.recordings.empty()) recordings.entries.push_back(textEntry("no recordings yet"));

    MenuPageDescription records{MenuPageId::Records, "RECORDS", {}};
    for (const std::string& line : facts.records) addText(records.entries, line);
    if (facts.records.empty()) records.entries.push_back(textEntry("no game played yet"));

    MenuPageDescription keys{MenuPageId::KeysHelp, "KEYS", {}};
    for (const std::string& line : facts.keysHelp) addText(keys.entries, line);

    return {std::move(main),       std::move(sound),   std::move(display), std::move(controls),
            std::move(recordings), std::move(records), std::move(keys)};
}

GameMenu::GameMenu(std::vector<SettingInForce> settings, MenuFacts facts)
    : settings_(std::move(settings)), facts_(std::move(facts)) {
    rebuild();
}

// Needed when the facts change, not when values do, since the pages hold no values. It replaces
// the pages, so pointers and references from page() and entry() end here.
void GameMenu::rebuild() {
    pages_ = menuDescription(settings_, facts_);
    selected_.resize(pages_.size(), 0);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        selected_[i] = std::min(selected_[i], pages_[i].entries.size() - 1);
    }
}

void GameMenu::setFacts(MenuFacts facts) {
    facts_ = std::move(facts);
    rebuild();
    // The Recordings entry has just gone from the main page, so the player must not stay on a page
    // that can no longer be reached.
    if (at_ == MenuPageId::Recordings && !facts_.canShowRecordings) at_ = MenuPageId::Main;
}

// Takes in values that were set elsewhere. They are not marked as changed, so takeChanged does not
// report them back to the caller.
void GameMenu::setValues(std::string_view name, std::vector<std::string> values) {
    for (SettingInForce& setting : settings_) {
        if (setting.option != nullptr && setting.option->name == name) {
            setting.values = std::move(values);
        }
    }
}

// Starts afresh at the top of the main page and drops a capture left from last time. Changes not
// yet taken and the remembered volume stay.
void GameMenu::open() {
    at_ = MenuPageId::Main;
    std::fill(selected_.begin(), selected_.end(), 0);
    capture_.reset();
    note_.clear();
}

// The result always refers into pages_, also in the fallback. Callers depend on that: they
// subtract pages_.data() from its address to find the page's selection.
const MenuPageDescription& GameMenu::page() const {
    for (const MenuPageDescription& described : pages_) {
        if (described.id == at_) return described;
    }
    return pages_.front();
}

const MenuEntry* GameMenu::entry() const {
    const MenuPageDescription& shown = page();
    const std::size_t at = selected_[static_cast<std::size_t>(&shown - pages_.data())];
    return at < shown.entries.size() ? &shown.entries[at] : nullptr;
}

SettingInForce* GameMenu::setting(const OptionDescription* option) {
    for (SettingInForce& setting : settings_) {
        if (setting.option == option) return &setting;
    }
    return nullptr;
}

// The cast only shares the search above; the result is const again, so nothing can be written
// through this overload.
const SettingInForce* GameMenu::setting(const OptionDescription* option) const {
    return const_cast<GameMenu*>(this)->setting(option);
}

void GameMenu::change(const OptionDescription* option, std::vector<std::string> values) {
    SettingInForce* changing = setting(option);
    // Choosing the value already in force is no change: the option is not marked and the note
    // stays as it was.
    if (changing == nullptr || changing->values == values) return;
    changing->values = std::move(values);
    // Each option is listed once however often it changes, in the order of the first change.
    if (std::find(changed_.begin(), changed_.end(), option) == changed_.end()) {
        changed_.push_back(option);
    }
    const bool given = std::find(facts_.fromCommandLine.begin(), facts_.fromCommandLine.end(),
                                 option->name) != facts_.fromCommandLine.end();
    // This sets or clears the note on every real change, so a caller with a note of its own must
    // write it after this call.
    note_ = given ? "set for now: the command line sets it again at the next start" : "";
}

// Hands over the values as they are now, so three volume steps since the last call give one entry
// with the last volume. The lookup cannot come back empty, because change lists an option only
// after finding it in the settings.
std::vector<SettingInForce> GameMenu::takeChanged() {
    std::vector<SettingInForce> changed;
    for (const OptionDescription* option : changed_) changed.push_back(*setting(option));
    changed_.clear();
    return changed;
}

// Works out what the player can press for `key` by asking, for each known name, what that name
// presses in the end. Looking only for bindings to `key` would also list names that a later
// binding has given to another key.
std::vector<std::string> GameMenu::keysOf(Key key) const {
    // The names bound (the laptop preset first, then the bindings in order),
    // each pressing what its last binding says; a key's own name presses it
    // unless a binding gives that key to another.
    std::vector<std::pair<std::string, std::optional<Key>>> bound;
    for (const SettingInForce& s : settings_) {
        if (s.option == nullptr) continue;
        if (s.option->name == kLaptopRow && isOn(s.values)) {
            for (const LaptopKey& laptop : kLaptopKeys) {
                bound.emplace_back(std::string(laptop.key), keyByName(laptop.standsFor));
            }
        }
    }
    // A second pass, so that bindings come after the laptop preset wherever the two rows stand in
    // the settings; the search from the back then lets a binding win over the preset.
    for (const SettingInForce& s : settings_) {
        if (s.option == nullptr || s.option->name != kBindRow) continue;
        for (const std::string& value : s.values) {
            Pair pair = splitPair(value);
            bound.emplace_back(std::move(pair.name), pair.key);
        }
    }
    const auto presses = [&bound](std::string_view name, std::optional<Key> natural) {
        // The last match decides: with "a=K" and then "a=L", a presses L. A binding whose key is
        // not known gives nullopt and does not fall back to `natural`, so such a name presses
        // nothing.
        for (auto it = bound.rbegin(); it != bound.rend(); ++it) {
            if (sameName(it->first, name)) return it->second;
        }
        return natural;
    };
    std::vector<std::string> names;
    const std::string own = keyName(key);
    if (!own.empty() && presses(own, key) == key) names.push_back(own);
    // A named pair, not a structured binding: clang before 16 cannot
    // capture one in a lambda, and the page is built with clang 14.
    for (const auto& pair : bound) {
        const std::string& name = pair.first;
        if (presses(name, std::nullopt) != key) continue;
        // A name bound twice, or bound as well as being the key's own, is shown once.
        const bool listed = std::any_of(names.begin(), names.end(), [&name](const std::string& n) {
            return sameName(n, name);
        });
        if (!listed) names.push_back(name);
    }
    return names;
}

// The counterpart of keysOf for the pad: a button not bound by the player does what the default
// table says. Button names are compared with their case here.
std::vector<std::string> GameMenu::buttonsOf(Key key) const {
    std::vector<std::pair<std::string, std::optional<Key>>> bound;
    for (const SettingInForce& s : settings_) {
        if (s.option == nullptr || s.option->name != kPadRow) continue;
        for (const std::string& value : s.values) {
            Pair pair = splitPair(value);
            bound.emplace_back(std::move(pair.name), pair.key);
        }
    }
    const auto presses = [&bound](std::string_view name) -> std::optional<Key> {
        for (auto it = bound.rbegin(); it != bound.rend(); ++it) {
            if (it->first == name) return it->second;
        }
        for (const PadBinding& binding : kDefaultPadBindings) {
            if (binding.name == name) return binding.key;
        }
        return std::nullopt;
    };
    std::vector<std::string> names;
    // Default buttons that still press the key come first, in the table's order, then the buttons
    // only the player's bindings name.
    for (const PadBinding& binding : kDefaultPadBindings) {
        if (presses(binding.name) == key) names.emplace_back(binding.name);
    }
    for (const auto& [name, pressed] : bound) {
        if (presses(name) == key && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

std::string GameMenu::valueText(const MenuEntry& shown) const {
    switch (shown.kind) {
        case MenuEntryKind::Setting: {
            const SettingInForce* s = setting(shown.option);
            // Not set: the program chooses (a window opens as it last closed).
            if (s == nullptr || s->values.empty()) return "auto";
            switch (shown.option->kind) {
                case OptionKind::Switch:
                case OptionKind::YesNo:
                    return isOn(s->values) ? "on" : "off";
                case OptionKind::Number:
                    // A percentage is shown with its sign, so "80" reads "80 %"; other numbers
                    // appear as stored.
                    return shown.option->values == "PERCENT" ? s->values.front() + " %"
                                                             : s->values.front();
                default:
                    return s->values.front();
            }
        }
        case MenuEntryKind::SoundOn: {
            const SettingInForce* s = setting(shown.option);
            // A volume that is unset or not a number counts as 0 and so as off, the same reading
            // choose() uses when it switches the sound.
            return s != nullptr && number(s->values).value_or(0) > 0 ? "on" : "off";
        }
        case MenuEntryKind::GameKey:
            return joined(keysOf(shown.key));
        case MenuEntryKind::PadButton:
            return joined(buttonsOf(shown.key));
        default:
            return {};
    }
}

// Computes the picture from the current state at each call and changes nothing, so it can be
// called at any rate. During a capture the selected line's help gives way to the instructions for
// the capture.
MenuView GameMenu::view() const {
    MenuView shown;
    const MenuPageDescription& described = page();
    shown.title = described.title;
    for (const MenuEntry& line : described.entries) {
        const bool given = line.option != nullptr &&
                           std::find(facts_.fromCommandLine.begin(), facts_.fromCommandLine.end(),
                                     line.option->name) != facts_.fromCommandLine.end();
        // Only plain settings carry the command-line mark; the sound line and the key lines share
        // options but do not show it.
        shown.lines.push_back({line.label, valueText(line), line.kind == MenuEntryKind::Page,
                               given && line.kind == MenuEntryKind::Setting});
    }
    shown.selected = selected_[static_cast<std::size_t>(&described - pages_.data())];
    const MenuEntry* chosen = entry();
    shown.help = chosen != nullptr ? chosen->help : "";
    shown.note = note_;
    if (capture_) {
        shown.capturing = true;
        const std::string label(labelOf(capture_->key));
        // A clash is set only for a key that has a label, so the sentence names a real action.
        if (capture_->clash) {
            shown.help = capture_->pressedName + " does " + std::string(labelOf(*capture_->clash)) +
                         " now: Enter swaps the two, Esc cancels";
        } else {
            shown.help =
                std::string(capture_->pad ? "press the pad button for " : "press the key for ") +
                label + " (Esc cancels)";
        }
    }
    return shown;
}

// A line outside the page is ignored, and the selection stays where it was.
void GameMenu::select(std::size_t line) {
    const MenuPageDescription& described = page();
    if (line < described.entries.size()) {
        selected_[static_cast<std::size_t>(&described - pages_.data())] = line;
    }
}

MenuOutcome GameMenu::press(MenuInput input) {
    if (capture_) {
        // Only a clash's answer comes here: the keys go to keyPressed.
        if (input == MenuInput::Choose && capture_->clash) {
            // A copy, because rebind takes the pressed name by reference and the reset destroys
            // the one held in the capture.
            const Capture clash = *capture_;
            capture_.reset();
            return rebind(clash.pad, clash.pressedName, clash.key, clash.clash);
        }
        if (input == MenuInput::Back) return cancelCapture();
        // Other inputs do nothing during a capture, so the selection cannot move off the line
        // being bound.
        return {};
    }
    const MenuPageDescription& described = page();
    // A reference into selected_, so the moves below are kept per page. The selection stops at
    // both ends instead of going round.
    std::size_t& at = selected_[static_cast<std::size_t>(&described - pages_.data())];
    switch (input) {
        case MenuInput::Up:
            if (at > 0) --at;
            note_.clear();
            return {};
        case MenuInput::Down:
            if (at + 1 < described.entries.size()) ++at;
            note_.clear();
            return {};
        case MenuInput::Left:
            return step(-1);
        case MenuInput::Right:
            return step(1);
        case MenuInput::Choose:
            return choose();
        case MenuInput::Back:
            note_.clear();
            if (at_ == MenuPageId::Main) return MenuOutcome{.close = true};
            // The main page's own selection was not touched, so the player lands on the entry that
            // led here.
            at_ = MenuPageId::Main;
            return {};
    }
    return {};
}

// Changes the selected setting by one step in `direction`, -1 or 1. The outcome says whether the
// value differs afterwards: a step against the end of a number's range reports no change.
MenuOutcome GameMenu::step(int direction) {
    const MenuEntry* chosen = entry();
    if (chosen == nullptr) return {};
    // On and off has only two states, so Left and Right both switch it.
    if (chosen->kind == MenuEntryKind::SoundOn) return choose();
    if (chosen->kind != MenuEntryKind::Setting) return {};
    const OptionDescription& option = *chosen->option;
    const SettingInForce* s = setting(&option);
    if (s == nullptr) return {};
    std::vector<std::string> values = s->values;
    switch (option.kind) {
        case OptionKind::Number: {
            const std::optional<int> now = number(values);
            // An unset number starts at the option's example, or at its low end if the example is
            // not a number; this first press only sets that start and takes no step.
            int next = now ? *now + direction * option.step
                           : number({std::string(option.example)}).value_or(option.low);
            // Steps land on whole steps from the low end, as the menu shows them.
            if (now && option.step > 1 && (next - option.low) % option.step != 0) {
                // With low 0 and step 10, a value of 45 goes right to 55 and back to 50, and goes
                // left to 35 and up to 40. Either way it reaches the nearest whole step in that
                // direction.
                next = direction > 0 ? next - (next - option.low) % option.step
                                     : next + option.step - (next - option.low) % option.step;
            }
            values = {std::to_string(std::clamp(next, option.low, option.high))};
            break;
        }
        case OptionKind::Switch:
        case OptionKind::YesNo:
            values = {isOn(values) ? "no" : "yes"};
            break;
        case OptionKind::Choice: {
            const std::vector<std::string_view> words = option.choices();
            if (words.empty()) return {};
            const auto now = values.empty() ? words.end()
                                            : std::find(words.begin(), words.end(), values.front());
            // A value that is unset or not among the words counts as the first word, and the step
            // is taken from there.
            std::size_t index =
                now == words.end() ? 0 : static_cast<std::size_t>(now - words.begin());
            // Going back is done as size - 1 steps forward, which keeps the unsigned sum from
            // falling below zero. With three words, index 0 goes right to 1 and left to (0 + 3 +
            // 2) % 3 = 2.
            index = (index + words.size() +
                     static_cast<std::size_t>(direction > 0 ? 1 : words.size() - 1)) %
                    words.size();
            values = {std::string(words[index])};
            break;
        }
        default:
            return {};
    }
    // Copied before the change, because `s` points at the very setting that change overwrites.
    const std::vector<std::string> before = s->values;
    change(&option, std::move(values));
    return MenuOutcome{.settingsChanged = setting(&option)->values != before};
}

MenuOutcome GameMenu::choose() {
    const MenuEntry* chosen = entry();
    if (chosen == nullptr) return {};
    note_.clear();
    switch (chosen->kind) {
        case MenuEntryKind::Resume:
            return MenuOutcome{.close = true};
        case MenuEntryKind::Page:
            at_ = chosen->page;
            return {};
        case MenuEntryKind::Setting:
            // Enter does nothing on a number, which only Left and Right move; other settings go
            // one step forward.
            if (chosen->option->kind == OptionKind::Number) return {};
            return step(1);
        case MenuEntryKind::SoundOn: {
            const SettingInForce* s = setting(chosen->option);
            if (s == nullptr) return {};
            const int volume = number(s->values).value_or(0);
            int next = 0;
            if (volume > 0) {
                // Remembered so that switching on again restores it: 70 goes to 0 and then back to
                // 70. If the sound was off before any volume was seen here, it comes on at the
                // option's highest value.
                volumeBeforeOff_ = volume;
            } else {
                next = volumeBeforeOff_ > 0 ? volumeBeforeOff_ : chosen->option->high;
            }
            change(chosen->option, {std::to_string(next)});
            return MenuOutcome{.settingsChanged = true};
        }
        case MenuEntryKind::GameKey:
        case MenuEntryKind::PadButton:
            // From here until the capture ends, the caller must send the next key to keyPressed or
            // the next button to buttonPressed, as the outcome asks.
            capture_ = Capture{.pad = chosen->kind == MenuEntryKind::PadButton, .key = chosen->key};
            return MenuOutcome{.awaitsKey = !capture_->pad, .awaitsButton = capture_->pad};
        case MenuEntryKind::Defaults: {
            bool changed = false;
            for (const SettingInForce& standard : facts_.defaults) {
                // The defaults cover other options too, but this line restores only those of the
                // Controls page.
                if (standard.option == nullptr || standard.option->menu != MenuPage::Controls)
                    continue;
                const SettingInForce* s = setting(standard.option);
                if (s == nullptr || s->values == standard.values) continue;
                change(standard.option, standard.values);
                changed = true;
            }
            // Replaces any note change() has left, and is empty when all was at its default
            // already.
            note_ = changed ? "the keys and buttons are the game's own again" : "";
            return MenuOutcome{.settingsChanged = changed};
        }
        case MenuEntryKind::Recording:
            return MenuOutcome{.close = true, .openRecording = chosen->index};
        case MenuEntryKind::Screenshot:
            return MenuOutcome{.screenshot = true};
        case MenuEntryKind::Quit:
            return MenuOutcome{.close = true, .quit = true};
        case MenuEntryKind::Text:
            return {};
    }
    return {};
}

MenuOutcome GameMenu::cancelCapture() {
    capture_.reset();
    note_.clear();
    return {};
}

// `natural` is the key that `name` presses when nothing is bound to it. Ignored unless a keyboard
// capture is waiting for its first key; once a clash is shown, press() takes the answer.
MenuOutcome GameMenu::keyPressed(const std::string& name, std::optional<Key> natural,
                                 bool windowKey) {
    if (!capture_ || capture_->pad || capture_->clash) return {};
    if (windowKey) {
        note_ = name + " is the window's own key: choose another";
        // The capture stays open, so the player can try another key at once.
        return MenuOutcome{.awaitsKey = true};
    }
    // What the key presses now: its binding's key, else its own.
    std::optional<Key> now = natural;
    for (const RebindableKey& rebindable : kRebindable) {
        const Key key = gameKeyFor(rebindable.use);
        const std::vector<std::string> names = keysOf(key);
        if (std::any_of(names.begin(), names.end(),
                        [&name](const std::string& n) { return sameName(n, name); })) {
            // A name that currently works one of the rebindable keys, through a binding or the
            // laptop preset, counts as that key instead of its natural one.
            now = key;
        }
    }
    return pressed(name, now);
}

MenuOutcome GameMenu::buttonPressed(const std::string& name) {
    if (!capture_ || !capture_->pad || capture_->clash) return {};
    // Buttons have no natural key, so one that works none of the rebindable keys stays empty and
    // is free to take. The default buttons are covered, since buttonsOf includes them.
    std::optional<Key> now;
    for (const RebindableKey& rebindable : kRebindable) {
        const Key key = gameKeyFor(rebindable.use);
        const std::vector<std::string> names = buttonsOf(key);
        if (std::find(names.begin(), names.end(), name) != names.end()) now = key;
    }
    return pressed(name, now);
}

// Decides what a captured key or button leads to: nothing if it already does the job, a question
// if it does another rebindable one, and otherwise the new binding. Needs an open capture, which
// both callers check. `target` is copied first because the capture is reset before it is used.
MenuOutcome GameMenu::pressed(const std::string& name, std::optional<Key> now) {
    const Key target = capture_->key;
    if (now == target) {
        note_ = name + " does that already";
        capture_.reset();
        return {};
    }
    if (now && !labelOf(*now).empty()) {
        // It does another of the game's keys: the player swaps or cancels.
        capture_->clash = *now;
        capture_->pressedName = name;
        // The capture stays open with the clash in it. Choose in press() then swaps the two, and
        // Back cancels.
        return MenuOutcome{.awaitsKey = !capture_->pad, .awaitsButton = capture_->pad};
    }
    const bool pad = capture_->pad;
    capture_.reset();
    return rebind(pad, name, target, std::nullopt);
}

// Edits a copy of the row's list and hands it to change in one go. Example of a swap: A does T and
// B does U, and the player gives B to T. `before` is A, the list gains "B=T" and then "A=U", and
// neither action is left without a key.
MenuOutcome GameMenu::rebind(bool pad, const std::string& name, Key target,
                             std::optional<Key> swapTo) {
    const std::string_view rowName = pad ? kPadRow : kBindRow;
    const auto row = std::find_if(settings_.begin(), settings_.end(), [rowName](const auto& s) {
        return s.option != nullptr && s.option->name == rowName;
    });
    if (row == settings_.end()) return {};
    // What did the game key before: on a swap, those now do the other one.
    std::vector<std::string> before = pad ? buttonsOf(target) : keysOf(target);
    // Otherwise the swap below would drop the new binding of `name` and send it to the other key.
    std::erase_if(before, [&name](const std::string& n) { return sameName(n, name); });

    std::vector<std::string> values = row->values;
    const auto drop = [&values](std::string_view dropped) {
        std::erase_if(values, [dropped](const std::string& value) {
            return sameName(splitPair(value).name, dropped);
        });
    };
    // The game key's old bindings go: the new key or button replaces them.
    std::erase_if(values,
                  [target](const std::string& value) { return splitPair(value).key == target; });
    // Removes what `name` was bound to, in any case of letters, so the list holds one binding for
    // it.
    drop(name);
    values.push_back(name + "=" + keyName(target));
    if (swapTo) {
        // All names that did the target move to the other key, including those that did it by
        // default and had no binding in the list.
        for (const std::string& old : before) {
            drop(old);
            values.push_back(old + "=" + keyName(*swapTo));
        }
    }
    change(row->option, std::move(values));
    // Written after change(), which sets the note itself.
    note_ = name + " does " + std::string(labelOf(target)) + " now";
    return MenuOutcome{.settingsChanged = true};
}

}  // namespace plix::realtime
