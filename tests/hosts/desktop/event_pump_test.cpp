// The window's event rules in each mode (playing, paused, a stop waiting to
// be dismissed): the host's keys, the game's keys and text, the layer over
// the picture, the focus, the game controllers and the quit request.
#include "hosts/desktop/event_pump.hpp"

#include <SDL.h>
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hosts/desktop/menu_overlay.hpp"

namespace plix::desktop {
namespace {

using Log = std::vector<std::string>;

// What the window was asked to do and what reached the game, in order.
struct Recorder final : PumpServices, KeyInput {
    void saveScreenshot() override { log.push_back("screenshot"); }
    void changeVolume(int step) override { log.push_back("volume " + std::to_string(step)); }
    void toggleMute() override { log.push_back("mute"); }
    void toggleFullscreen() override { log.push_back("fullscreen"); }
    void takePadEvent(const SDL_Event&, KeyInput* keys) override {
        log.push_back(keys != nullptr ? "pad with keys" : "pad without keys");
    }
    void takeDisplayEvent(const SDL_Event&) override { log.push_back("display"); }
    void redraw() override { log.push_back("redraw"); }
    std::optional<SystemKeyNote> systemKeyNote(const SDL_Event&) override {
        if (notes.empty()) return std::nullopt;
        const SystemKeyNote note = notes.front();
        notes.pop_front();
        return note;
    }
    void pressKey(Key key) override {
        log.push_back(key.code != 0 ? std::string("key ") + static_cast<char>(key.code)
                                    : "key scan " + std::to_string(key.scan));
    }
    void pressBreak() override { log.push_back("break"); }

    Log take() { return std::exchange(log, {}); }
    Log log;
    // The window system's notes, one per system event.
    std::deque<SystemKeyNote> notes;
};

KeyTranslator plainKeys() {
    auto made = KeyTranslator::make(false, {});
    EXPECT_TRUE(std::holds_alternative<KeyTranslator>(made));
    return std::get<KeyTranslator>(std::move(made));
}

SDL_Event keyDown(SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event text(const char* typed) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, typed, sizeof event.text.text - 1);
    return event;
}

SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<std::uint8_t>(id);
    return event;
}

SDL_Event ofType(std::uint32_t type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

const char* nameOf(PumpMode mode) {
    switch (mode) {
        case PumpMode::Playing:
            return "playing";
        case PumpMode::Paused:
            return "paused";
        case PumpMode::Dismissing:
            return "dismissing";
    }
    return "?";
}

struct Pump {
    Recorder recorder;
    EventPump pump{plainKeys(), recorder, true};
    PumpStep take(PumpMode mode, const SDL_Event& event) {
        return pump.take(mode, event, recorder);
    }
};

constexpr PumpMode kPlaying = PumpMode::Playing;
constexpr PumpMode kPaused = PumpMode::Paused;
constexpr PumpMode kDismissing = PumpMode::Dismissing;
constexpr std::uint16_t kCtrl = KMOD_LCTRL;
constexpr std::uint16_t kAlt = KMOD_LALT;

// Which keys act in which mode, and what they do.
struct KeyCase {
    PumpMode mode;
    SDL_Keycode key;
    std::uint16_t modifiers;
    bool repeat;
    PumpStep step;
    Log log;
};
const KeyCase kKeyCases[] = {
    // Screenshots, in every mode, once per press, with Ctrl or without.
    {kPlaying, SDLK_F12, KMOD_NONE, false, PumpStep::GoOn, {"screenshot"}},
    {kPlaying, SDLK_F12, KMOD_NONE, true, PumpStep::GoOn, {}},
    {kPlaying, SDLK_PRINTSCREEN, kCtrl, false, PumpStep::GoOn, {"screenshot"}},
    {kPaused, SDLK_F12, KMOD_NONE, false, PumpStep::GoOn, {"screenshot"}},
    {kDismissing, SDLK_PRINTSCREEN, KMOD_NONE, false, PumpStep::GoOn, {"screenshot"}},
    // Pause asks for a pause and ends it; Ctrl+Pause is the game's Ctrl+Break.
    {kPlaying, SDLK_PAUSE, KMOD_NONE, false, PumpStep::Pause, {}},
    {kPlaying, SDLK_PAUSE, KMOD_NONE, true, PumpStep::GoOn, {}},
    {kPlaying, SDLK_PAUSE, kCtrl, false, PumpStep::GoOn, {"break"}},
    {kPaused, SDLK_PAUSE, KMOD_NONE, false, PumpStep::Resume, {}},
    {kPaused, SDLK_PAUSE, KMOD_NONE, true, PumpStep::GoOn, {}},
    {kPaused, SDLK_PAUSE, kCtrl, false, PumpStep::GoOn, {}},
    {kDismissing, SDLK_PAUSE, KMOD_NONE, false, PumpStep::GoOn, {}},
    {kDismissing, SDLK_PAUSE, kCtrl, false, PumpStep::Dismiss, {}},
    // The volume in every mode; its steps repeat while held, Ctrl+M does not.
    {kPlaying, SDLK_MINUS, kCtrl, true, PumpStep::GoOn, {"volume -10"}},
    {kPlaying, SDLK_KP_PLUS, kCtrl, false, PumpStep::GoOn, {"volume 10"}},
    {kPlaying, SDLK_EQUALS, KMOD_RCTRL, false, PumpStep::GoOn, {"volume 10"}},
    {kPlaying, SDLK_m, kCtrl, false, PumpStep::GoOn, {"mute"}},
    {kPlaying, SDLK_m, kCtrl, true, PumpStep::GoOn, {}},
    {kPaused, SDLK_KP_MINUS, kCtrl, false, PumpStep::GoOn, {"volume -10"}},
    {kPaused, SDLK_m, kCtrl, false, PumpStep::GoOn, {"mute"}},
    {kDismissing, SDLK_MINUS, kCtrl, true, PumpStep::GoOn, {"volume -10"}},
    {kDismissing, SDLK_m, kCtrl, false, PumpStep::GoOn, {"mute"}},
    // Minus without Ctrl is the game's, as text.
    {kPlaying, SDLK_MINUS, KMOD_NONE, false, PumpStep::GoOn, {}},
    // F1 is the window's: it asks for the menu (a pause) while the game
    // plays, once per press; the game never hears it.
    {kPlaying, SDLK_F1, KMOD_NONE, false, PumpStep::Pause, {}},
    {kPlaying, SDLK_F1, KMOD_NONE, true, PumpStep::GoOn, {}},
    // Alt+Enter, in every mode, once per press.
    {kPlaying, SDLK_RETURN, kAlt, false, PumpStep::GoOn, {"fullscreen"}},
    {kPlaying, SDLK_RETURN, kAlt, true, PumpStep::GoOn, {}},
    {kPaused, SDLK_KP_ENTER, kAlt, false, PumpStep::GoOn, {"fullscreen"}},
    {kPaused, SDLK_RETURN, kAlt | kCtrl, false, PumpStep::GoOn, {"fullscreen"}},
    {kDismissing, SDLK_RETURN, kAlt, false, PumpStep::GoOn, {"fullscreen"}},
    // The game's keys: to the game while it plays, repeats too; dropped
    // while paused; any of them dismisses a stop, once per press.
    {kPlaying, SDLK_INSERT, KMOD_NONE, false, PumpStep::GoOn, {"key scan 82"}},
    {kPlaying, SDLK_INSERT, KMOD_NONE, true, PumpStep::GoOn, {"key scan 82"}},
    {kPlaying, SDLK_ESCAPE, KMOD_NONE, false, PumpStep::GoOn, {"key \x1b"}},
    {kPaused, SDLK_INSERT, KMOD_NONE, false, PumpStep::GoOn, {}},
    {kPaused, SDLK_ESCAPE, KMOD_NONE, false, PumpStep::GoOn, {}},
    {kDismissing, SDLK_x, KMOD_NONE, false, PumpStep::Dismiss, {}},
    {kDismissing, SDLK_ESCAPE, KMOD_NONE, false, PumpStep::Dismiss, {}},
    {kDismissing, SDLK_a, kCtrl, false, PumpStep::Dismiss, {}},
    {kDismissing, SDLK_x, KMOD_NONE, true, PumpStep::GoOn, {}},
    // Shift, Ctrl, Alt and Super alone dismiss nothing.
    {kDismissing, SDLK_LSHIFT, KMOD_LSHIFT, false, PumpStep::GoOn, {}},
    {kDismissing, SDLK_RCTRL, KMOD_RCTRL, false, PumpStep::GoOn, {}},
    {kDismissing, SDLK_LALT, KMOD_LALT, false, PumpStep::GoOn, {}},
    {kDismissing, SDLK_RGUI, KMOD_RGUI, false, PumpStep::GoOn, {}},
};

TEST(EventPump, KeysActByMode) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(testing::Message() << nameOf(c.mode) << " " << SDL_GetKeyName(c.key) << " mod "
                                        << c.modifiers << (c.repeat ? " repeat" : ""));
        Pump pump;
        EXPECT_EQ(pump.take(c.mode, keyDown(c.key, c.modifiers, c.repeat)), c.step);
        EXPECT_EQ(pump.recorder.take(), c.log);
        EXPECT_EQ(pump.pump.pauseAsked(), c.step == PumpStep::Pause);
    }
}

TEST(EventPump, TextReachesTheGameOnlyWhileItPlays) {
    Pump pump;
    EXPECT_EQ(pump.take(kPlaying, text("a")), PumpStep::GoOn);
    EXPECT_EQ(pump.recorder.take(), Log{"key a"});
    // Text is no key press of its own: it neither reaches a paused game nor
    // dismisses a stop.
    EXPECT_EQ(pump.take(kPaused, text("a")), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kDismissing, text("a")), PumpStep::GoOn);
    EXPECT_EQ(pump.recorder.take(), Log{});
}

// One step of the window system and SDL: the system's note (a key's code,
// or the codes down as the focus or the pointer came) and, for a key down,
// the SDL key event and the text it makes.
struct HeldStep {
    SystemKeyNote::Kind kind;
    std::vector<int> codes;
    SDL_Keycode key = SDLK_UNKNOWN;
    const char* typed = nullptr;
    bool repeat = false;
};

struct HeldCase {
    const char* what;
    std::vector<HeldStep> steps;
    Log log;
};

constexpr auto kFocused = SystemKeyNote::Kind::Focused;
constexpr auto kUnfocused = SystemKeyNote::Kind::Unfocused;
constexpr auto kKeysDown = SystemKeyNote::Kind::KeysDown;
constexpr auto kDown = SystemKeyNote::Kind::Down;
constexpr auto kUp = SystemKeyNote::Kind::Up;
constexpr int kEscCode = 9;
constexpr int kTwoCode = 11;
constexpr int kF12Code = 96;

TEST(EventPump, AKeyIsAPressOnlyWhenItGoesDownWithTheFocus) {
    const HeldStep focusWithEsc[] = {{kFocused, {}}, {kKeysDown, {kEscCode}}};
    const HeldStep escDown{kDown, {kEscCode}, SDLK_ESCAPE};
    const HeldStep escRepeats{kDown, {kEscCode}, SDLK_ESCAPE, nullptr, true};
    const HeldStep twoDown{kDown, {kTwoCode}, SDLK_2, "2"};
    const HeldStep f12Down{kDown, {kF12Code}, SDLK_F12};
    const HeldCase cases[] = {
        {"Esc held from the launcher repeats into the window: no press",
         {focusWithEsc[0], focusWithEsc[1], escDown, escRepeats},
         {}},
        {"released, then pressed in the window: a press",
         {focusWithEsc[0], focusWithEsc[1], escDown, {kUp, {kEscCode}}, escDown},
         {"key \x1b"}},
        {"released before it repeated, then pressed: a press",
         {focusWithEsc[0], focusWithEsc[1], {kUp, {kEscCode}}, escDown},
         {"key \x1b"}},
        {"a held 2 types no text, a held F12 saves no screenshot",
         {{kFocused, {}}, {kKeysDown, {kTwoCode, kF12Code}}, twoDown, f12Down},
         {}},
        {"another key pressed while one is held: a press",
         {focusWithEsc[0], focusWithEsc[1], twoDown, escDown},
         {"key 2"}},
        {"a key held when the focus comes back: no press",
         {{kFocused, {}},
          {kKeysDown, {}},
          {kUnfocused, {}},
          {kFocused, {}},
          {kKeysDown, {kTwoCode}},
          twoDown},
         {}},
        {"the keys down as the pointer comes in, the focus kept: presses",
         {{kFocused, {}}, {kKeysDown, {}}, {kKeysDown, {kTwoCode}}, twoDown},
         {"key 2"}},
        {"nothing down at the focus: every key a press",
         {{kFocused, {}}, {kKeysDown, {}}, twoDown, f12Down},
         {"key 2", "screenshot"}},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pump pump;
        for (const HeldStep& s : c.steps) {
            SystemKeyNote note{s.kind, 0, {}};
            if (s.kind == kKeysDown) {
                for (const int code : s.codes) note.keys.set(static_cast<std::size_t>(code));
            } else if (!s.codes.empty()) {
                note.code = s.codes.front();
            }
            pump.recorder.notes.push_back(note);
            EXPECT_EQ(pump.take(kPlaying, ofType(SDL_SYSWMEVENT)), PumpStep::GoOn);
            if (s.key != SDLK_UNKNOWN) {
                EXPECT_EQ(pump.take(kPlaying, keyDown(s.key, KMOD_NONE, s.repeat)), PumpStep::GoOn);
            }
            if (s.typed != nullptr) {
                EXPECT_EQ(pump.take(kPlaying, text(s.typed)), PumpStep::GoOn);
            }
        }
        EXPECT_EQ(pump.recorder.take(), c.log);
    }
}

// A layer that takes the keys and pad buttons it was given, and writes
// down what the mouse did.
struct TakingOverlay final : Overlay {
    void draw(OverlayCanvas&) override {}
    bool takeKey(const SDL_KeyboardEvent& key) override {
        asked.push_back(key.keysym.sym);
        return taken.contains(key.keysym.sym);
    }
    bool takePadButton(SDL_GameControllerButton button) override {
        return takenButtons.contains(button);
    }
    void takePointer(const PointerEvent& pointer) override {
        static constexpr const char* kKinds[] = {"press", "move", "release"};
        pointers.push_back(std::string(kKinds[static_cast<int>(pointer.kind)]) + " " +
                           std::to_string(pointer.x) + "," + std::to_string(pointer.y) +
                           (pointer.held ? " held" : ""));
    }
    std::set<SDL_Keycode> taken;
    std::set<SDL_GameControllerButton> takenButtons;
    std::vector<SDL_Keycode> asked;
    Log pointers;
};

TEST(EventPump, AShownOverlayHasTheFirstSayOverEveryKey) {
    Pump pump;
    TakingOverlay overlay;
    overlay.taken = {SDLK_a, SDLK_F12, SDLK_PAUSE, SDLK_x};
    pump.pump.showOverlay(&overlay);

    // Taken: neither the window, the game, nor the mode sees the key or its
    // text; the layer is drawn again.
    EXPECT_EQ(pump.take(kPlaying, keyDown(SDLK_F12)), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, keyDown(SDLK_a)), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, text("a")), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, keyDown(SDLK_PAUSE)), PumpStep::GoOn);
    EXPECT_FALSE(pump.pump.pauseAsked());
    EXPECT_EQ(pump.take(kPaused, keyDown(SDLK_PAUSE)), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kDismissing, keyDown(SDLK_x)), PumpStep::GoOn);
    EXPECT_EQ(pump.recorder.take(), (Log{"redraw", "redraw", "redraw", "redraw", "redraw"}));

    // Left: the keys go on as without the layer, text included.
    EXPECT_EQ(pump.take(kPlaying, keyDown(SDLK_b)), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, text("b")), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, keyDown(SDLK_INSERT)), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kDismissing, keyDown(SDLK_y)), PumpStep::Dismiss);
    EXPECT_EQ(pump.recorder.take(), (Log{"key b", "key scan 82"}));
    EXPECT_EQ(overlay.asked, (std::vector<SDL_Keycode>{SDLK_F12, SDLK_a, SDLK_PAUSE, SDLK_PAUSE,
                                                       SDLK_x, SDLK_b, SDLK_INSERT, SDLK_y}));

    // Gone: it is asked no more.
    pump.pump.showOverlay(nullptr);
    EXPECT_EQ(pump.take(kPlaying, keyDown(SDLK_a)), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, text("a")), PumpStep::GoOn);
    EXPECT_EQ(pump.recorder.take(), Log{"key a"});
    EXPECT_EQ(overlay.asked.size(), 8u);
}

SDL_Event mouse(std::uint32_t type, int x, int y, std::uint8_t button, std::uint32_t state = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = state;
    } else {
        event.button.x = x;
        event.button.y = y;
        event.button.button = button;
    }
    return event;
}

SDL_Event padButton(SDL_GameControllerButton button) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.button = static_cast<std::uint8_t>(button);
    return event;
}

TEST(EventPump, AShownOverlayHasTheFirstSayOverPadButtonsAndTheMouse) {
    Pump pump;
    TakingOverlay overlay;
    overlay.takenButtons = {SDL_CONTROLLER_BUTTON_A};
    // No layer: the mouse goes nowhere, every button to the pads.
    EXPECT_EQ(pump.take(kPlaying, mouse(SDL_MOUSEBUTTONDOWN, 5, 6, SDL_BUTTON_LEFT)),
              PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, padButton(SDL_CONTROLLER_BUTTON_A)), PumpStep::GoOn);
    EXPECT_EQ(pump.recorder.take(), Log{"pad with keys"});

    pump.pump.showOverlay(&overlay);
    // A button the layer takes presses no key and draws the layer again;
    // others go to the pads as before, in any mode.
    EXPECT_EQ(pump.take(kPlaying, padButton(SDL_CONTROLLER_BUTTON_A)), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, padButton(SDL_CONTROLLER_BUTTON_B)), PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPaused, padButton(SDL_CONTROLLER_BUTTON_A)), PumpStep::GoOn);
    EXPECT_EQ(pump.recorder.take(), (Log{"redraw", "pad with keys", "redraw"}));

    // The left button and the moves, in window points; other buttons are no one's.
    EXPECT_EQ(pump.take(kPlaying, mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT)),
              PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, mouse(SDL_MOUSEMOTION, 30, 21, 0, SDL_BUTTON_LMASK)),
              PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPaused, mouse(SDL_MOUSEBUTTONUP, 31, 22, SDL_BUTTON_LEFT)),
              PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, mouse(SDL_MOUSEMOTION, 40, 23, 0, SDL_BUTTON_RMASK)),
              PumpStep::GoOn);
    EXPECT_EQ(pump.take(kPlaying, mouse(SDL_MOUSEBUTTONDOWN, 41, 24, SDL_BUTTON_RIGHT)),
              PumpStep::GoOn);
    EXPECT_EQ(overlay.pointers,
              (Log{"press 10,20 held", "move 30,21 held", "release 31,22", "move 40,23"}));
    EXPECT_EQ(pump.recorder.take(), Log{});
}

TEST(EventPump, F1AndTheGuideButtonAskForTheMenuAndReachNoGame) {
    struct Case {
        PumpMode mode;
        SDL_Event event;
        PumpStep step;
        bool menu;
    };
    SDL_Event guide = padButton(SDL_CONTROLLER_BUTTON_GUIDE);
    const Case cases[] = {
        {kPlaying, keyDown(SDLK_F1), PumpStep::Pause, true},
        {kPlaying, keyDown(SDLK_F1, KMOD_NONE, true), PumpStep::GoOn, false},
        {kPlaying, keyDown(SDLK_F1, kCtrl), PumpStep::Pause, true},
        {kPaused, keyDown(SDLK_F1), PumpStep::GoOn, false},
        {kDismissing, keyDown(SDLK_F1), PumpStep::GoOn, false},
        {kPlaying, guide, PumpStep::Pause, true},
        {kPaused, guide, PumpStep::GoOn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.mode)) + " " + std::to_string(c.event.type));
        Pump pump;
        EXPECT_EQ(pump.take(c.mode, c.event), c.step);
        EXPECT_EQ(pump.pump.menuAsked(), c.menu);
        EXPECT_EQ(pump.pump.pauseAsked(), c.menu);
        // Nothing of it reaches the game or the pads.
        const Log log = pump.recorder.take();
        EXPECT_TRUE(log.empty() || log == Log{"pad without keys"}) << log.front();
        pump.pump.endPause();
        EXPECT_FALSE(pump.pump.menuAsked());
    }
}

TEST(EventPump, StartHeldForASecondAsksForTheMenu) {
    Pump pump;
    SDL_Event down = padButton(SDL_CONTROLLER_BUTTON_START);
    down.cbutton.timestamp = 5000;
    SDL_Event up = down;
    up.type = SDL_CONTROLLERBUTTONUP;
    // A press is the game's key (the level choice of the title).
    EXPECT_EQ(pump.take(kPlaying, down), PumpStep::GoOn);
    EXPECT_EQ(pump.recorder.take(), Log{"pad with keys"});
    EXPECT_FALSE(pump.pump.menuByHeldButton(5999));
    EXPECT_TRUE(pump.pump.menuByHeldButton(6000));
    EXPECT_TRUE(pump.pump.menuAsked());
    // Once per hold.
    pump.pump.endPause();
    EXPECT_FALSE(pump.pump.menuByHeldButton(9000));
    // Let go before the second: no menu.
    pump.take(kPlaying, down);
    pump.take(kPlaying, up);
    EXPECT_FALSE(pump.pump.menuByHeldButton(7000));
}

// A pad SDL makes itself (a virtual joystick of the game controller type):
// its buttons come through SDL's own events, as a real pad's do.
class VirtualPad {
  public:
    VirtualPad() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) pad_ = SDL_GameControllerOpen(index);
        joystick_ = pad_ != nullptr ? SDL_GameControllerGetJoystick(pad_) : nullptr;
        drain();
    }
    ~VirtualPad() {
        if (pad_ != nullptr) SDL_GameControllerClose(pad_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool there() const { return joystick_ != nullptr; }
    // Presses and lets go of `button`; the events SDL made of it.
    std::vector<SDL_Event> press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick_, button, 1);
        SDL_GameControllerUpdate();
        std::vector<SDL_Event> events = drain();
        // SDL holds back a Guide button's release that comes within a
        // quarter of a second of its press.
        if (button == SDL_CONTROLLER_BUTTON_GUIDE) SDL_Delay(300);
        SDL_JoystickSetVirtualButton(joystick_, button, 0);
        SDL_GameControllerUpdate();
        const std::vector<SDL_Event> up = drain();
        events.insert(events.end(), up.begin(), up.end());
        return events;
    }

  private:
    static std::vector<SDL_Event> drain() {
        std::vector<SDL_Event> events;
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
                events.push_back(event);
            }
        }
        return events;
    }

    SDL_GameController* pad_ = nullptr;
    SDL_Joystick* joystick_ = nullptr;
};

TEST(EventPump, AVirtualPadsGuideButtonOpensTheMenuAndItsDpadMovesInIt) {
    VirtualPad pad;
    if (!pad.there()) GTEST_SKIP() << "SDL offers no virtual pad here: " << SDL_GetError();
    Pump pump;
    PumpStep step = PumpStep::GoOn;
    for (const SDL_Event& event : pad.press(SDL_CONTROLLER_BUTTON_GUIDE)) {
        step = pump.take(kPlaying, event);
        if (step != PumpStep::GoOn) break;
    }
    EXPECT_EQ(step, PumpStep::Pause);
    EXPECT_TRUE(pump.pump.menuAsked());
    pump.pump.endPause();

    // The menu shown: the d-pad moves in it and the south button chooses.
    const OptionDescription row{
        .name = "--fullscreen", .setting = true, .menu = MenuPage::Main, .label = "Full screen"};
    realtime::GameMenu menu({{&row, {"no"}}}, {});
    MenuOverlay overlay(std::move(menu), {});
    overlay.open(nullptr);
    pump.pump.showOverlay(&overlay);
    for (const SDL_GameControllerButton button :
         {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
          SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
          SDL_CONTROLLER_BUTTON_A}) {
        for (const SDL_Event& event : pad.press(button)) pump.take(kPaused, event);
    }
    // Resume, Sound, Display, Controls, then the row: turned on.
    EXPECT_EQ(overlay.menu().settings().front().values, std::vector<std::string>{"yes"});
    const std::vector<SDL_Event> guide = pad.press(SDL_CONTROLLER_BUTTON_GUIDE);
    EXPECT_EQ(guide.size(), 2U);
    for (const SDL_Event& event : guide) pump.take(kPaused, event);
    EXPECT_FALSE(overlay.isOpen());
    // Nothing of it pressed a key.
    for (const std::string& line : pump.recorder.take())
        EXPECT_EQ(line.find("key"), std::string::npos);
}

TEST(EventPump, ADroppedFileEndsEveryModeAndIsTakenOnce) {
    char name[] = "/tmp/a run.replay";
    for (const PumpMode mode : {kPlaying, kPaused, kDismissing}) {
        SCOPED_TRACE(nameOf(mode));
        Pump pump;
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        drop.drop.file = name;
        EXPECT_EQ(pump.take(mode, drop), PumpStep::Open);
        EXPECT_EQ(pump.pump.takeDroppedFile(), std::optional<std::string>(name));
        EXPECT_EQ(pump.pump.takeDroppedFile(), std::nullopt);
        // The other parts of a drop are nothing to the window.
        for (const std::uint32_t type : {SDL_DROPBEGIN, SDL_DROPCOMPLETE, SDL_DROPTEXT}) {
            EXPECT_EQ(pump.take(mode, ofType(type)), PumpStep::GoOn);
        }
        EXPECT_EQ(pump.pump.takeDroppedFile(), std::nullopt);
        EXPECT_EQ(pump.recorder.take(), Log{});
    }
}

TEST(EventPump, TheFocusPausesAndResumesOnlyWhatItPaused) {
    const SDL_Event gained = windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    const SDL_Event lost = windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    {
        SCOPED_TRACE("a window that never had the focus never pauses for losing it");
        Pump pump;
        EXPECT_EQ(pump.take(kPlaying, lost), PumpStep::GoOn);
        EXPECT_FALSE(pump.pump.pauseAsked());
        EXPECT_EQ(pump.recorder.take(), Log{"display"});
    }
    {
        SCOPED_TRACE("lost, then back");
        Pump pump;
        EXPECT_EQ(pump.take(kPlaying, gained), PumpStep::GoOn);
        EXPECT_EQ(pump.take(kPlaying, lost), PumpStep::Pause);
        EXPECT_TRUE(pump.pump.pauseAsked());
        EXPECT_EQ(pump.take(kPaused, lost), PumpStep::GoOn);
        EXPECT_EQ(pump.take(kPaused, gained), PumpStep::Resume);
        // Window events go on to the window in every mode.
        EXPECT_EQ(pump.recorder.take(), (Log{"display", "display", "display", "display"}));
    }
    {
        SCOPED_TRACE("paused by the key, the focus coming back ends nothing");
        Pump pump;
        pump.take(kPlaying, gained);
        EXPECT_EQ(pump.take(kPlaying, keyDown(SDLK_PAUSE)), PumpStep::Pause);
        EXPECT_EQ(pump.take(kPaused, lost), PumpStep::GoOn);
        EXPECT_EQ(pump.take(kPaused, gained), PumpStep::GoOn);
        EXPECT_EQ(pump.take(kPaused, keyDown(SDLK_PAUSE)), PumpStep::Resume);
        pump.pump.endPause();
        EXPECT_FALSE(pump.pump.pauseAsked());
        // Paused by the focus once more, after the key's pause.
        EXPECT_EQ(pump.take(kPlaying, lost), PumpStep::Pause);
        EXPECT_EQ(pump.take(kPaused, gained), PumpStep::Resume);
    }
    {
        SCOPED_TRACE("a stop is never paused");
        Pump pump;
        pump.take(kDismissing, gained);
        EXPECT_EQ(pump.take(kDismissing, lost), PumpStep::GoOn);
        EXPECT_FALSE(pump.pump.pauseAsked());
    }
    {
        SCOPED_TRACE("without pausing on a lost focus");
        Recorder recorder;
        EventPump pump(plainKeys(), recorder, false);
        pump.take(kPlaying, gained, recorder);
        EXPECT_EQ(pump.take(kPlaying, lost, recorder), PumpStep::GoOn);
        EXPECT_FALSE(pump.pauseAsked());
    }
}

TEST(EventPump, OtherEventsByMode) {
    struct Case {
        PumpMode mode;
        std::uint32_t type;
        PumpStep step;
        Log log;
    };
    // Pads come and go, and their sticks are followed, in every mode; only a
    // game that plays hears them. A closed window is the mode's end in each.
    const Case cases[] = {
        {kPlaying, SDL_CONTROLLERBUTTONDOWN, PumpStep::GoOn, {"pad with keys"}},
        {kPlaying, SDL_CONTROLLERAXISMOTION, PumpStep::GoOn, {"pad with keys"}},
        {kPaused, SDL_CONTROLLERAXISMOTION, PumpStep::GoOn, {"pad without keys"}},
        {kPaused, SDL_CONTROLLERDEVICEADDED, PumpStep::GoOn, {"pad without keys"}},
        {kDismissing, SDL_CONTROLLERDEVICEREMOVED, PumpStep::GoOn, {"pad without keys"}},
        {kDismissing, SDL_CONTROLLERBUTTONDOWN, PumpStep::GoOn, {"pad without keys"}},
        {kPlaying, SDL_RENDER_DEVICE_RESET, PumpStep::GoOn, {"display"}},
        {kPaused, SDL_RENDER_DEVICE_RESET, PumpStep::GoOn, {"display"}},
        {kDismissing, SDL_RENDER_DEVICE_RESET, PumpStep::GoOn, {"display"}},
        {kPlaying, SDL_KEYUP, PumpStep::GoOn, {}},
        {kPlaying, SDL_QUIT, PumpStep::Quit, {}},
        {kPaused, SDL_QUIT, PumpStep::Quit, {}},
        {kDismissing, SDL_QUIT, PumpStep::Quit, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << nameOf(c.mode) << " event " << c.type);
        Pump pump;
        EXPECT_EQ(pump.take(c.mode, ofType(c.type)), c.step);
        EXPECT_EQ(pump.recorder.take(), c.log);
    }
}

SDL_Event keyUp(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = key;
    return event;
}

KeyTranslator boundKeys(std::vector<std::pair<std::string, Key>> bindings, bool laptop = false) {
    auto made = KeyTranslator::make(laptop, bindings);
    EXPECT_TRUE(std::holds_alternative<KeyTranslator>(made));
    return std::get<KeyTranslator>(std::move(made));
}

// One event and what reached the game or the window of it, or a change of
// the keys or of key repeat before it.
struct LiveStep {
    enum class Kind { Event, Keys, RepeatOff, RepeatOn } kind = Kind::Event;
    SDL_Event event = {};
    Log log = {};
    std::vector<std::pair<std::string, Key>> bindings = {};
};

void runLive(const char* name, const std::vector<LiveStep>& steps) {
    SCOPED_TRACE(name);
    Pump pump;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        const LiveStep& step = steps[i];
        switch (step.kind) {
            case LiveStep::Kind::Keys:
                pump.pump.replaceKeys(boundKeys(step.bindings));
                break;
            case LiveStep::Kind::RepeatOff:
                pump.pump.setKeyRepeat(false);
                break;
            case LiveStep::Kind::RepeatOn:
                pump.pump.setKeyRepeat(true);
                break;
            case LiveStep::Kind::Event:
                pump.take(kPlaying, step.event);
                break;
        }
        EXPECT_EQ(pump.recorder.take(), step.log);
    }
}

// Key repeat off: a held key presses once, its repeated text too; the
// window's keys repeat as ever, and a new press presses again.
TEST(EventPump, KeyRepeatOffPressesAHeldKeyOnce) {
    using K = LiveStep::Kind;
    runLive("repeat off", {
                              {K::RepeatOff},
                              {K::Event, keyDown(SDLK_INSERT), {"key scan 82"}},
                              {K::Event, keyDown(SDLK_INSERT, KMOD_NONE, true), {}},
                              {K::Event, keyDown(SDLK_INSERT, KMOD_NONE, true), {}},
                              {K::Event, keyUp(SDLK_INSERT), {}},
                              {K::Event, keyDown(SDLK_INSERT), {"key scan 82"}},
                              // A held character: its first text only.
                              {K::Event, keyDown(SDLK_a), {}},
                              {K::Event, text("a"), {"key a"}},
                              {K::Event, keyDown(SDLK_a, KMOD_NONE, true), {}},
                              {K::Event, text("a"), {}},
                              // The volume keys repeat as they do.
                              {K::Event, keyDown(SDLK_MINUS, kCtrl, true), {"volume -10"}},
                              // Back on: held keys repeat again.
                              {K::RepeatOn},
                              {K::Event, keyDown(SDLK_INSERT, KMOD_NONE, true), {"key scan 82"}},
                              {K::Event, keyDown(SDLK_a, KMOD_NONE, true), {}},
                              {K::Event, text("a"), {"key a"}},
                          });
    // The default repeats, as the PC's keyboard does.
    runLive("repeat pc", {
                             {K::Event, keyDown(SDLK_DELETE), {"key scan 83"}},
                             {K::Event, keyDown(SDLK_DELETE, KMOD_NONE, true), {"key scan 83"}},
                         });
}

// New keys act from the next key down; a key held as they change presses
// nothing more until it comes up, nor does the text still to come.
TEST(EventPump, NewKeysActFromTheNextPressAndAHeldKeyDoesNotMisfire) {
    using K = LiveStep::Kind;
    const Key ins = Key::extended(scan::kIns);
    const Key del = Key::extended(scan::kDel);
    runLive("z rebound while held",
            {
                {K::Keys, {}, {}, {{"z", ins}}},
                {K::Event, keyDown(SDLK_z), {"key scan 82"}},
                {K::Event, text("z"), {}},
                {K::Keys, {}, {}, {{"z", del}}},
                // Its repeats are of the press before: nothing.
                {K::Event, keyDown(SDLK_z, KMOD_NONE, true), {}},
                {K::Event, keyDown(SDLK_z, KMOD_NONE, true), {}},
                {K::Event, keyUp(SDLK_z), {}},
                {K::Event, keyDown(SDLK_z), {"key scan 83"}},
                {K::Event, keyDown(SDLK_z, KMOD_NONE, true), {"key scan 83"}},
            });
    runLive("binding dropped while held",
            {
                {K::Keys, {}, {}, {{"x", ins}}},
                {K::Event, keyDown(SDLK_x), {"key scan 82"}},
                {K::Keys, {}, {}, {}},
                // The text of the press before the change is not typed.
                {K::Event, text("x"), {}},
                {K::Event, keyDown(SDLK_x, KMOD_NONE, true), {}},
                {K::Event, text("x"), {}},
                {K::Event, keyUp(SDLK_x), {}},
                {K::Event, keyDown(SDLK_x), {}},
                {K::Event, text("x"), {"key x"}},
            });
    runLive("other keys go on",
            {
                {K::Event, keyDown(SDLK_DELETE), {"key scan 83"}},
                {K::Keys, {}, {}, {{"z", ins}}},
                {K::Event, keyDown(SDLK_INSERT), {"key scan 82"}},
                {K::Event, keyDown(SDLK_INSERT, KMOD_NONE, true), {"key scan 82"}},
                {K::Event, keyDown(SDLK_z), {"key scan 82"}},
            });
}

// Pause on focus loss changed as the game runs.
TEST(EventPump, PauseOnFocusLossIsChangedAtOnce) {
    Pump pump;
    pump.take(kPlaying, windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    pump.pump.setPauseOnFocusLoss(false);
    EXPECT_EQ(pump.take(kPlaying, windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), PumpStep::GoOn);
    pump.take(kPlaying, windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    pump.pump.setPauseOnFocusLoss(true);
    EXPECT_EQ(pump.take(kPlaying, windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), PumpStep::Pause);
}

}  // namespace
}  // namespace plix::desktop
