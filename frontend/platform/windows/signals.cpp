// How a run is ended from outside on Windows, mapped to the signals of the
// Linux build so that exit codes and messages are the same:
//   Ctrl+C and Ctrl+Break typed in the console   SIGINT  (exit 130)
//   the console closed, a log-off, a shut-down   SIGTERM (exit 143)
// Like a signal handler, the handlers only note the event; the front end
// stops at its next step with its recordings finished and exits. Windows
// ends the process when a handler of the last three returns, so those
// handlers wait for that exit instead (Windows allows them a few seconds).
// A program with windows gets no console event at log-off and shut-down,
// only the messages to its windows, so a hidden window of its own answers
// those.
#include "frontend/platform/signals.h"

#include <atomic>
#include <csignal>
#include <cstdint>

#include "frontend/platform/windows/wide.h"

namespace host {
namespace {

std::atomic<int> pendingSignal{0};
// Set at the first ending event, for the watchdog.
HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);

void Note(int signal) {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, signal);  // the first one counts
  if (ended != nullptr) SetEvent(ended);
}

struct Watchdog {
  std::uint64_t graceNs = 0;
  void (*late)(int signal) = nullptr;
};
Watchdog watchdog;
std::atomic<bool> watchdogStarted{false};

DWORD WINAPI RunWatchdog(void*) {
  WaitForSingleObject(ended, INFINITE);
  Sleep(static_cast<DWORD>(watchdog.graceNs / 1'000'000u));
  watchdog.late(pendingSignal.load());
  return 0;
}

// Long enough for a recording to be finished; Windows gives up sooner.
constexpr DWORD kEndingWaitMs = 30'000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Note(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      Note(SIGTERM);
      Sleep(kEndingWaitMs);  // the run's own exit ends this thread
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT CALLBACK OnSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    if (wParam != FALSE) {
      Note(SIGTERM);
      Sleep(kEndingWaitMs);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI SessionWatch(void*) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = OnSessionMessage;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VorlundSessionWatch";
  if (RegisterClassW(&windowClass) == 0) return 0;
  // A top-level window that is never shown: message-only windows get no
  // session messages.
  if (CreateWindowExW(0, windowClass.lpszClassName, L"Vorlund", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                      nullptr, windowClass.hInstance, nullptr) == nullptr) {
    return 0;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

}  // namespace

void InstallSignalHandlers() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  if (HANDLE thread = CreateThread(nullptr, 64 * 1024, SessionWatch, nullptr,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)) {
    CloseHandle(thread);
  }
}

int PendingSignal() {
  return pendingSignal.load();
}

int SignalExitCode(int signal) {
  return 128 + signal;
}

Status StartSignalWatchdog(std::uint64_t graceNs, void (*late)(int signal)) {
  if (watchdogStarted.exchange(true)) return {};
  if (ended == nullptr) return Error{kExitInternal, "no event to end the watchdog's wait"};
  watchdog = {graceNs, late};
  HANDLE thread = CreateThread(nullptr, 64 * 1024, RunWatchdog, nullptr,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    watchdogStarted = false;
    return Error{kExitInternal,
                 "no thread for the watchdog: " + windows::ErrorText(GetLastError())};
  }
  CloseHandle(thread);
  return {};
}

bool EndedBySignal(int exitCode) {
  const int signal = PendingSignal();
  return signal != 0 && exitCode == SignalExitCode(signal);
}

}  // namespace host
