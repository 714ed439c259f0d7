// vorlundw.exe: what the Start menu and Explorer start. A program of the
// Windows subsystem, so that no console window flashes up; it runs
// vorlund.exe from its own folder with the same arguments and no console
// window, waits for it and ends with its exit code. vorlund.exe stays a
// console program, so that started from a console it writes there and the
// console waits for it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "frontend/platform/windows/own_folder.h"

namespace {

// The command line after the program's own name, as Windows passed it, so
// that the arguments reach vorlund.exe unchanged.
const wchar_t* Arguments(const wchar_t* line) {
  bool quoted = false;
  for (; *line != L'\0'; ++line) {
    if (*line == L'"') quoted = !quoted;
    if (!quoted && (*line == L' ' || *line == L'\t')) break;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

void Fail(const std::wstring& text) {
  MessageBoxW(nullptr, text.c_str(), L"Vorlund", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring folder = OwnFolder();
  if (folder.empty()) {
    Fail(L"Vorlund cannot find its own folder.");
    return 1;
  }
  const std::wstring program = folder + L"vorlund.exe";
  std::wstring line = L"\"" + program + L"\" " + Arguments(GetCommandLineW());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The child goes when this launcher goes (ended from the Task Manager, say).
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    Fail(L"Vorlund cannot start " + program + L".");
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
