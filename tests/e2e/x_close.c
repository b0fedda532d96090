/* Asks the top-level X windows with a given title to close, as a window
 * manager does when the user closes a window: a WM_DELETE_WINDOW client
 * message. WebDriver has no way to send this request.
 *
 *   hourwick-x-close TITLE     exit 0 when at least one window was asked, else 1
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int title_is(Display* d, Window w, Atom net_wm_name, Atom utf8, const char* title) {
  int match = 0;
  Atom type;
  int format;
  unsigned long count, rest;
  unsigned char* data = NULL;
  if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &rest, &data) == Success &&
      data) {
    match = strcmp((const char*)data, title) == 0;
    XFree(data);
    if (match) return 1;
  }
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    match = strcmp(name, title) == 0;
    XFree(name);
  }
  return match;
}

/* Walks the tree below `w`, asking each window with the title to close. */
static int ask(Display* d, Window w, const char* title, Atom protocols, Atom del, Atom net_wm_name, Atom utf8) {
  int asked = 0;
  if (title_is(d, w, net_wm_name, utf8, title)) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)del;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    asked = 1;
  }
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) asked += ask(d, children[i], title, protocols, del, net_wm_name, utf8);
    if (children) XFree(children);
  }
  return asked;
}

/* Windows come and go while the tree is walked: such errors are expected. */
static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s TITLE\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  int asked = ask(d, DefaultRootWindow(d), argv[1], protocols, del, net_wm_name, utf8);
  XSync(d, False);
  XCloseDisplay(d);
  return asked > 0 ? 0 : 1;
}
