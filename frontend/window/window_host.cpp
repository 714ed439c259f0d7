#include "frontend/window/window_host.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "frontend/platform/exit_codes.h"
#include "frontend/platform/host_clock.h"
#include "frontend/window/gl_choice.h"
#include "frontend/window/x11_window.h"

// SDL scancodes are USB HID usages; the key map relies on it.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_Z == 0x1D);
static_assert(SDL_SCANCODE_1 == 0x1E && SDL_SCANCODE_0 == 0x27);
static_assert(SDL_SCANCODE_RETURN == 0x28 && SDL_SCANCODE_ESCAPE == 0x29);
static_assert(SDL_SCANCODE_BACKSPACE == 0x2A && SDL_SCANCODE_TAB == 0x2B);
static_assert(SDL_SCANCODE_SPACE == 0x2C && SDL_SCANCODE_F1 == 0x3A && SDL_SCANCODE_F12 == 0x45);
static_assert(SDL_SCANCODE_PAUSE == 0x48 && SDL_SCANCODE_UP == 0x52 &&
              SDL_SCANCODE_KP_ENTER == 0x58);
static_assert(SDL_SCANCODE_LCTRL == 0xE0 && SDL_SCANCODE_RALT == 0xE6);

namespace host {
namespace {

constexpr char kTitle[] = "Vorlund";
#ifdef _WIN32
constexpr char kNoDisplay[] = "no display found (no desktop to open a window on)";
#else
constexpr char kNoDisplay[] = "no display found (DISPLAY and WAYLAND_DISPLAY unset or unreachable)";
#endif
// The pointer hides after this long without motion over the window.
constexpr std::uint64_t kPointerIdleNs = 2'000'000'000u;

WindowHost* instance = nullptr;  // for the X connection's error handler

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}

// Xlib calls this when the connection to the X server breaks or another
// client destroys the window; it must not return.
void OnDisplayLost(const char* reason) {
  if (instance != nullptr) instance->DisplayLost(reason);
  std::_Exit(kExitNoDisplay);
}

WindowSettings SettingsOf(const VorlundFrontEndSettings& settings) {
  WindowSettings window;
  window.vsync = settings.vsync != 0;
  window.aspect = static_cast<capture::Aspect>(settings.aspect);
  window.scale = settings.scale;
  window.filter = static_cast<capture::Filter>(settings.filter);
  window.fullscreen = settings.fullscreen != 0;
  window.renderer = static_cast<Renderer>(settings.renderer);
  window.noLinger = settings.noLinger != 0;
  window.noteRenderer = settings.noteRenderer != 0;
  return window;  // the frame log is the host's
}

}  // namespace

WindowHost::WindowHost(const VorlundFrontEndSettings& settings, const VorlundHostCalls& calls)
    : FrontEndModule(calls), options_(SettingsOf(settings)) {
  instance = this;
}

WindowHost::~WindowHost() {
  if (instance == this) instance = nullptr;
}

Status WindowHost::Prepare() {
  if (window_ != nullptr) return {};
  // With no driver chosen, SDL would fall back to an invisible one.
  const bool driverChosen = !Unset("SDL_VIDEODRIVER");
  noDisplay_ = false;
#ifndef _WIN32  // Windows has one display driver, always there
  if (!driverChosen && Unset("DISPLAY") && Unset("WAYLAND_DISPLAY")) {
    noDisplay_ = true;
    return Error::NoDisplay(kNoDisplay);
  }
  // Only the display the environment names is tried, so that no other
  // backend reports its own failure on the way.
  if (!driverChosen && Unset("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (!driverChosen && Unset("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
#endif
  // SIGINT and SIGTERM stay ours; SDL would turn them into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Before SDL starts: the probe's child opens the display on its own.
  if (options_.renderer == Renderer::kAuto) autoChoice_ = ChooseAutoRenderer();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    noDisplay_ = !driverChosen;
    Status refused = Error::NoDisplay(
        driverChosen ? std::string("cannot open the display: ") + SDL_GetError() : kNoDisplay);
    SDL_Quit();
    return refused;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driverChosen && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    noDisplay_ = true;
    SDL_Quit();
    return Error::NoDisplay(kNoDisplay);
  }
  switch (options_.renderer) {
    case Renderer::kSoftware:
      software_ = true;
      break;
    case Renderer::kAccelerated:
      software_ = false;
      break;
    case Renderer::kAuto:
      software_ = !autoChoice_.accelerated;
      break;
  }
  if (Status opened = OpenWindow(); !opened.ok()) {
    SDL_Quit();
    return opened;
  }
  return {};
}

Status WindowHost::OpenWindow() {
  // The surface path draws straight into the X server's image of the window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  scale_ = options_.scale;
  const capture::Size size = InitialWindowSize(scale_, options_.aspect);
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    return Error::NoDisplay(std::string("cannot open a window: ") + SDL_GetError());
  }
  // The window manager's borders are known once it has framed the window.
  FitToDisplay({});
  framePending_ = true;
  SDL_SetWindowMinimumSize(window_, 80, 60);
  title_ = kTitle;
  if (!software_) {
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (options_.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (renderer_ == nullptr) software_ = true;  // fall back to the window surface
  }
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    refreshNs_ = 1'000'000'000u / static_cast<std::uint64_t>(mode.refresh_rate);
  }
  SDL_StopTextInput();
  WatchX11Display(window_, OnDisplayLost);
  return {};
}

// Makes the window, with `frame` around it, fit the usable area of its
// display (the desktop less panels and docks) at the largest scale that does.
void WindowHost::FitToDisplay(capture::Size frame) {
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_Rect usable{};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  const int scale = FittingScale(scale_, options_.aspect, {usable.w, usable.h}, frame);
  if (scale == scale_) return;
  scale_ = scale;
  const capture::Size size = InitialWindowSize(scale_, options_.aspect);
  SDL_SetWindowSize(window_, size.w, size.h);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  if (!scaleNoted_) {
    Report("--scale " + std::to_string(options_.scale) + " does not fit the display (" +
           std::to_string(usable.w) + " x " + std::to_string(usable.h) +
           " usable); opening at --scale " + std::to_string(scale_) + ", " +
           std::to_string(size.w) + " x " + std::to_string(size.h));
    scaleNoted_ = true;
  }
}

// Where no window manager resizes a window for fullscreen or back, SDL lays
// the picture out for a size the window does not have: the window is given
// that size here, the display's or the one it had before.
void WindowHost::SetFullscreen(bool on) {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (on && !full) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  }
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (on) {
    SDL_Rect display{};
    if (shown_ && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0) {
      MatchX11Geometry(window_, display);
    }
  } else if (full && windowed_.w > 0 && windowed_.h > 0) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  redrawAll_ = true;
  ShowPointer(MonotonicNs());
}

// The pointer shows over a window while it moves, and never in fullscreen.
void WindowHost::ShowPointer(std::uint64_t now) {
  const bool full =
      window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  const bool show = !full && now < lastMotionNs_ + kPointerIdleNs;
  if (show == pointerShown_) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  pointerShown_ = show;
}

void WindowHost::CloseWindow() {
  // overlay, text screen, crt: their textures go before the renderer.
  overlay_.Forget();
  textScreen_.Forget();
  crt_.Forget();
  textShown_ = false;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  WatchX11Display(nullptr, OnDisplayLost);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  shown_ = false;
}

void WindowHost::Take(const VorlundCaptureEvent& event) {
  capture::CaptureEvent taken;
  taken.kind = static_cast<capture::CaptureEvent::Kind>(event.kind);
  taken.failure = event.failure != 0;
  taken.text = event.text;
  taken.path = event.path;
  taken.lengthNs = event.lengthNs;
  taken.frames = event.frames;
  overlay_.Take(taken);
}

Result<Request> WindowHost::Finish(int /*exitCode*/) {
  if (!options_.noteRenderer) return {};
  std::string path = software_ ? "software" : "accelerated";
  if (options_.renderer == Renderer::kAuto) path += " (auto: " + autoChoice_.reason + ")";
  return Request::Note("window renderer: " + path);
}

void WindowHost::DisplayLost(const char* reason) {
  // SDL and the window are beyond saving; only the run's own files are
  // finished. Xlib is inside this call, so the program's stack is not unwound.
  window_ = nullptr;
  EndRunNow(kExitNoDisplay, reason);
}

void WindowHost::ModeSet(const pc::Screen& screen) {
  if (screen.mode == pc::kModeGraphics) {
    if (window_ == nullptr) {
      if (const Status opened = OpenWindow(); !opened.ok())
        End(opened.exitCode(), opened.message());
    }
    frame().Forget();
    redrawAll_ = true;
    textShown_ = false;
    if (!shown_) {
      // Fullscreen before the window maps, so that a window manager never
      // shows it otherwise; and again after, for when there is none.
      if (options_.fullscreen) SetFullscreen(true);
      SDL_ShowWindow(window_);
      shown_ = true;
      if (options_.fullscreen) SetFullscreen(true);
      lastMotionNs_ = MonotonicNs();
      ShowPointer(lastMotionNs_);
    }
    SetTitle();
  } else if (shown_ && !options_.noLinger) {
    // text screen: leaving graphics, the window shows the PC's text screen.
    textShown_ = true;
    textScreen_.Show(window_, renderer_, screen, true);
  } else {
    // Leaving graphics: the window goes and text goes to the terminal.
    CloseWindow();
    SDL_PumpEvents();
  }
}

void WindowHost::LookUnseen() {
  PumpEvents();
  SetTitle();
  // The progress shows over a black picture: nothing of the PC's yet.
  overlay_.Follow(player().State());
  if (redrawAll_ || overlay_.Stale()) ClearPicture();
}

void WindowHost::ClearPicture() {
  if (window_ == nullptr || !shown_) return;
  // A black picture, with the messages over it.
  frame().Blank();
  redrawAll_ = true;
  Present();
}

void WindowHost::Sleep(std::uint64_t untilNs) {
  SleepUntil(untilNs);
}

std::uint64_t WindowHost::Pass(std::uint64_t& nowNs) {
  RefreshOverlay();
  nowNs = MonotonicNs();
  ShowPointer(nowNs);
  if (!options_.vsync || !shown_) return std::numeric_limits<std::uint64_t>::max();
  if (nowNs >= nextPresentNs_) {
    if (newFrame_) Present();
    nextPresentNs_ += refreshNs_;
    nowNs = MonotonicNs();
    if (nextPresentNs_ <= nowNs) nextPresentNs_ = nowNs + refreshNs_;
  }
  return nextPresentNs_;
}

void WindowHost::Retraced(const pc::Screen& screen) {
  if (textShown_) textScreen_.Show(window_, renderer_, screen, false);
}

void WindowHost::ShowPicture(player::FrameChange change) {
  if (!change.any() && !redrawAll_) return;
  newFrame_ = true;
  if (!options_.vsync) Present();
}

void WindowHost::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(event);
}

void WindowHost::HoldBegins() {
  SetTitle();
  // A paused monitor goes on showing graphics memory as it stands: the frame
  // the PC drew since the last retrace, the one a screenshot takes.
  if (frame().have() && screen() != nullptr) {
    Retraced(*screen());
    ShowScreen();
    if (newFrame_) Present();
  }
}

void WindowHost::WaitHeld(std::uint64_t untilNs) {
  const std::uint64_t now = MonotonicNs();
  const int ms = untilNs > now ? static_cast<int>((untilNs - now + 999'999) / 1'000'000) : 0;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, ms) != 0) {
    Handle(event);
    while (SDL_PollEvent(&event) != 0) Handle(event);
  }
}

void WindowHost::WhileHeld() {
  if (player().Unseen()) {
    // Paused in the fast-forward: its progress and the pause over black.
    LookUnseen();
    return;
  }
  if (redrawAll_ && frame().have()) Present();
  ShowPointer(MonotonicNs());
  RefreshOverlay();
}

void WindowHost::RefreshOverlay() {
  overlay_.Follow(player().State());
  if (frame().have() && overlay_.Stale()) Present();
}

void WindowHost::PowerOff() {
  // text screen: the program has ended (its credit line is out already); the
  // window shows its text screen a while. Closing it then keeps the program's
  // exit code.
  if (textShown_ && window_ != nullptr && screen() != nullptr) {
    textScreen_.Linger(window_, renderer_, *screen(), MonotonicNs() + kLingerNs,
                       [this] { CheckSignals(); });
  }
}

// "Vorlund", "Vorlund (paused, 1/2x)", "Vorlund (fast-forward 24%)".
void WindowHost::SetTitle() {
  if (window_ == nullptr) return;
  const player::PlayerState state = player().State();
  std::string what;
  if (state.fastForward) {
    what = "fast-forward " + std::to_string(state.frame * 100 / state.startAt) + "%";
  } else {
    if (state.paused) what = "paused";
    if (state.speed != player::kRealTime) {
      what += (what.empty() ? "" : ", ") + std::string(player::kSpeeds[state.speed].name);
    }
  }
  std::string title = what.empty() ? kTitle : std::string(kTitle) + " (" + what + ")";
  if (title == title_) return;
  title_ = std::move(title);
  SDL_SetWindowTitle(window_, title_.c_str());
}

void WindowHost::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      End(kExitPowerOff);
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          End(kExitPowerOff);
        case SDL_WINDOWEVENT_RESIZED:
          framePending_ = false;  // someone chose this size: it stays
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          if (framePending_ && event.window.event == SDL_WINDOWEVENT_EXPOSED &&
              (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
            int top = 0;
            int left = 0;
            int bottom = 0;
            int right = 0;
            if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                top + left + bottom + right > 0) {
              framePending_ = false;
              FitToDisplay({left + right, top + bottom});
            }
          }
          redrawAll_ = true;
          // With the PC paused or presenting on the display's refresh, the
          // picture is drawn again here; otherwise at the next retrace.
          if ((player().paused() || options_.vsync) && frame().have()) Present();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ReleaseKeys();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_MOUSEMOTION:
      lastMotionNs_ = MonotonicNs();
      ShowPointer(lastMotionNs_);
      break;
    default:
      break;
  }
}

void WindowHost::HandleKey(const SDL_KeyboardEvent& key) {
  keys::KeyEvent event;
  event.usage = static_cast<std::uint16_t>(key.keysym.scancode);
  event.pressed = key.type == SDL_KEYDOWN;
  event.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  event.alt = (key.keysym.mod & KMOD_ALT) != 0;
  FrontEndModule::HandleKey(event);
}

void WindowHost::ToggleFullscreen() {
  if (window_ != nullptr) SetFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0);
}

void WindowHost::Present() {
  if (window_ == nullptr || !shown_ || textShown_) return;
  const std::uint64_t start = MonotonicNs();
  const bool handedOver = software_ ? PresentToSurface() : PresentToRenderer();
  newFrame_ = false;
  if (handedOver) Presented(start, MonotonicNs());
}

bool WindowHost::PresentToSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  const capture::Size size{surface->w, surface->h};
  if (size != surfaceSize_) {
    surfaceSize_ = size;
    picture_ = PictureRect(size, options_.aspect);
    redrawAll_ = true;
  }
  if (picture_.w <= 0 || picture_.h <= 0) return false;
  scaler_.Configure({picture_.w, picture_.h}, options_.filter);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  // A new surface holds nothing of the last picture.
  if (surface->pixels != surfacePixels_) redrawAll_ = true;
  surfacePixels_ = surface->pixels;
  if (redrawAll_) {
    // The bars are drawn only now; every frame after draws the picture alone.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    scaler_.Invalidate();
  }
  const Uint32 format = surface->format->format;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  const std::size_t pitch = static_cast<std::size_t>(surface->pitch);
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  const std::size_t bytesPerPixel = direct ? 4u : surface->format->BytesPerPixel;
  auto* at = pixels + static_cast<std::size_t>(picture_.y) * pitch +
             static_cast<std::size_t>(picture_.x) * bytesPerPixel;
  const std::size_t rowBytes = static_cast<std::size_t>(picture_.w) * 4u;
  if (!direct) {
    staging_.resize(static_cast<std::size_t>(picture_.w) * static_cast<std::size_t>(picture_.h));
  }
  // Only the rows that changed since the last frame are drawn and handed over.
  // overlay: the messages go over the rows just drawn; the runs gain their rows.
  const overlay::Canvas canvas =
      direct ? overlay::Canvas{reinterpret_cast<std::uint32_t*>(at), picture_.w, picture_.h, pitch}
             : overlay::Canvas{staging_.data(), picture_.w, picture_.h, rowBytes};
  const std::vector<capture::RowRun>& runs = overlay_.DrawOver(
      canvas, scaler_,
      scaler_.Draw(frame().pixels(), frame().palette(), canvas.pixels, canvas.pitchBytes));
  changed_.clear();
  for (const capture::RowRun& run : runs) {
    changed_.push_back({picture_.x, picture_.y + run.first, picture_.w, run.end - run.first});
    if (!direct) {
      SDL_ConvertPixels(picture_.w, run.end - run.first, SDL_PIXELFORMAT_ARGB8888,
                        staging_.data() + static_cast<std::size_t>(run.first) *
                                              static_cast<std::size_t>(picture_.w),
                        static_cast<int>(rowBytes), format,
                        at + static_cast<std::size_t>(run.first) * pitch, surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (redrawAll_) {
    SDL_UpdateWindowSurface(window_);
    redrawAll_ = false;
    return true;
  }
  if (changed_.empty()) return false;
  SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
  return true;
}

bool WindowHost::PresentToRenderer() {
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
  picture_ = PictureRect({w, h}, options_.aspect);
  if (picture_.w <= 0 || picture_.h <= 0) return false;
  const SDL_Rect rect{picture_.x, picture_.y, picture_.w, picture_.h};
  if (options_.filter == capture::Filter::kCrt) {
    // crt: drawn on the CPU at the picture's size (crt_texture.h).
    SDL_Texture* crt = crt_.Update(renderer_, scaler_, frame().pixels(), frame().palette(),
                                   {picture_.w, picture_.h});
    if (crt == nullptr) return false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, crt, nullptr, &rect);
    overlay_.Render(renderer_, rect);
    SDL_RenderPresent(renderer_);
    redrawAll_ = false;
    return true;
  }
  // Sharp: nearest neighbour to the integer multiple here, smoothing on the GPU.
  const capture::Size k = Prescale({picture_.w, picture_.h}, options_.filter);
  const capture::Size size{static_cast<int>(pc::kScreenWidth) * k.w,
                           static_cast<int>(pc::kScreenHeight) * k.h};
  if (texture_ == nullptr || size != textureSize_) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 size.w, size.h);
    if (texture_ == nullptr) return false;
    textureSize_ = size;
    SDL_SetTextureScaleMode(texture_, options_.filter == capture::Filter::kNearest
                                          ? SDL_ScaleModeNearest
                                          : SDL_ScaleModeLinear);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  scaler_.Configure(size, capture::Filter::kNearest);
  scaler_.Invalidate();  // a locked texture need not hold the last picture
  scaler_.Draw(frame().pixels(), frame().palette(), static_cast<std::uint32_t*>(pixels),
               static_cast<std::size_t>(pitch));
  SDL_UnlockTexture(texture_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &rect);
  overlay_.Render(renderer_, rect);
  SDL_RenderPresent(renderer_);
  redrawAll_ = false;
  return true;
}

}  // namespace host

extern "C" VORLUND_MODULE_EXPORT const VorlundModuleHeader* VorlundModule() {
  return host::player::FrontEndTable<host::WindowHost>();
}
