/*
 * Drives the game menu from the page's input and tells its state as JSON text. The page's stored
 * values are merged into the settings first, and a PageMenu is then built over a settings list.
 * Presses, keys, buttons and cancels go to the menu, and outcome() wraps what it reports around a
 * fresh view(). The public calls all build their text in the one string answer_, so each
 * overwrites the answer before it.
 */
#include "hosts/web/page_menu.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "hosts/web/web_keys.hpp"
#include "hosts/web/web_pad.hpp"

namespace plix::web {

namespace {

using realtime::MenuEntryKind;
using realtime::MenuPageId;

// `text` as a JSON string, quotes included.
std::string json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // char may be signed: without the cast, the bytes of a UTF-8 character would compare below
        // 0x20 and be escaped one by one. As it is they pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string_view yes(bool on) {
    return on ? "true" : "false";
}

// These names are part of the JSON the page's script reads, so renaming one changes what it
// receives. The return after the switch answers for a value outside the enumerators.
std::string_view pageName(MenuPageId id) {
    switch (id) {
        case MenuPageId::Main:
            return "main";
        case MenuPageId::Sound:
            return "sound";
        case MenuPageId::Display:
            return "display";
        case MenuPageId::Controls:
            return "controls";
        case MenuPageId::Recordings:
            return "recordings";
        case MenuPageId::Records:
            return "records";
        case MenuPageId::KeysHelp:
            return "keysHelp";
    }
    return "main";
}

// Also part of the JSON. A kind added to the enum needs a case here, or it is told as plain text.
std::string_view kindName(MenuEntryKind kind) {
    switch (kind) {
        case MenuEntryKind::Resume:
            return "resume";
        case MenuEntryKind::Page:
            return "page";
        case MenuEntryKind::Setting:
            return "setting";
        case MenuEntryKind::SoundOn:
            return "soundOn";
        case MenuEntryKind::GameKey:
            return "gameKey";
        case MenuEntryKind::PadButton:
            return "padButton";
        case MenuEntryKind::Defaults:
            return "defaults";
        case MenuEntryKind::Recording:
            return "recording";
        case MenuEntryKind::Screenshot:
            return "screenshot";
        case MenuEntryKind::Quit:
            return "quit";
        case MenuEntryKind::Text:
            return "text";
    }
    return "text";
}

}  // namespace

// Lines are split at the first '=' alone, so "keys=z=Ins" gives the row "keys" the value "z=Ins".
// Lines without '=', without a name or with a name no row has are skipped. With "keys=a\nkeys=b"
// the first line clears the row's old values and the second appends, leaving a and b.
std::vector<SettingInForce> withPageValues(std::vector<SettingInForce> settings,
                                           std::string_view lines) {
    // The rows already cleared, known by their option's address.
    std::vector<const OptionDescription*> given;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        // The last line may lack its '\n': end is then npos and the rest is used up, which ends
        // the loop.
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        const std::size_t equals = line.find('=');
        // Turning away empty names also keeps a line from matching a row whose pageSetting is
        // empty.
        if (equals == std::string_view::npos || equals == 0) continue;
        const std::string_view name = line.substr(0, equals);
        const auto row = std::find_if(settings.begin(), settings.end(), [name](const auto& s) {
            return s.option != nullptr && s.option->pageSetting == name;
        });
        if (row == settings.end()) continue;
        // The first line for a row replaces its values; the next ones add to them.
        if (std::find(given.begin(), given.end(), row->option) == given.end()) {
            given.push_back(row->option);
            row->values.clear();
        }
        row->values.emplace_back(line.substr(equals + 1));
    }
    return settings;
}

// menu_ is declared before facts_ and so is initialised first: it gets the facts before they are
// moved from. Reordering the two members would hand it moved-from facts.
PageMenu::PageMenu(std::vector<SettingInForce> settings, realtime::MenuFacts facts)
    : menu_(std::move(settings), facts), facts_(std::move(facts)) {}

const std::string& PageMenu::open() {
    menu_.open();
    return view();
}

const std::string& PageMenu::view() {
    const realtime::MenuView shown = menu_.view();
    const std::vector<realtime::MenuPageDescription> pages =
        realtime::menuDescription(menu_.settings(), facts_);
    // The view carries no page id, so the page is found by its title; titles must therefore differ
    // between pages. When none matches, the page is told as "main" and its lines go without entry
    // details.
    const auto described = std::find_if(pages.begin(), pages.end(), [&shown](const auto& page) {
        return page.title == shown.title;
    });
    answer_ = "{\"page\":";
    answer_ += json(pageName(described != pages.end() ? described->id : MenuPageId::Main));
    answer_ += ",\"title\":" + json(shown.title) + ",\"lines\":[";
    for (std::size_t i = 0; i < shown.lines.size(); ++i) {
        const realtime::MenuLine& line = shown.lines[i];
        // Line i is paired with entry i, which relies on both lists having the same order. A line
        // beyond the entries is told as kind "text", with empty help and setting, and as usable in
        // the browser.
        const realtime::MenuEntry* entry = described != pages.end() && i < described->entries.size()
                                               ? &described->entries[i]
                                               : nullptr;
        if (i > 0) answer_ += ',';
        answer_ += "{\"line\":" + std::to_string(i) + ",\"label\":" + json(line.label);
        answer_ += ",\"value\":" + json(line.value);
        answer_ += ",\"help\":" + json(entry != nullptr ? entry->help : "");
        answer_ +=
            ",\"kind\":" + json(kindName(entry != nullptr ? entry->kind : MenuEntryKind::Text));
        answer_ +=
            ",\"setting\":" +
            json(entry != nullptr && entry->option != nullptr ? entry->option->pageSetting : "");
        answer_ += ",\"opens\":" + std::string(yes(line.opens));
        answer_ += ",\"inBrowser\":" + std::string(yes(entry == nullptr || entry->inBrowser));
        answer_ += ",\"fromCommandLine\":" + std::string(yes(line.fromCommandLine)) + "}";
    }
    answer_ += "],\"selected\":" + std::to_string(shown.selected);
    answer_ += ",\"help\":" + json(shown.help) + ",\"note\":" + json(shown.note);
    answer_ += ",\"capturing\":" + std::string(yes(shown.capturing));
    answer_ += ",\"awaitsButton\":" + std::string(yes(menu_.awaitsButton()));
    answer_ += ",\"clash\":" + std::string(yes(menu_.clashAwaited())) + "}";
    return answer_;
}

// Takes the outcome of a step already made on the menu, so the view inside it shows the state
// after that step.
const std::string& PageMenu::outcome(const realtime::MenuOutcome& done) {
    std::string head = "{\"close\":" + std::string(yes(done.close));
    head += ",\"settingsChanged\":" + std::string(yes(done.settingsChanged));
    head += ",\"screenshot\":" + std::string(yes(done.screenshot));
    head += ",\"awaitsKey\":" + std::string(yes(done.awaitsKey));
    head += ",\"awaitsButton\":" + std::string(yes(done.awaitsButton));
    head += ",\"view\":";
    // view() overwrites answer_, which is why the head is kept in a string of its own until the
    // two are joined.
    view();
    answer_ = head + answer_ + "}";
    return answer_;
}

const std::string& PageMenu::press(int input, int line) {
    // A negative line leaves the selection as it is.
    if (line >= 0) menu_.select(static_cast<std::size_t>(line));
    // The range check comes before the cast and counts on Back being the last MenuInput. A number
    // outside it presses nothing, but the line chosen above stays selected and shows in the
    // answer.
    if (input < 0 || input > static_cast<int>(realtime::MenuInput::Back)) return outcome({});
    return outcome(menu_.press(static_cast<realtime::MenuInput>(input)));
}

const std::string& PageMenu::key(std::string_view domKey) {
    // Escape is tested before the name lookup, so it cancels and is never offered for binding.
    if (domKey == "Escape" || domKey == "Esc") return cancel();
    const std::string name(webKeyName(domKey));
    if (name.empty()) {
        // The note has to be set before outcome() builds the view that shows it. The menu is not
        // told of the key, and awaitsKey tells the page to go on waiting for another.
        menu_.setNote(std::string(domKey) + " cannot be bound: choose another key");
        return outcome(realtime::MenuOutcome{.awaitsKey = true});
    }
    return outcome(menu_.keyPressed(name, naturalKey(domKey), pageOwnKey(domKey)));
}

const std::string& PageMenu::button(int index) {
    const std::string_view name = padButtonName(index);
    // An index without a name does not reach the menu; the page is told to keep waiting for a
    // button.
    if (name.empty()) return outcome(realtime::MenuOutcome{.awaitsButton = true});
    return outcome(menu_.buttonPressed(std::string(name)));
}

const std::string& PageMenu::cancel() {
    return outcome(menu_.cancelCapture());
}

const std::string& PageMenu::changed() {
    answer_ = "{";
    // Settings without a page name are skipped, so the comma depends on what has been written and
    // not on the position: a skipped first setting leaves no leading comma.
    bool first = true;
    for (const SettingInForce& setting : menu_.takeChanged()) {
        if (setting.option == nullptr || setting.option->pageSetting.empty()) continue;
        if (!first) answer_ += ',';
        first = false;
        answer_ += json(setting.option->pageSetting) + ":[";
        for (std::size_t i = 0; i < setting.values.size(); ++i) {
            if (i > 0) answer_ += ',';
            answer_ += json(setting.values[i]);
        }
        answer_ += ']';
    }
    answer_ += '}';
    return answer_;
}

}  // namespace plix::web
