/* pointer_shown: exits 0 when the pointer shows on the X display, 1 when the
 * cursor it has now is blank (every pixel transparent), as a program's hidden
 * pointer is; 2 when that cannot be told. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "pointer_shown: cannot open the display\n");
    return 2;
  }
  int event = 0;
  int error = 0;
  if (!XFixesQueryExtension(display, &event, &error)) {
    fprintf(stderr, "pointer_shown: no XFIXES extension\n");
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == NULL) {
    fprintf(stderr, "pointer_shown: no cursor image\n");
    return 2;
  }
  int shown = 0;
  for (unsigned long i = 0; i < (unsigned long)image->width * image->height; ++i) {
    if ((image->pixels[i] >> 24) != 0) shown = 1;
  }
  XFree(image);
  XCloseDisplay(display);
  return shown ? 0 : 1;
}
