// The settings the window changes as the game runs, in a real window (run
// under Xvfb, on a 1600 x 1200 display with no window manager): the window's
// size, full screen, the aspect, whole-pixel scaling and the scan lines, as
// Window's own calls and through SdlFrontend::reconfigure, with the picture
// read back from the window; and a rebound key working on the next press.
// Both ways of drawing: the program's scaler (Mesa renders GL on the CPU
// here) and SDL's software renderer. The pictures go to PLIX_LIVE_SHOTS
// (a folder) as BMP files when it is set.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hosts/desktop/desktop.hpp"
#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/program_clock.hpp"
#include "hosts/desktop/sdl_frontend.hpp"
#include "hosts/desktop/window.hpp"
#include "machine/screen.hpp"

namespace plix::desktop {
namespace {

const std::function<void(std::string_view)> kQuiet = [](std::string_view) {};

// The screen at the game's white (colour 3) all over, but its top row at
// colour 0 and a column of colour 1 at x = 0.
Screen testScreen() {
    Screen screen;
    screen.selectGraphicsMode(1);
    for (int x = 0; x < kScreenWidth; ++x) screen.drawLine(x, 1, x, kScreenHeight - 1, 3);
    screen.drawLine(0, 1, 0, kScreenHeight - 1, 1);
    return screen;
}

// SDL's video for one test, drawn as `driver` says (empty: the program's choice).
class Video {
  public:
    explicit Video(const char* driver) {
        if (*driver != '\0') {
            setenv("SDL_RENDER_DRIVER", driver, 1);
        } else {
            unsetenv("SDL_RENDER_DRIVER");
        }
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~Video() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;
    bool started() const { return started_; }

  private:
    bool started_ = false;
};

std::unique_ptr<Window> openWindow(const DesktopConfig& config) {
    auto opened = Window::open(config, kQuiet);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        ADD_FAILURE() << *reason;
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<Window>>(opened));
}

// Lets the X server and SDL catch up with a change of the window.
void settle() {
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

Size windowSize(const Window& window) {
    Size size;
    SDL_GetWindowSize(window.sdlWindow(), &size.width, &size.height);
    return size;
}

// The window's size once it is `wanted`, or after two seconds (a loaded
// machine's X server may take its time).
Size sizeOnceItIs(const Window& window, Size wanted) {
    for (int i = 0; i < 200 && windowSize(window) != wanted; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    settle();
    return windowSize(window);
}

// The picture just presented, as 0xRRGGBB, row by row.
struct Picture {
    Size size;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
                   static_cast<std::size_t>(x)];
    }
};

Picture readBack(const Window& window, const std::string& shotName) {
    Picture picture;
    SDL_Renderer* renderer = SDL_GetRenderer(window.sdlWindow());
    SDL_Surface* copy = nullptr;
    if (renderer != nullptr) {
        SDL_GetRendererOutputSize(renderer, &picture.size.width, &picture.size.height);
        copy = SDL_CreateRGBSurfaceWithFormat(0, picture.size.width, picture.size.height, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, copy->pixels,
                             copy->pitch);
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(window.sdlWindow());
        picture.size = Size{surface->w, surface->h};
        copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    picture.rgb.resize(static_cast<std::size_t>(picture.size.width) *
                       static_cast<std::size_t>(picture.size.height));
    for (int y = 0; y < picture.size.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(copy->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * copy->pitch);
        for (int x = 0; x < picture.size.width; ++x) {
            picture.rgb[static_cast<std::size_t>(y * picture.size.width + x)] = row[x] & 0xFFFFFFu;
        }
    }
    if (const char* folder = std::getenv("PLIX_LIVE_SHOTS"); folder != nullptr && *folder != '\0') {
        SDL_SaveBMP(copy, (std::string(folder) + "/" + shotName + ".bmp").c_str());
    }
    SDL_FreeSurface(copy);
    return picture;
}

std::uint32_t halved(std::uint32_t rgb) {
    return (rgb >> 1) & 0x7F7F7Fu;
}

// Each channel of `a` within 2 of `b`'s (the renderer's blending rounds).
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 2) {
            return false;
        }
    }
    return true;
}

class LiveWindow : public testing::TestWithParam<const char*> {};

// The window's own calls: each shows at the next present.
TEST_P(LiveWindow, TheLookChangesAtTheNextPresent) {
    Video video(GetParam());
    ASSERT_TRUE(video.started()) << SDL_GetError();
    DesktopConfig config;
    config.scale = 3;
    std::unique_ptr<Window> window = openWindow(config);
    ASSERT_NE(window, nullptr);
    settle();
    const std::string prefix = *GetParam() != '\0' ? GetParam() : std::string("scaler");
    const Screen screen = testScreen();
    const std::uint32_t white = [&] {
        const Rgb c = screen.shownColours()[3];
        return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }();

    window->present(screen);
    Picture plain = readBack(*window, prefix + "-plain");
    ASSERT_EQ(plain.size, (Size{960, 720}));
    // Screen row 1 covers the window's rows 3 to 6 (rows 3 or 4 tall; row 3
    // is its seam with the black row above).
    EXPECT_EQ(plain.at(480, 6), white);

    // Scan lines: the lower third of each row at half its brightness.
    window->setScanlines(true);
    EXPECT_TRUE(window->needsRedraw());
    window->present(screen);
    Picture lined = readBack(*window, prefix + "-scanlines");
    EXPECT_TRUE(near(lined.at(480, 6), halved(white))) << std::hex << lined.at(480, 6);
    EXPECT_EQ(lined.at(480, 5), white);
    EXPECT_EQ(lined.at(480, 4), white);
    EXPECT_EQ(lined.at(480, 7), white);
    EXPECT_TRUE(near(lined.at(480, 719), halved(white))) << std::hex << lined.at(480, 719);
    window->setScanlines(false);

    // Square pixels: a 960 x 600 picture with black above and below.
    window->setAspect(Aspect::Square);
    window->present(screen);
    Picture square = readBack(*window, prefix + "-square");
    EXPECT_EQ(square.at(480, 30), 0u);
    EXPECT_EQ(square.at(480, 70), white);
    EXPECT_EQ(square.at(480, 690), 0u);

    // The window's size as --scale gives it, with the aspect in force.
    EXPECT_FALSE(window->resize(2).clamped);
    EXPECT_EQ(sizeOnceItIs(*window, Size{640, 400}), (Size{640, 400}));
    window->setAspect(Aspect::Classic);
    window->setIntegerScaling(true);
    EXPECT_FALSE(window->resize(4).clamped);
    // Whole blocks of 4 x 5.
    EXPECT_EQ(sizeOnceItIs(*window, Size{1280, 1000}), (Size{1280, 1000}));
    window->present(screen);
    Picture whole = readBack(*window, prefix + "-integer");
    EXPECT_EQ(whole.at(640, 4), 0u);  // the screen's top row, colour 0
    EXPECT_EQ(whole.at(640, 5), white);
    window->setIntegerScaling(false);
    // Larger than the display: the largest that fits.
    const WindowPlan clamped = window->resize(16);
    EXPECT_TRUE(clamped.clamped);
    EXPECT_EQ(sizeOnceItIs(*window, Size{1600, 1200}), (Size{1600, 1200}));
    EXPECT_EQ(window->resize(0).clamped, false);
    EXPECT_EQ(windowSize(*window), (Size{1600, 1200}));

    // Full screen and back to the size before.
    window->resize(3);
    EXPECT_EQ(sizeOnceItIs(*window, Size{960, 720}), (Size{960, 720}));
    window->setFullscreen(true);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(sizeOnceItIs(*window, Size{1600, 1200}), (Size{1600, 1200}));
    // A new size in full screen is the one it leaves full screen with.
    window->resize(2);
    window->setFullscreen(false);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(sizeOnceItIs(*window, Size{640, 480}), (Size{640, 480}));
}

// Where the keys go in the test: each PC key pressed, in order.
struct Keys final : KeyInput {
    void pressKey(Key key) override { pressed.push_back(key); }
    void pressBreak() override {}
    std::vector<Key> pressed;
};

void pushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
}

// The frontend's one entry: what differs is applied, the window and the
// keys from the next present and the next press.
TEST_P(LiveWindow, ReconfigureAppliesWhatChanged) {
    Video video(GetParam());
    ASSERT_TRUE(video.started()) << SDL_GetError();
    DesktopConfig config;
    config.scale = 3;
    config.gamepads = false;
    std::unique_ptr<Window> window = openWindow(config);
    ASSERT_NE(window, nullptr);
    settle();
    const ProgramClock clock;
    auto made = KeyTranslator::make(false, {});
    ASSERT_TRUE(std::holds_alternative<KeyTranslator>(made));
    Comfort comfort;
    comfort.scale = 3;
    SdlFrontend frontend(clock, *window, std::get<KeyTranslator>(std::move(made)), comfort);
    const std::string prefix = *GetParam() != '\0' ? GetParam() : std::string("scaler");
    const Screen screen = testScreen();

    DesktopConfig now = config;
    frontend.readBack(now);
    EXPECT_EQ(now.scale, 3);
    EXPECT_FALSE(now.scanlines);
    // Nothing changed: nothing to say, nothing moves.
    EXPECT_TRUE(frontend.reconfigure(now).empty());
    EXPECT_EQ(windowSize(*window), (Size{960, 720}));

    now.scale = 4;
    now.scanlines = true;
    now.aspect = Aspect::Square;
    now.laptopKeys = true;
    now.bindings = {{"z", Key::extended(scan::kDel)}};
    now.keyRepeat = false;
    EXPECT_TRUE(frontend.reconfigure(now).empty());
    EXPECT_EQ(sizeOnceItIs(*window, Size{1280, 800}), (Size{1280, 800}));
    frontend.present(screen);
    Picture picture = readBack(*window, prefix + "-reconfigured");
    ASSERT_EQ(picture.size, (Size{1280, 800}));
    // Rows of 4 at square pixels: the fourth row of each darkened.
    const Rgb c = screen.shownColours()[3];
    const std::uint32_t white = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    EXPECT_EQ(picture.at(640, 6), white);
    EXPECT_TRUE(near(picture.at(640, 7), halved(white))) << std::hex << picture.at(640, 7);

    // The keys: the laptop preset and the new binding on the next press,
    // a held key pressing once.
    Keys keys;
    pushKey(SDL_KEYDOWN, SDLK_LEFT);
    pushKey(SDL_KEYDOWN, SDLK_LEFT, true);
    pushKey(SDL_KEYUP, SDLK_LEFT);
    pushKey(SDL_KEYDOWN, SDLK_z);
    pushKey(SDL_KEYUP, SDLK_z);
    frontend.takeInput(keys);
    EXPECT_EQ(keys.pressed,
              (std::vector<Key>{Key::extended(scan::kIns), Key::extended(scan::kDel)}));

    // A window key refused: one line, the keys kept.
    now.bindings = {{"F1", Key::extended(scan::kIns)}};
    const std::vector<std::string> lines = frontend.reconfigure(now);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "--bind: 'F1' is the window's key (it opens the menu) and cannot be bound; the keys "
              "stay as they were");
    keys.pressed.clear();
    pushKey(SDL_KEYDOWN, SDLK_z);
    frontend.takeInput(keys);
    EXPECT_EQ(keys.pressed, (std::vector<Key>{Key::extended(scan::kDel)}));
    DesktopConfig back = config;
    frontend.readBack(back);
    EXPECT_EQ(back.bindings,
              (std::vector<std::pair<std::string, Key>>{{"z", Key::extended(scan::kDel)}}));
    EXPECT_EQ(back.scale, 4);
    EXPECT_TRUE(back.scanlines);
    EXPECT_EQ(back.aspect, Aspect::Square);
    EXPECT_FALSE(back.keyRepeat);
}

INSTANTIATE_TEST_SUITE_P(Drawing, LiveWindow, testing::Values("", "software"),
                         [](const testing::TestParamInfo<const char*>& drawing) {
                             return std::string(*drawing.param != '\0' ? "Renderer" : "Scaler");
                         });

}  // namespace
}  // namespace plix::desktop
