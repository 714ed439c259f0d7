/* foreign_window W H: makes and maps a plain X window of W x H with a white
 * background, as a screensaver's daemon or a settings dialog's preview does,
 * and prints its id (0x...) on a line of its own. Then follows commands on
 * standard input, one a line:
 *   size W H   resizes the window
 *   destroy    destroys it and exits
 * End of input exits, which destroys the window with the connection. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: foreign_window WIDTH HEIGHT\n");
    return 2;
  }
  const int w = atoi(argv[1]);
  const int h = atoi(argv[2]);
  if (w <= 0 || h <= 0) {
    fprintf(stderr, "foreign_window: bad size\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "foreign_window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, (unsigned)w, (unsigned)h, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen));
  XMapRaised(display, window);
  XSync(display, False);
  printf("0x%lx\n", (unsigned long)window);
  fflush(stdout);
  char line[128];
  while (fgets(line, sizeof line, stdin) != NULL) {
    int nw = 0;
    int nh = 0;
    if (sscanf(line, "size %d %d", &nw, &nh) == 2 && nw > 0 && nh > 0) {
      XResizeWindow(display, window, (unsigned)nw, (unsigned)nh);
      XSync(display, False);
    } else if (strncmp(line, "destroy", 7) == 0) {
      XDestroyWindow(display, window);
      XSync(display, False);
      break;
    }
  }
  XCloseDisplay(display);
  return 0;
}
