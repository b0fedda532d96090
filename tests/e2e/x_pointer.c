/* Clicks with the real pointer of the X server, as a person does: the events
 * pass through the window manager (WebDriver's clicks are handed to the page
 * directly, past any pointer grab).
 *
 *   hourwick-x-pointer X Y CLICKS    moves to the screen point, then clicks CLICKS times
 */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s X Y CLICKS\n", argv[0]);
    return 2;
  }
  const int x = atoi(argv[1]);
  const int y = atoi(argv[2]);
  const int clicks = atoi(argv[3]);
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
    fprintf(stderr, "the X server has no XTEST\n");
    return 2;
  }
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XSync(d, False);
  usleep(100000);
  /* Well inside a desktop's double-click time. */
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    usleep(50000);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    usleep(80000);
  }
  XCloseDisplay(d);
  return 0;
}
