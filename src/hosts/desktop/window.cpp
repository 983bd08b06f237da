#include "hosts/desktop/window.hpp"

namespace plix::desktop {

namespace {

constexpr const char* kTitle = "PLIX-3D";

std::uint32_t argbOf(Rgb colour) {
    return 0xFF000000u | (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) |
           std::uint32_t{colour.b};
}

}  // namespace

std::variant<std::unique_ptr<Window>, std::string> Window::open(const DesktopConfig& config) {
    const Size size = windowSizeForScale(config.scale, config.aspect);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          size.width, size.height, flags);
    if (window == nullptr) return std::string("cannot open the window: ") + SDL_GetError();
    // Accelerated if the system has it; SDL's software renderer otherwise.
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        std::string reason = std::string("cannot draw into the window: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return reason;
    }
    std::unique_ptr<Window> result(new Window(window, renderer, config));
    if (!result->createScreenTexture()) {
        return std::string("cannot draw into the window: ") + SDL_GetError();
    }
    return result;
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer, const DesktopConfig& config)
    : window_(window),
      renderer_(renderer),
      aspect_(config.aspect),
      integerScaling_(config.integerScaling),
      argb_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    renderTargets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    if (config.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    updateRefresh();
}

Window::~Window() {
    if (blockTexture_ != nullptr) SDL_DestroyTexture(blockTexture_);
    if (screenTexture_ != nullptr) SDL_DestroyTexture(screenTexture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

bool Window::createScreenTexture() {
    if (screenTexture_ != nullptr) SDL_DestroyTexture(screenTexture_);
    screenTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (screenTexture_ == nullptr) return false;
    SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeNearest);
    return true;
}

SDL_Texture* Window::blockTexture(int width, int height) {
    if (blockTexture_ != nullptr && blockTextureWidth_ == width && blockTextureHeight_ == height) {
        return blockTexture_;
    }
    if (blockTexture_ != nullptr) SDL_DestroyTexture(blockTexture_);
    blockTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      width, height);
    blockTextureWidth_ = width;
    blockTextureHeight_ = height;
    if (blockTexture_ != nullptr) SDL_SetTextureScaleMode(blockTexture_, SDL_ScaleModeLinear);
    return blockTexture_;
}

void Window::present(const Screen& screen) {
    needsRedraw_ = false;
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
    SDL_RenderPresent(renderer_);
}

void Window::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    needsRedraw_ = true;
}

void Window::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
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
    // The renderer lost its textures: both are made again at the next present.
    if (blockTexture_ != nullptr) SDL_DestroyTexture(blockTexture_);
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
    refreshNanos_ = 1'000'000'000ULL / static_cast<std::uint64_t>(rate);
}

}  // namespace plix::desktop
