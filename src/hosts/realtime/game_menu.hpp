// The in-game menu's rules, without a display: its pages and lines, the
// selection, how a key or button changes a setting, and the rebinding of the
// game's keys and the pad's buttons. The window draws what view() gives and
// feeds it the player's presses; the browser builds its panel from the same
// pages (menuDescription).
//
// Its settings are the option table's rows (RunConfig::settings): a row
// with a menu page (OptionDescription::menu) appears on that page and is
// changed by its kind, so a setting added to the table later needs nothing
// here. The entries that are no settings (Resume, Recordings, Records,
// Screenshot, Keys help, Quit) are the menu's own.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/program.hpp"
#include "machine/keyboard.hpp"
#include "shared/option_description.hpp"

namespace plix::realtime {

// What a line of the menu is.
enum class MenuEntryKind {
    Resume,      // closes the menu
    Page,        // opens another page
    Setting,     // a setting of the option table, changed by its kind
    SoundOn,     // the sound on or off (the volume to 0 and back)
    GameKey,     // the key that presses a game key, rebound by pressing a new one
    PadButton,   // the pad button that presses a game key, rebound by pressing it
    Defaults,    // the controls back to their defaults
    Recording,   // one recording of the history, opened in the replay viewer
    Screenshot,  // saves the game's screen
    Quit,        // ends the run as a closed window does
    Text,        // a line to read (records, keys help)
};

// The pages, the first of them the menu's top.
enum class MenuPageId { Main, Sound, Display, Controls, Recordings, Records, KeysHelp };

struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::Text;
    std::string label = {};
    // What it does, in a line or two ('\n' between lines).
    std::string help = {};
    // Setting: the row; GameKey and PadButton: the row of the bindings.
    const OptionDescription* option = nullptr;
    MenuPageId page = MenuPageId::Main;  // Page: the page it opens
    Key key = {};                        // GameKey, PadButton: the game's key
    std::size_t index = 0;               // Recording: which one
    // Whether a browser's panel shows it: a setting's line has a place
    // there when its row names a page setting; Records and Quit have none.
    bool inBrowser = true;
};

struct MenuPageDescription {
    MenuPageId id = MenuPageId::Main;
    std::string title;
    std::vector<MenuEntry> entries = {};
};

// One recording of the history as the menu lists it.
struct MenuRecording {
    std::string label;  // date, length, level and round reached
    std::string path;
};

// What the menu is built from, besides the settings: what the host can do
// and what it has to show.
struct MenuFacts {
    // The settings' values when no one sets them (the option table's own).
    std::vector<SettingInForce> defaults;
    // Settings the command line gave ("--volume"): marked, and the menu
    // says the command line wins again at the next start.
    std::vector<std::string> fromCommandLine;
    bool canShowRecordings = true;
    std::vector<MenuRecording> recordings;
    // Records, one line each; the keys' help, one line each.
    std::vector<std::string> records;
    std::vector<std::string> keysHelp;
};

// The pages with their entries for `settings` (the rows the menu shows).
std::vector<MenuPageDescription> menuDescription(const std::vector<SettingInForce>& settings,
                                                 const MenuFacts& facts);

// One line as the menu shows it.
struct MenuLine {
    std::string label;
    std::string value;   // empty for a line without one
    bool opens = false;  // leads to a page
    bool fromCommandLine = false;
};

struct MenuView {
    std::string title;
    std::vector<MenuLine> lines;
    std::size_t selected = 0;
    // What the selected line does; or, while a key is awaited, what to press.
    std::string help;
    // A passing word (a key that cannot be bound, a settings file not saved).
    std::string note;
    bool capturing = false;
};

// What the host must do after a press.
struct MenuOutcome {
    bool close = false;            // the menu closes
    bool settingsChanged = false;  // settings() changed: apply them now
    bool screenshot = false;
    bool quit = false;
    std::optional<std::size_t> openRecording = std::nullopt;  // of MenuFacts::recordings
    // A key (CaptureKind::Key) or button (Button) is awaited for a rebinding.
    bool awaitsKey = false;
    bool awaitsButton = false;
};

enum class MenuInput { Up, Down, Left, Right, Choose, Back };

// The characters a line of the menu holds at every size, and `text` broken
// into lines of at most `columns` characters at its spaces.
inline constexpr int kMenuColumns = 36;
std::vector<std::string> wrapMenuText(const std::string& text, int columns);

// The game keys the menu rebinds, with their lines' names.
struct RebindableKey {
    GameKeyUse use;
    std::string_view label;
};
std::span<const RebindableKey> rebindableKeys();

class GameMenu {
  public:
    GameMenu(std::vector<SettingInForce> settings, MenuFacts facts);

    // Opens at the top page with the first line chosen.
    void open();
    MenuOutcome press(MenuInput input);

    // While a rebinding awaits a key: the key the player pressed, by the
    // desktop name its binding is written with, the PC key it presses with
    // no binding (if any), and whether it is one of the window's own keys
    // (those cannot be bound). Esc cancels.
    MenuOutcome keyPressed(const std::string& name, std::optional<Key> natural, bool windowKey);
    // While a rebinding awaits a pad button: the button's name.
    MenuOutcome buttonPressed(const std::string& name);
    // Esc while a key is awaited, and the Back button while a button is.
    MenuOutcome cancelCapture();

    // Chooses line `line` of the page shown (the mouse points at it).
    void select(std::size_t line);
    // A rebinding awaits a pad button (not a key); a clash awaits its answer.
    bool awaitsButton() const { return capture_ && capture_->pad; }
    bool clashAwaited() const { return capture_ && capture_->clash; }

    MenuView view() const;
    void setNote(std::string note) { note_ = std::move(note); }
    // The host's facts changed (the recordings, the records).
    void setFacts(MenuFacts facts);
    // The setting `name` ("--volume") has these values now, changed outside
    // the menu (which neither saves them nor counts them as its change).
    void setValues(std::string_view name, std::vector<std::string> values);

    // The settings as they stand now.
    const std::vector<SettingInForce>& settings() const { return settings_; }
    // The settings the menu changed since the last call, taken once.
    std::vector<SettingInForce> takeChanged();

  private:
    struct Capture {
        bool pad = false;
        Key key = {};  // the game's key being rebound
        // The key or button pressed does this other game key already: the
        // player's answer, swap or cancel, is awaited.
        std::optional<Key> clash = std::nullopt;
        std::string pressedName = {};
    };

    const MenuPageDescription& page() const;
    const MenuEntry* entry() const;
    SettingInForce* setting(const OptionDescription* option);
    const SettingInForce* setting(const OptionDescription* option) const;
    std::string valueText(const MenuEntry& entry) const;
    void rebuild();
    void change(const OptionDescription* option, std::vector<std::string> values);
    MenuOutcome step(int direction);
    MenuOutcome choose();
    MenuOutcome pressed(const std::string& name, std::optional<Key> now);
    MenuOutcome rebind(bool pad, const std::string& name, Key target, std::optional<Key> swapTo);
    std::vector<std::string> keysOf(Key key) const;
    std::vector<std::string> buttonsOf(Key key) const;

    std::vector<SettingInForce> settings_;
    MenuFacts facts_;
    std::vector<MenuPageDescription> pages_;
    MenuPageId at_ = MenuPageId::Main;
    // The line chosen on each page, kept while the menu is open.
    std::vector<std::size_t> selected_;
    std::vector<const OptionDescription*> changed_;
    std::optional<Capture> capture_;
    std::string note_;
    int volumeBeforeOff_ = 0;
};

}  // namespace plix::realtime
