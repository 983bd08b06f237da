// The page's menu panel over the in-game menu's rules (game_menu.hpp): the
// same pages and entries, the same stepping of values and rebinding of keys
// and pad buttons, told to the page's script as JSON, which builds its HTML
// panel from it. It runs in a module of its own (plix3d_menu.wasm), which
// the page fetches when the panel first opens.
//
// The page keeps its settings itself (web/settings.js) by each row's page
// setting (OptionDescription::pageSetting); it hands them in as lines and
// takes back the ones the menu changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/realtime/game_menu.hpp"
#include "shared/option_description.hpp"

namespace plix::web {

// `settings` with the page's own values: `lines` holds PAGESETTING=VALUE
// lines ('\n' between them), one a value; a row named by one or more lines
// takes their values in order, the others keep theirs.
std::vector<SettingInForce> withPageValues(std::vector<SettingInForce> settings,
                                           std::string_view lines);

class PageMenu {
  public:
    PageMenu(std::vector<SettingInForce> settings, realtime::MenuFacts facts);

    // Each call below answers with JSON, valid until the next call.
    // The top page, as view() tells it.
    const std::string& open();
    // The page shown: {"page", "title", "lines": [{"line", "label",
    // "value", "help", "kind", "opens", "inBrowser", "fromCommandLine"}],
    // "selected", "help", "note", "capturing", "awaitsButton", "clash"}.
    const std::string& view();
    // Line `line` chosen (the panel's focus), then `input` (MenuInput's
    // number): {"close", "settingsChanged", "screenshot", "awaitsKey",
    // "awaitsButton", "view"}.
    const std::string& press(int input, int line);
    // While a key is awaited: the keydown's key as the browser names it.
    const std::string& key(std::string_view domKey);
    // While a pad button is awaited: the button's index in the standard layout.
    const std::string& button(int index);
    // Esc while a key or a button is awaited.
    const std::string& cancel();
    // The settings changed since the last call, by their page setting:
    // {"volume": ["90"], "keys": ["z=Ins"]}.
    const std::string& changed();

  private:
    const std::string& outcome(const realtime::MenuOutcome& done);

    realtime::GameMenu menu_;
    realtime::MenuFacts facts_;
    std::string answer_;
};

}  // namespace plix::web
