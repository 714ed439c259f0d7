// The screensaver front end on Windows, through plain GDI: what vorlund.scr
// runs (frontend/saver/windows/screensaver.cpp).
// - --root: full screen on every monitor, one picture for each, topmost, with
//   the pointer hidden; a key, a click or a move of the mouse by more than a
//   few pixels ends the run with 0, as a screensaver ends.
// - --window-id HWND: the picture in a child window of HWND (the preview of
//   the screensaver settings), following its size; the run ends with 0 when
//   that window goes (and the child with it).
// Each picture is 4:3 letterboxed (or square pixels) at its window's size, by
// the window's scaler. It lives in the module vorlund-saver.dll and shows the
// real-time host only its table (frontend/player/front_end_module.h).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef DrawText  // windows.h's DrawTextW, not the overlay's

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/view_geometry.h"
#include "frontend/overlay/canvas.h"
#include "frontend/overlay/rate_label.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/platform/host_clock.h"
#include "frontend/player/front_end_module.h"

namespace host {
namespace {

constexpr wchar_t kClass[] = L"VorlundScreensaver";
// A move of the mouse by more than this, in pixels, ends a full-screen run.
constexpr int kMoveSlack = 4;

// One window and the picture in it.
struct Screen {
  HWND window = nullptr;
  capture::Size size{};
  capture::Rect picture{};
  capture::FrameScaler scaler;
  std::vector<std::uint32_t> pixels;
  bool redrawAll = true;
};

class Win32SaverHost;
Win32SaverHost* instance = nullptr;  // for the window procedure

class Win32SaverHost : public player::FrontEndModule {
 public:
  Win32SaverHost(const VorlundFrontEndSettings& settings, const VorlundHostCalls& calls)
      : FrontEndModule(calls),
        aspect_(static_cast<capture::Aspect>(settings.aspect)),
        filter_(static_cast<capture::Filter>(settings.filter)),
        showFps_(settings.showFps != 0),
        fullScreen_(settings.saverRoot != 0),
        parent_(reinterpret_cast<HWND>(  // NOLINT(performance-no-int-to-ptr)
            static_cast<std::uintptr_t>(settings.saverWindow))) {
    instance = this;
  }
  ~Win32SaverHost() override {
    for (auto& screen : screens_) {
      if (screen->window != nullptr && IsWindow(screen->window)) DestroyWindow(screen->window);
    }
    if (fullScreen_) ShowCursor(TRUE);
    if (instance == this) instance = nullptr;
  }
  Win32SaverHost(const Win32SaverHost&) = delete;
  Win32SaverHost& operator=(const Win32SaverHost&) = delete;

  Status Prepare() override {
    if (!screens_.empty()) return {};
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32SaverHost::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClass;
    RegisterClassExW(&windowClass);
    if (fullScreen_) {
      EnumDisplayMonitors(nullptr, nullptr, &Win32SaverHost::AddMonitor,
                          reinterpret_cast<LPARAM>(this));
      if (screens_.empty()) {
        return Error::NoDisplay("no monitor to show the screensaver on");
      }
      ShowCursor(FALSE);
      GetCursorPos(&pointerAt_);
      SetForegroundWindow(screens_.front()->window);
      return {};
    }
    if (parent_ == nullptr || IsWindow(parent_) == 0) {
      return Error::NoDisplay("cannot draw in --window-id " +
                              std::to_string(reinterpret_cast<std::uintptr_t>(parent_)) +
                              ": there is no such window");
    }
    RECT area{};
    GetClientRect(parent_, &area);
    parentSize_ = {area.right - area.left, area.bottom - area.top};
    auto screen = std::make_unique<Screen>();
    screen->window =
        CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, parentSize_.w,
                        parentSize_.h, parent_, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (screen->window == nullptr) {
      return Error::NoDisplay("cannot make a window in the preview (error " +
                              std::to_string(GetLastError()) + ")");
    }
    screen->size = parentSize_;
    screens_.push_back(std::move(screen));
    return {};
  }

  Result<Request> Finish(int exitCode) override {
    // A signal's end (Ctrl+C, say) is as ordinary here as a key.
    if (exitCode == 128 + SIGINT || exitCode == 128 + SIGTERM) return Request::End(0);
    return {};
  }

  void ModeSet(const pc::Screen& screen) override {
    graphics_ = screen.mode == pc::kModeGraphics;
    frame().Forget();
    for (auto& s : screens_) s->redrawAll = true;
  }

 private:
  static BOOL CALLBACK AddMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT rect, LPARAM self) {
    auto* host = reinterpret_cast<Win32SaverHost*>(self);  // NOLINT(performance-no-int-to-ptr)
    auto screen = std::make_unique<Screen>();
    screen->size = {rect->right - rect->left, rect->bottom - rect->top};
    screen->window =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, L"Vorlund", WS_POPUP | WS_VISIBLE,
                        rect->left, rect->top, screen->size.w, screen->size.h, nullptr, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
    if (screen->window != nullptr) host->screens_.push_back(std::move(screen));
    return TRUE;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (instance != nullptr) {
      if (const auto answer = instance->Handle(window, message, w, l); answer.has_value()) {
        return *answer;
      }
    }
    return DefWindowProcW(window, message, w, l);
  }

  std::optional<LRESULT> Handle(HWND window, UINT message, WPARAM /*w*/, LPARAM l) {
    Screen* screen = nullptr;
    for (auto& s : screens_) {
      if (s->window == window) screen = s.get();
    }
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_XBUTTONDOWN:
        if (fullScreen_) ending_ = true;
        return 0;
      case WM_MOUSEMOVE: {
        if (!fullScreen_) return 0;
        POINT at{};
        GetCursorPos(&at);
        if (std::abs(at.x - pointerAt_.x) > kMoveSlack ||
            std::abs(at.y - pointerAt_.y) > kMoveSlack) {
          ending_ = true;
        }
        return 0;
      }
      case WM_SETCURSOR:
        if (fullScreen_) {
          SetCursor(nullptr);
          return TRUE;
        }
        return std::nullopt;
      case WM_SIZE:
        if (screen != nullptr) {
          screen->size = {LOWORD(l), HIWORD(l)};
          screen->redrawAll = true;
        }
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint{};
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (screen != nullptr) screen->redrawAll = true;
        return 0;
      }
      case WM_CLOSE:
        ending_ = true;
        return 0;
      case WM_DESTROY:
        if (screen != nullptr) {
          screen->window = nullptr;
          ending_ = true;
        }
        return 0;
      default:
        return std::nullopt;
    }
  }

  void Sleep(std::uint64_t untilNs) override { Wait(untilNs); }
  void WaitHeld(std::uint64_t untilNs) override { Wait(untilNs); }
  void Look() override { Events(); }
  void LookUnseen() override { Events(); }

  void Wait(std::uint64_t untilNs) {
    Events();
    const std::uint64_t now = MonotonicNs();
    if (untilNs <= now) return;
    MsgWaitForMultipleObjects(
        0, nullptr, FALSE, static_cast<DWORD>((untilNs - now + 999'999) / 1'000'000), QS_ALLINPUT);
    Events();
  }

  void Events() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      if (message.message == WM_QUIT) ending_ = true;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!fullScreen_ && !ending_) {
      // The preview: gone with its parent, and as large as it.
      if (IsWindow(parent_) == 0) {
        ending_ = true;
      } else {
        RECT area{};
        GetClientRect(parent_, &area);
        const capture::Size size{area.right - area.left, area.bottom - area.top};
        if (size != parentSize_ && screens_.front()->window != nullptr) {
          parentSize_ = size;
          MoveWindow(screens_.front()->window, 0, 0, size.w, size.h, TRUE);
        }
      }
    }
    if (ending_) End(0);
  }

  void ShowPicture(player::FrameChange change) override {
    if (!graphics_) return;
    const std::uint64_t start = MonotonicNs();
    for (auto& screen : screens_) {
      if (change.any() || screen->redrawAll || showFps_) Present(*screen);
    }
    Presented(start, MonotonicNs());
  }

  void Present(Screen& screen) {
    if (screen.window == nullptr) return;
    const capture::Rect picture = PictureRect(screen.size, aspect_);
    if (picture.w <= 0 || picture.h <= 0) return;
    if (picture != screen.picture) {
      screen.picture = picture;
      screen.pixels.assign(
          static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h), 0);
      screen.redrawAll = true;
    }
    screen.scaler.Configure({picture.w, picture.h}, filter_);
    if (screen.redrawAll) screen.scaler.Invalidate();
    const std::size_t pitch = static_cast<std::size_t>(picture.w) * 4u;
    std::vector<capture::RowRun> runs =
        screen.scaler.Draw(frame().pixels(), frame().palette(), screen.pixels.data(), pitch);
    if (showFps_) runs.push_back(DrawRate(screen, pitch));
    // The preview is drawn through its parent's DC over the child's area,
    // children not clipped: Wine shows nothing another process draws into a
    // child of a window of its own, and Windows draws the same either way.
    HWND drawn = fullScreen_ ? screen.window : parent_;
    HDC dc = fullScreen_ ? GetDC(drawn) : GetDCEx(drawn, nullptr, DCX_CACHE);
    if (dc == nullptr) return;
    if (screen.redrawAll) {
      const RECT all{0, 0, screen.size.w, screen.size.h};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.w;
    info.bmiHeader.biHeight = -picture.h;  // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    for (const capture::RowRun& run : runs) {
      if (run.end <= run.first) continue;
      // With a top-down picture, the rows are counted from its top.
      SetDIBitsToDevice(dc, picture.x, picture.y + run.first, static_cast<DWORD>(picture.w),
                        static_cast<DWORD>(run.end - run.first), 0, 0, static_cast<UINT>(run.first),
                        static_cast<UINT>(run.end - run.first),
                        screen.pixels.data() + static_cast<std::size_t>(run.first) *
                                                   static_cast<std::size_t>(picture.w),
                        &info, DIB_RGB_COLORS);
    }
    ReleaseDC(drawn, dc);
    screen.redrawAll = false;
  }

  capture::RowRun DrawRate(Screen& screen, std::size_t pitch) {
    if (&screen == screens_.front().get()) rate_.Count(MonotonicNs());
    const overlay::Rect drawn =
        rate_.Draw({screen.pixels.data(), screen.picture.w, screen.picture.h, pitch});
    if (drawn.h == 0) return {};
    screen.scaler.InvalidateRows(drawn.y, drawn.y + drawn.h);
    return {drawn.y, drawn.y + drawn.h};
  }

  const capture::Aspect aspect_;
  const capture::Filter filter_;
  const bool showFps_;
  const bool fullScreen_;
  HWND parent_;
  capture::Size parentSize_{};
  std::vector<std::unique_ptr<Screen>> screens_;
  POINT pointerAt_{};
  bool ending_ = false;
  bool graphics_ = false;
  overlay::RateLabel rate_;
};

}  // namespace
}  // namespace host

extern "C" VORLUND_MODULE_EXPORT const VorlundModuleHeader* VorlundModule() {
  return host::player::FrontEndTable<host::Win32SaverHost>();
}
