// The game's window: the 320 x 200 screen shown at its 4:3 shape, scaled
// sharply, centred with black borders.
//
// Two ways to draw it. Where the GL renderer runs on a GPU, SDL's renderer
// scales the screen in its two stages (view_layout.hpp). Where it does not
// (no renderer, or one that renders GL in software, such as Mesa's
// llvmpipe), the program scales the screen itself in one pass into SDL's
// window surface, drawn without GL: the same picture for a small part of
// the CPU.
//
// The window never makes the game wait: it is drawn without vertical sync,
// and its owner presents it at most once per display refresh (see
// RealTimeHost), so the only cost of a present is the drawing itself.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hosts/desktop/desktop.hpp"
#include "hosts/desktop/overlay.hpp"
#include "hosts/desktop/screen_scaler.hpp"
#include "hosts/desktop/view_layout.hpp"
#include "machine/screen.hpp"
#include "shared/screen_shape.hpp"

namespace plix::desktop {

class Window {
  public:
    // Opens the window; the video subsystem must be running. On failure,
    // the reason. `warn` takes what the player should know (a scale larger
    // than the display).
    static std::variant<std::unique_ptr<Window>, std::string> open(
        const DesktopConfig& config, const std::function<void(std::string_view)>& warn);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Draws the screen as it stands into the window, the layer over it if
    // any, and shows it.
    void present(const Screen& screen, Overlay* overlay = nullptr);
    // True when the window lost its picture or changed size since the last
    // present, or was told its picture is stale.
    bool needsRedraw() const { return needsRedraw_; }
    void invalidate() { needsRedraw_ = true; }
    void toggleFullscreen();
    // Window and renderer events the window must follow.
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleRenderReset();

    // Shows `note` after the game's name in the title bar; empty: the name alone.
    void showInTitle(std::string_view note);
    // The name the title bar starts with ("PLIX-3D" until told otherwise).
    void nameInTitle(std::string name);

    // Where the window stands, for the next run to open there: in full
    // screen, where it stood before and will stand again after.
    WindowPlace place() const;

    // Where the point (x, y) of the window (in window units, as the mouse
    // reports it) lies in the drawable area's physical pixels.
    std::pair<int, int> pixelsAt(int x, int y) const;

    // One refresh of the display the window is on.
    std::uint64_t refreshNanos() const { return refreshNanos_; }

    // How the window is drawn, in a line for --verbose.
    const std::string& drawing() const { return drawing_; }
    // The SDL window itself, for what reads it back (a test of the picture).
    SDL_Window* sdlWindow() const { return window_; }

    // Settings changed as the game runs; each shows from the next present.
    void setAspect(Aspect aspect);
    Aspect aspect() const { return aspect_; }
    void setIntegerScaling(bool on);
    bool integerScaling() const { return integerScaling_; }
    // The scan-line look over the picture (scanLineBands), drawn before any
    // layer over it.
    void setScanlines(bool on);
    bool scanlines() const { return scanlines_; }
    void setFullscreen(bool on);
    bool fullscreen() const;
    // Makes the window `scale` screens wide as --scale opens it (with the
    // aspect and scaling in force), as large as fits the usable area of the
    // display it stands on (clamped says it did not fit), its centre kept
    // where the display can take it. In full screen, the size the window has
    // again when it leaves full screen. 0: the size stays (nothing clamped).
    WindowPlan resize(int scale);

  private:
    Window(SDL_Window* window, SDL_Renderer* renderer, const DesktopConfig& config);
    void presentThroughRenderer(const Screen& screen, Overlay* overlay);
    void presentIntoSurface(const Screen& screen, Overlay* overlay);
    bool createScreenTexture();
    void updateRefresh();
    SDL_Texture* blockTexture(int width, int height);
    // Where the window stands now, out of full screen.
    WindowPlace windowedPlace() const;

    SDL_Window* window_;
    // Null when the program scales into the window surface itself.
    SDL_Renderer* renderer_;
    ScreenScaler scaler_;
    std::string drawing_;
    std::string title_;
    std::string name_ = "PLIX-3D";
    std::string note_;
    SDL_Texture* screenTexture_ = nullptr;
    // The nearest-neighbour stage's image, recreated when its size changes.
    SDL_Texture* blockTexture_ = nullptr;
    int blockTextureWidth_ = 0;
    int blockTextureHeight_ = 0;
    bool renderTargets_ = false;

    Aspect aspect_;
    bool integerScaling_;
    bool scanlines_;
    bool needsRedraw_ = true;
    std::uint64_t refreshNanos_ = 1'000'000'000 / 60;
    std::vector<std::uint32_t> argb_;
    // Where the window stood out of full screen: where it opened, or where
    // it was when it last went full screen.
    WindowPlace windowed_;
};

}  // namespace plix::desktop
