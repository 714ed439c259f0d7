// vorlund.scr: the screensaver as Windows knows one, a program of the Windows
// subsystem that runs vorlund.exe from its own folder (no console window),
// waits for it and ends with its exit code. Windows passes its request in
// several forms, read before anything else:
//   /s -s /S          full screen: vorlund.exe --root (every monitor)
//   /p HWND, /p:HWND  the preview in the settings: vorlund.exe --window-id HWND
//   /c, /c:HWND, none the settings dialog: filter, aspect and speed
//   /a                (a password, Windows 9x only): nothing
// The settings are kept per user in the registry, under
// HKEY_CURRENT_USER\Software\Vorlund\Screensaver, and only values from the lists below ever reach
// the command line.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>

#include "frontend/platform/windows/own_folder.h"

namespace {

constexpr wchar_t kKey[] = L"Software\\Vorlund\\Screensaver";

struct Choice {
  const wchar_t* value;  // on the command line and in the registry
  const wchar_t* label;  // in the dialog
};
struct Setting {
  const wchar_t* name;  // the registry value and the option, after --
  const wchar_t* label;
  std::array<Choice, 4> choices;  // the first is the default
};
constexpr std::array<Setting, 3> kSettings = {{
    {L"filter",
     L"Filter",
     {{{L"sharp", L"Sharp pixels"},
       {L"nearest", L"Nearest neighbour"},
       {L"linear", L"Smooth"},
       {L"crt", L"CRT scan lines"}}}},
    {L"aspect", L"Shape", {{{L"4:3", L"4:3, as a VGA monitor"}, {L"square", L"Square pixels"}}}},
    {L"speed",
     L"Speed",
     {{{L"1", L"Real time"},
       {L"0.5", L"Half speed"},
       {L"0.25", L"Quarter speed"},
       {L"2", L"Double"}}}},
}};

int CountOf(const Setting& setting) {
  int n = 0;
  for (const Choice& choice : setting.choices) n += choice.value != nullptr ? 1 : 0;
  return n;
}

// The index of the kept choice of `setting`; the default where none is kept
// or what is kept is not one of the choices.
int Kept(const Setting& setting) {
  wchar_t value[32] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, setting.name, RRF_RT_REG_SZ, nullptr, value, &size) ==
      ERROR_SUCCESS) {
    for (int i = 0; i < CountOf(setting); ++i) {
      if (std::wcscmp(value, setting.choices[static_cast<std::size_t>(i)].value) == 0) return i;
    }
  }
  return 0;
}

void Keep(const Setting& setting, int index) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  const wchar_t* value = setting.choices[static_cast<std::size_t>(index)].value;
  RegSetValueExW(key, setting.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Runs vorlund.exe with `options` and the kept settings; its exit code.
int Run(const std::wstring& options) {
  const std::wstring folder = OwnFolder();
  const std::wstring program = folder + L"vorlund.exe";
  std::wstring line = L"\"" + program + L"\" " + options;
  for (const Setting& setting : kSettings) {
    line += std::wstring(L" --") + setting.name + L" " +
            setting.choices[static_cast<std::size_t>(Kept(setting))].value;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The child goes when this launcher goes (Windows ends a screensaver so).
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  if (folder.empty() ||
      !CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    MessageBoxW(nullptr, (L"The screensaver cannot start " + program + L".").c_str(), L"Vorlund",
                MB_OK | MB_ICONERROR);
    return 1;
  }
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// --- The settings dialog: a label and a list for each setting, OK, Cancel.
constexpr int kListId = 100;  // + the setting's index
constexpr int kRowHeight = 30;

HFONT Font() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

LRESULT CALLBACK SettingsProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(w) == IDOK) {
        for (std::size_t i = 0; i < kSettings.size(); ++i) {
          HWND list = GetDlgItem(window, kListId + static_cast<int>(i));
          const auto index = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
          if (index >= 0 && index < CountOf(kSettings[i])) Keep(kSettings[i], index);
        }
        DestroyWindow(window);
        return 0;
      }
      if (LOWORD(w) == IDCANCEL) {
        DestroyWindow(window);
        return 0;
      }
      break;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

int Settings(HWND owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = SettingsProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"VorlundScreensaverSettings";
  RegisterClassExW(&windowClass);
  const int rows = static_cast<int>(kSettings.size());
  RECT area{0, 0, 320, 20 + rows * kRowHeight + 50};
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
  AdjustWindowRect(&area, style, FALSE);
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, windowClass.lpszClassName,
                                L"Vorlund screensaver settings", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, area.right - area.left, area.bottom - area.top,
                                owner, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  HFONT font = Font();
  auto add = [&](const wchar_t* kind, const wchar_t* text, DWORD more, int x, int y, int w, int h,
                 int id) {
    HWND control =
        CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | more, x, y, w, h, window,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
  };
  for (int i = 0; i < rows; ++i) {
    const Setting& setting = kSettings[static_cast<std::size_t>(i)];
    const int y = 15 + i * kRowHeight;
    add(L"STATIC", setting.label, 0, 15, y + 3, 80, 20, -1);
    HWND list = add(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 100, y, 205, 200,
                    kListId + i);
    for (int c = 0; c < CountOf(setting); ++c) {
      SendMessageW(list, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(setting.choices[static_cast<std::size_t>(c)].label));
    }
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(Kept(setting)), 0);
  }
  const int buttons = 20 + rows * kRowHeight;
  add(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, buttons, 80, 26, IDOK);
  add(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 225, buttons, 80, 26, IDCANCEL);
  ShowWindow(window, SW_SHOW);
  SetFocus(GetDlgItem(window, kListId));
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message) == 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  DeleteObject(font);
  return 0;
}

// The words of the command line after the program's own name.
std::wstring Word(const wchar_t*& at) {
  while (*at == L' ' || *at == L'\t') ++at;
  std::wstring word;
  bool quoted = false;
  for (; *at != L'\0'; ++at) {
    if (*at == L'"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (*at == L' ' || *at == L'\t')) break;
    word += *at;
  }
  return word;
}

// A window handle as Windows writes it there: decimal digits; 0 when none.
unsigned long long Handle(const std::wstring& text) {
  if (text.empty() || text.size() > 20) return 0;
  unsigned long long value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return 0;
    value = value * 10 + static_cast<unsigned long long>(c - L'0');
  }
  return value;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const wchar_t* at = GetCommandLineW();
  Word(at);  // the program's own name
  std::wstring request = Word(at);
  // "/p:1234", "/c:1234": the handle after a colon.
  std::wstring handle;
  if (const std::size_t colon = request.find(L':'); colon != std::wstring::npos) {
    handle = request.substr(colon + 1);
    request.resize(colon);
  }
  if (request.size() == 2 && (request[0] == L'/' || request[0] == L'-')) {
    const wchar_t letter = static_cast<wchar_t>(std::towlower(request[1]));
    if (handle.empty() && (letter == L'p' || letter == L'c')) handle = Word(at);
    switch (letter) {
      case L's':
        return Run(L"--root");
      case L'p': {
        const unsigned long long window = Handle(handle);
        if (window == 0) return 2;
        return Run(L"--window-id " + std::to_wstring(window));
      }
      case L'a':
        return 0;
      case L'c':
        break;
      default:
        return 2;
    }
  } else if (!request.empty()) {
    return 2;
  }
  const unsigned long long owner = Handle(handle);
  return Settings(reinterpret_cast<HWND>(  // NOLINT(performance-no-int-to-ptr)
      static_cast<std::uintptr_t>(owner)));
}
