/* key_flood COUNT [ctrl+f8]: finds the top-level X window whose name starts
 * with "Vorlund" (waiting up to 20 s for it) and types COUNT taps of "a" into
 * it as fast as the connection takes them (press and release events sent to
 * the window, as xdotool's --window does), then one tap of Esc and, when
 * asked, Ctrl+F8; exits once the X server has them all. */
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void Send(Display* display, Window window, KeySym keysym, int press, unsigned state) {
  XKeyEvent event = {0};
  event.type = press ? KeyPress : KeyRelease;
  event.display = display;
  event.window = window;
  event.root = DefaultRootWindow(display);
  event.subwindow = None;
  event.time = CurrentTime;
  event.same_screen = True;
  event.state = state;
  event.keycode = XKeysymToKeycode(display, keysym);
  XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, (XEvent*)&event);
}

static Window FindWindow(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = NULL;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    char* name = NULL;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && XFetchName(display, children[i], &name) &&
        name != NULL) {
      if (strncmp(name, "Vorlund", 7) == 0) found = children[i];
      XFree(name);
    }
  }
  if (children != NULL) XFree(children);
  return found;
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: key_flood COUNT [ctrl+f8]\n");
    return 2;
  }
  const long count = strtol(argv[1], NULL, 10);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "key_flood: cannot open the display\n");
    return 1;
  }
  Window window = 0;
  for (int i = 0; i < 400 && window == 0; ++i) {
    window = FindWindow(display);
    if (window == 0) usleep(50000);
  }
  if (window == 0) {
    fprintf(stderr, "key_flood: no Vorlund window\n");
    return 1;
  }
  for (long i = 0; i < count; ++i) {
    Send(display, window, XK_a, 1, 0);
    Send(display, window, XK_a, 0, 0);
  }
  Send(display, window, XK_Escape, 1, 0);
  Send(display, window, XK_Escape, 0, 0);
  if (argc == 3) {
    Send(display, window, XK_Control_L, 1, 0);
    Send(display, window, XK_F8, 1, ControlMask);
    Send(display, window, XK_F8, 0, ControlMask);
    Send(display, window, XK_Control_L, 0, ControlMask);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
