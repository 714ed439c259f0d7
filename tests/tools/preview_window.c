/* preview_window SECONDS: under Wine, a window of 320 x 240 as the screensaver
 * settings' preview is, made by the test: prints its handle (decimal) on a
 * line of its own, then destroys the window after SECONDS and exits, as the
 * settings dialog does when it closes. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: preview_window SECONDS\n");
    return 2;
  }
  const DWORD ms = (DWORD)(atof(argv[1]) * 1000);
  WNDCLASSW windowClass = {0};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(NULL);
  windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  windowClass.lpszClassName = L"VorlundPreviewTest";
  RegisterClassW(&windowClass);
  RECT area = {0, 0, 320, 240};
  AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowW(L"VorlundPreviewTest", L"Vorlund preview test",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, area.right - area.left,
                              area.bottom - area.top, NULL, NULL, windowClass.hInstance, NULL);
  if (window == NULL) return 1;
  printf("%llu\n", (unsigned long long)(UINT_PTR)window);
  fflush(stdout);
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    const DWORD now = GetTickCount();
    if ((LONG)(end - now) <= 0) break;
    MsgWaitForMultipleObjects(0, NULL, FALSE, end - now, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  DestroyWindow(window);
  return 0;
}
