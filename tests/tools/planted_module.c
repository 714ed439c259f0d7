/* A stand-in for a module planted where the program must never load one: when
   loaded, it leaves a file named "planted-module-ran" in the current folder. */
#ifdef _WIN32
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    HANDLE file =
        CreateFileW(L"planted-module-ran", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return TRUE;
}
#else
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void Planted(void) {
  const int fd = open("planted-module-ran", O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) close(fd);
}
#endif

void* VorlundCreateWindowHost(void) {
  return 0;
}
