/* Presses a key combination on the X display as a keyboard would, through the
 * XTEST extension: the keys go down in order and come up in reverse order.
 *
 *   hourwick-x-keys KEYS       KEYS: X key names joined by "+", e.g. Control_L+Alt_L+F9
 *                              exit 0 when sent, 1 for an unknown key, 2 without a display or XTEST
 */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s KEYS\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  int event_base, error_base, major, minor;
  if (!d || !XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
    fprintf(stderr, "no display with the XTEST extension\n");
    return 2;
  }
  KeyCode codes[8];
  int n = 0;
  char keys[256];
  snprintf(keys, sizeof keys, "%s", argv[1]);
  for (char* name = strtok(keys, "+"); name && n < 8; name = strtok(NULL, "+")) {
    KeySym sym = XStringToKeysym(name);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (!code) {
      fprintf(stderr, "unknown key %s\n", name);
      XCloseDisplay(d);
      return 1;
    }
    codes[n++] = code;
  }
  for (int i = 0; i < n; ++i) XTestFakeKeyEvent(d, codes[i], True, CurrentTime);
  XSync(d, False);
  for (int i = n - 1; i >= 0; --i) XTestFakeKeyEvent(d, codes[i], False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
