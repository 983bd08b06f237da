#include "hosts/desktop/window.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

#include "media/icon.hpp"

namespace plix::desktop {

namespace {

constexpr const char* kTitle = "PLIX-3D";

// Packs an opaque pixel for the ARGB8888 screen texture: red 0x55, green 0xFF, blue 0xFF becomes
// 0xFF55FFFF.
std::uint32_t argbOf(Rgb colour) {
    return 0xFF000000u | (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) |
           std::uint32_t{colour.b};
}

// The GL renderer's own name (the driver's GL_RENDERER string), or empty for
// a renderer that is not GL. The renderer's context is current once it exists.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return {};
    const std::string_view name = info.name;
    if (name != "opengl" && name != "opengles2" && name != "opengles") return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // Looked up at run time, so the program needs neither GL headers nor a link to a GL library.
    // The lookup only makes sense with a GL context, hence the name check above.
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return {};
    const unsigned char* text = getString(kGlRenderer);
    // Copied because the text belongs to the GL context, which goes away with the renderer.
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Whether a GL renderer of that name draws on the CPU: Mesa's llvmpipe,
// softpipe and swrast, Windows' GDI Generic, and others that call
// themselves software.
bool rendersInSoftware(std::string_view glName) {
    std::string lower(glName);
    // The cast matters: std::tolower is undefined for negative values other than EOF, and a plain
    // char may be negative.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string_view mark :
         {"llvmpipe", "softpipe", "swrast", "gdi generic", "software"}) {
        if (lower.find(mark) != std::string::npos) return true;
    }
    // An empty name ends up here too, so a renderer that is not GL counts as a hardware one.
    return false;
}

// The display under the mouse pointer, where the player is looking.
int displayOfPointer() {
    const int count = SDL_GetNumVideoDisplays();
    std::vector<ViewRect> displays;
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
        // Pushed even when the bounds are unknown, to keep each position in the list equal to
        // SDL's display index.
        displays.push_back(ViewRect{bounds.x, bounds.y, bounds.w, bounds.h});
    }
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return displayAt(x, y, displays);
}

// The frame the window manager draws around `window`; none before the
// window is shown, without a window manager, or in full screen.
Frame frameOf(SDL_Window* window) {
    Frame frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
        0) {
        return Frame{};
    }
    return frame;
}

// The display whose usable area can take a window of `place` in `frame`, if any.
std::optional<int> displayTaking(const WindowPlace& place, Frame frame) {
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) continue;
        if (placeFits(place, frame, ViewRect{usable.x, usable.y, usable.w, usable.h})) {
            return display;
        }
    }
    return std::nullopt;
}

// Shows the game's icon in the title bar and the task switcher, at 64 x 64
// (each icon pixel a 2 x 2 block): a size every window manager takes.
void setIcon(SDL_Window* window) {
    constexpr int kSide = 2 * kIconSide;
    std::vector<std::uint8_t> rgba = iconRgba(kSide);
    // The surface borrows the pixels of `rgba` instead of copying them, so the vector must outlive
    // it. Freeing the surface leaves the vector's memory alone.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSide, kSide, 32, kSide * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// Where a layer over the picture draws: through SDL's renderer, or straight
// into the window surface the program scales into.
class WindowCanvas final : public OverlayCanvas {
  public:
    WindowCanvas(SDL_Renderer* renderer, SDL_Surface* surface, Size size, ViewRect picture)
        : renderer_(renderer), surface_(surface), size_(size), picture_(picture) {}
    Size size() const override { return size_; }
    ViewRect picture() const override { return picture_; }
    void fill(ViewRect area, Rgb colour) override {
        const SDL_Rect rect{area.x, area.y, area.width, area.height};
        if (renderer_ != nullptr) {
            SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, 255);
            SDL_RenderFillRect(renderer_, &rect);
        } else {
            SDL_FillRect(surface_, &rect,
                         SDL_MapRGB(surface_->format, colour.r, colour.g, colour.b));
        }
    }

  private:
    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    Size size_;
    ViewRect picture_;
};

}  // namespace

std::variant<std::unique_ptr<Window>, std::string> Window::open(
    const DesktopConfig& config, const std::function<void(std::string_view)>& warn) {
    // The remembered window opens where it stood, on the display it stood
    // on, if that display can still take it; otherwise the window opens
    // centred on the pointer's display.
    const std::optional<int> startDisplay =
        config.startPlace ? displayTaking(*config.startPlace, Frame{}) : std::nullopt;
    const bool restored = startDisplay.has_value();
    const int display = restored ? *startDisplay : displayOfPointer();
    SDL_Rect sdlUsable{};
    if (SDL_GetDisplayUsableBounds(display, &sdlUsable) != 0) sdlUsable = SDL_Rect{0, 0, 0, 0};
    const ViewRect usable{sdlUsable.x, sdlUsable.y, sdlUsable.w, sdlUsable.h};
    const auto planFor = [&](double pixelsPerUnit, Size room) {
        return planWindow(config.scale, config.aspect, config.integerScaling, room, pixelsPerUnit);
    };
    // Where a window of `size` in `frame` stands centred in the usable area.
    const auto centred = [&](Size size, Frame frame) {
        if (usable.width <= 0 || usable.height <= 0) {
            const int anywhere = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
            return ViewRect{anywhere, anywhere, size.width, size.height};
        }
        return centredPlace(size, frame, usable);
    };
    WindowPlan plan = planFor(1.0, Size{usable.width, usable.height});
    ViewRect place = restored ? ViewRect{config.startPlace->x, config.startPlace->y,
                                         config.startPlace->width, config.startPlace->height}
                              : centred(plan.size, Frame{});
    // Full screen on the display the window opens on.
    const bool fullscreen = config.fullscreen || (restored && config.startPlace->fullscreen);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A window made at a place has its frame's corner there: the window
    // manager puts the frame where the window asks to stand.
    SDL_Window* window =
        SDL_CreateWindow(kTitle, place.x, place.y, place.width, place.height, flags);
    if (window == nullptr) return std::string("cannot open the window: ") + SDL_GetError();
    setIcon(window);

    // Sized in physical pixels: a desktop that draws a window unit as several
    // pixels says so by the window's size in pixels. A remembered window has
    // its size in window units already.
    int unitsWide = 0;
    int pixelsWide = 0;
    int unused = 0;
    SDL_GetWindowSize(window, &unitsWide, &unused);
    SDL_GetWindowSizeInPixels(window, &pixelsWide, &unused);
    const double pixelsPerUnit =
        unitsWide > 0 && pixelsWide > 0 ? static_cast<double>(pixelsWide) / unitsWide : 1.0;
    if (pixelsPerUnit != 1.0 && !restored) {
        plan = planFor(pixelsPerUnit, Size{usable.width, usable.height});
        place = centred(plan.size, Frame{});
        SDL_SetWindowSize(window, place.width, place.height);
        SDL_SetWindowPosition(window, place.x, place.y);
    }

    // A GPU's renderer if there is one; no renderer where GL is drawn on
    // the CPU, whose own scaling would cost many times the program's. The
    // player's SDL_RENDER_DRIVER, when set, takes the renderer it names.
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    std::string drawing;
    const char* chosenDriver = SDL_getenv("SDL_RENDER_DRIVER");
    const bool driverChosen = chosenDriver != nullptr && *chosenDriver != '\0';
    if (renderer != nullptr) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        const std::string glName = glRendererName(renderer);
        if (!driverChosen && rendersInSoftware(glName)) {
            drawing =
                "window: drawn by the program's own scaler into SDL's window surface (the GL "
                "renderer, ";
            drawing += glName;
            drawing += ", renders on the CPU)";
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        } else {
            drawing = "window: drawn by SDL's ";
            drawing += info.name != nullptr ? info.name : "(unnamed)";
            drawing += " renderer";
            if (!glName.empty()) {
                drawing += " on ";
                drawing += glName;
            }
        }
    } else {
        drawing =
            "window: drawn by the program's own scaler into SDL's window surface (no "
            "accelerated renderer: ";
        drawing += SDL_GetError();
        drawing += ')';
    }
    if (renderer == nullptr) {
        // The window surface goes to the X server as it is, not through GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(window) == nullptr) {
            std::string reason = std::string("cannot draw into the window: ") + SDL_GetError();
            SDL_DestroyWindow(window);
            return reason;
        }
    }
    // After the renderer, which may make the window again: the window
    // manager is told the smallest size the window takes.
    SDL_SetWindowMinimumSize(window, static_cast<int>(kMinimumWindow.width / pixelsPerUnit + 0.5),
                             static_cast<int>(kMinimumWindow.height / pixelsPerUnit + 0.5));
    SDL_ShowWindow(window);

    // The window manager's frame is known once the window is shown (its
    // extents come with the window's first events). A window whose frame
    // would leave the usable area is made smaller or put back in the middle.
    SDL_PumpEvents();
    if (!fullscreen) {
        const Frame frame = frameOf(window);
        const WindowPlace shown{place.x, place.y, place.width, place.height, false};
        if (usable.width > 0 && usable.height > 0 && !placeFits(shown, frame, usable)) {
            plan = planFor(pixelsPerUnit, roomInside(usable, frame));
            place = centred(plan.size, frame);
            SDL_SetWindowSize(window, place.width, place.height);
            // SDL places the drawable area, inside the frame.
            SDL_SetWindowPosition(window, place.x + frame.left, place.y + frame.top);
        }
    }
    if (plan.clamped && config.scale > 0) {
        std::string message = "--scale ";
        message += std::to_string(config.scale);
        message += " is larger than the display; the window is ";
        message += std::to_string(plan.size.width);
        message += " x ";
        message += std::to_string(plan.size.height);
        warn(message);
    }

    std::unique_ptr<Window> result(new Window(window, renderer, config));
    result->drawing_ = std::move(drawing);
    result->windowed_ = WindowPlace{place.x, place.y, place.width, place.height, false};
    if (renderer != nullptr && !result->createScreenTexture()) {
        return std::string("cannot draw into the window: ") + SDL_GetError();
    }
    return result;
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer, const DesktopConfig& config)
    : window_(window),
      renderer_(renderer),
      title_(kTitle),
      aspect_(config.aspect),
      integerScaling_(config.integerScaling),
      scanlines_(config.scanlines),
      argb_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
    if (renderer_ != nullptr) renderTargets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) SDL_ShowCursor(SDL_DISABLE);
    updateRefresh();
}

// Textures go before their renderer, since SDL_DestroyRenderer frees any that remain and their
// pointers would then dangle. The window goes last; its surface belongs to it and is freed with
// it.
Window::~Window() {
    if (blockTexture_ != nullptr) SDL_DestroyTexture(blockTexture_);
    if (screenTexture_ != nullptr) SDL_DestroyTexture(screenTexture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

// Replaces the texture that receives the screen's pixels at every present, hence streaming access.
// On failure screenTexture_ is left null, which makes the next present through the renderer try
// again.
bool Window::createScreenTexture() {
    if (screenTexture_ != nullptr) SDL_DestroyTexture(screenTexture_);
    screenTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (screenTexture_ == nullptr) return false;
    SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeNearest);
    return true;
}

// Keeps a single image and reuses it while the size is unchanged, so steady play allocates
// nothing. A failed creation returns null, and the null check makes the next call try again even
// at the same size.
SDL_Texture* Window::blockTexture(int width, int height) {
    if (blockTexture_ != nullptr && blockTextureWidth_ == width && blockTextureHeight_ == height) {
        return blockTexture_;
    }
    if (blockTexture_ != nullptr) SDL_DestroyTexture(blockTexture_);
    blockTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      width, height);
    blockTextureWidth_ = width;
    blockTextureHeight_ = height;
    // The filter belongs to the texture being read: this image is the source of the second stage,
    // so it is linear, while the screen texture is nearest.
    if (blockTexture_ != nullptr) SDL_SetTextureScaleMode(blockTexture_, SDL_ScaleModeLinear);
    return blockTexture_;
}

void Window::present(const Screen& screen, Overlay* overlay) {
    needsRedraw_ = false;
    if (renderer_ != nullptr) {
        presentThroughRenderer(screen, overlay);
    } else {
        presentIntoSurface(screen, overlay);
    }
}

void Window::presentIntoSurface(const Screen& screen, Overlay* overlay) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    // The scaler writes 32-bit pixels of 8-bit channels; a surface of any
    // other format gets them through an image of its size in ARGB.
    const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rloss == 0 &&
                        surface->format->Gloss == 0 && surface->format->Bloss == 0;
    SDL_Surface* target = surface;
    SDL_Surface* converted = nullptr;
    if (!direct) {
        converted =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (converted == nullptr) return;
        target = converted;
    }
    const std::array<Rgb, 4> shown = screen.shownColours();
    std::array<std::uint32_t, 4> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = SDL_MapRGB(target->format, shown[i].r, shown[i].g, shown[i].b);
    }
    const Size size{target->w, target->h};
    const ViewLayout layout = layoutView(size, aspect_, integerScaling_);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    scaler_.draw(screen.pixels(), colours, SDL_MapRGB(target->format, 0, 0, 0), layout.picture,
                 static_cast<std::uint32_t*>(target->pixels), size, target->pitch / 4);
    if (scanlines_) {
        darkenBands(scanLineBands(layout.picture), target->format->Amask,
                    static_cast<std::uint32_t*>(target->pixels), size, target->pitch / 4);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (overlay != nullptr) {
        WindowCanvas canvas(nullptr, target, size, layout.picture);
        overlay->draw(canvas);
    }
    if (converted != nullptr) {
        SDL_BlitSurface(converted, nullptr, surface, nullptr);
        SDL_FreeSurface(converted);
    }
    SDL_UpdateWindowSurface(window_);
}

void Window::presentThroughRenderer(const Screen& screen, Overlay* overlay) {
    if (screenTexture_ == nullptr && !createScreenTexture()) return;
    const std::array<Rgb, 4> colours = screen.shownColours();
    const std::array<std::uint32_t, 4> argb{argbOf(colours[0]), argbOf(colours[1]),
                                            argbOf(colours[2]), argbOf(colours[3])};
    const auto pixels = screen.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) argb_[i] = argb[pixels[i] & 3];
    SDL_UpdateTexture(screenTexture_, nullptr, argb_.data(), kScreenWidth * 4);

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const ViewLayout layout = layoutView(Size{outputWidth, outputHeight}, aspect_, integerScaling_);
    const SDL_Rect picture{layout.picture.x, layout.picture.y, layout.picture.width,
                           layout.picture.height};

    SDL_Texture* source = screenTexture_;
    if (layout.linear && renderTargets_) {
        // The whole-number stage, drawn into its own image; that image then
        // goes to the window with linear filtering.
        SDL_Texture* blocks =
            blockTexture(kScreenWidth * layout.blockWidth, kScreenHeight * layout.blockHeight);
        if (blocks != nullptr && SDL_SetRenderTarget(renderer_, blocks) == 0) {
            SDL_RenderCopy(renderer_, screenTexture_, nullptr, nullptr);
            source = blocks;
        }
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source, nullptr, &picture);
    if (scanlines_) {
        // Black at half strength over each band: the band at half its brightness.
        std::vector<SDL_Rect> bands;
        for (const ViewRect& band : scanLineBands(layout.picture)) {
            bands.push_back(SDL_Rect{band.x, band.y, band.width, band.height});
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 128);
        SDL_RenderFillRects(renderer_, bands.data(), static_cast<int>(bands.size()));
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    }
    if (overlay != nullptr) {
        WindowCanvas canvas(renderer_, nullptr, Size{outputWidth, outputHeight}, layout.picture);
        overlay->draw(canvas);
    }
    SDL_RenderPresent(renderer_);
}

void Window::nameInTitle(std::string name) {
    name_ = std::move(name);
    showInTitle(std::string(note_));
}

void Window::showInTitle(std::string_view note) {
    note_ = note;
    std::string title = name_;
    if (!note.empty()) {
        title += ": ";
        title += note;
    }
    if (title == title_) return;
    title_ = std::move(title);
    SDL_SetWindowTitle(window_, title_.c_str());
}

std::pair<int, int> Window::pixelsAt(int x, int y) const {
    int unitsWide = 0;
    int unitsHigh = 0;
    SDL_GetWindowSize(window_, &unitsWide, &unitsHigh);
    int pixelsWide = 0;
    int pixelsHigh = 0;
    if (renderer_ == nullptr ||
        SDL_GetRendererOutputSize(renderer_, &pixelsWide, &pixelsHigh) != 0) {
        SDL_GetWindowSizeInPixels(window_, &pixelsWide, &pixelsHigh);
    }
    if (unitsWide <= 0 || unitsHigh <= 0) return {x, y};
    return {static_cast<int>(static_cast<long long>(x) * pixelsWide / unitsWide),
            static_cast<int>(static_cast<long long>(y) * pixelsHigh / unitsHigh)};
}

WindowPlace Window::windowedPlace() const {
    WindowPlace place;
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    SDL_GetWindowSize(window_, &place.width, &place.height);
    const Frame frame = frameOf(window_);
    place.x -= frame.left;
    place.y -= frame.top;
    return place;
}

WindowPlace Window::place() const {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) return windowedPlace();
    WindowPlace place = windowed_;
    place.fullscreen = true;
    return place;
}

void Window::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) windowed_ = windowedPlace();
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The window manager puts a window back where it stood before; without
    // one, SDL puts it back there but leaves it as large as the display.
    if (fullscreen) SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    needsRedraw_ = true;
}

void Window::setAspect(Aspect aspect) {
    aspect_ = aspect;
    needsRedraw_ = true;
}

void Window::setIntegerScaling(bool on) {
    integerScaling_ = on;
    needsRedraw_ = true;
}

void Window::setScanlines(bool on) {
    scanlines_ = on;
    needsRedraw_ = true;
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setFullscreen(bool on) {
    if (on != fullscreen()) toggleFullscreen();
}

WindowPlan Window::resize(int scale) {
    if (scale <= 0) return WindowPlan{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_Rect sdlUsable{};
    if (SDL_GetDisplayUsableBounds(display, &sdlUsable) != 0) sdlUsable = SDL_Rect{0, 0, 0, 0};
    const ViewRect usable{sdlUsable.x, sdlUsable.y, sdlUsable.w, sdlUsable.h};
    int unitsWide = 0;
    int pixelsWide = 0;
    int unused = 0;
    SDL_GetWindowSize(window_, &unitsWide, &unused);
    SDL_GetWindowSizeInPixels(window_, &pixelsWide, &unused);
    const double pixelsPerUnit =
        unitsWide > 0 && pixelsWide > 0 ? static_cast<double>(pixelsWide) / unitsWide : 1.0;
    const bool full = fullscreen();
    const Frame frame = full ? Frame{} : frameOf(window_);
    const WindowPlan plan =
        planWindow(scale, aspect_, integerScaling_, roomInside(usable, frame), pixelsPerUnit);
    // Where it stands, out of full screen; its centre stays there if it can.
    WindowPlace place = full ? windowed_ : windowedPlace();
    place.x += (place.width - plan.size.width) / 2;
    place.y += (place.height - plan.size.height) / 2;
    place.width = plan.size.width;
    place.height = plan.size.height;
    if (usable.width > 0 && usable.height > 0 && !placeFits(place, frame, usable)) {
        const ViewRect centred = centredPlace(plan.size, frame, usable);
        place.x = centred.x;
        place.y = centred.y;
    }
    if (full) {
        windowed_ = place;
    } else {
        SDL_SetWindowSize(window_, place.width, place.height);
        // SDL places the drawable area, inside the frame.
        SDL_SetWindowPosition(window_, place.x + frame.left, place.y + frame.top);
    }
    needsRedraw_ = true;
    return plan;
}

void Window::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            // Another display may refresh at another rate, and refreshNanos_ has to follow it.
            updateRefresh();
            needsRedraw_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            needsRedraw_ = true;
            break;
        default:
            break;
    }
}

void Window::handleRenderReset() {
    // The surface path holds no textures, so there is nothing to restore.
    if (renderer_ == nullptr) return;
    // The renderer lost its textures: both are made again at the next present.
    if (blockTexture_ != nullptr) SDL_DestroyTexture(blockTexture_);
    // Nulled along with its size so that blockTexture cannot hand out the destroyed image; it is
    // rebuilt when a linear layout next needs it.
    blockTexture_ = nullptr;
    blockTextureWidth_ = blockTextureHeight_ = 0;
    createScreenTexture();
    needsRedraw_ = true;
}

void Window::updateRefresh() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    int rate = 0;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) rate = mode.refresh_rate;
    // Displays that do not say run at the common 60 Hz.
    if (rate <= 0) rate = 60;
    // The fallback above keeps the divisor positive. 60 Hz gives 16,666,666 ns and 144 Hz gives
    // 6,944,444, both rounded down.
    refreshNanos_ = 1'000'000'000ULL / static_cast<std::uint64_t>(rate);
}

}  // namespace plix::desktop
