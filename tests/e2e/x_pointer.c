/* Clicks with the real pointer of the X server, as a person does: the events
 * pass through the window manager (WebDriver's clicks are handed to the page
 * directly, past any pointer grab).
 *
 *   hourwick-x-pointer X Y CLICKS [held]   moves to the screen point, then clicks CLICKS
 *                                          times; with "held" the last press is kept down
 *   hourwick-x-pointer release             releases the button
 */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const int release_only = argc == 2 && strcmp(argv[1], "release") == 0;
  const int held = argc == 5 && strcmp(argv[4], "held") == 0;
  if (!release_only && argc != 4 && !held) {
    fprintf(stderr, "usage: %s X Y CLICKS [held] | release\n", argv[0]);
    return 2;
  }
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
  if (release_only) {
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XCloseDisplay(d);
    return 0;
  }
  const int x = atoi(argv[1]);
  const int y = atoi(argv[2]);
  const int clicks = atoi(argv[3]);
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XSync(d, False);
  usleep(100000);
  /* Well inside a desktop's double-click time. */
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    usleep(50000);
    if (held && i == clicks - 1) break;
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    usleep(80000);
  }
  XCloseDisplay(d);
  return 0;
}
