/* A stand-in tray host for the end-to-end tests: it takes the session bus
 * name of the StatusNotifier watcher, so that the program's indicator connects
 * to it, and clicks the indicator's menu items on request.
 *
 *   hourwick-fake-tray [--refuse-first]
 *     prints "ready" once it owns the name, "registered SERVICE PATH" when an
 *     indicator registers; reads lines "click LABEL" from standard input and
 *     answers "clicked ID" or "error TEXT". With --refuse-first, the first
 *     registration is answered with an error and "refused" is printed, as a
 *     host the indicator missed would leave it: unregistered.
 */
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

static const char* kIntrospection =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierHostRegistered'/>"
    "</interface></node>";

static GDBusConnection* bus;
static char* item_service;
static char* item_path;

static void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  printf("\n");
  fflush(stdout);
}

static gboolean refuse_next = FALSE;

static void on_method(GDBusConnection* connection, const gchar* sender, const gchar* object_path,
                      const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer user_data) {
  (void)object_path, (void)interface_name, (void)user_data;
  if (strcmp(method_name, "RegisterStatusNotifierItem") == 0 && refuse_next) {
    refuse_next = FALSE;
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "not now");
    say("refused");
    return;
  }
  if (strcmp(method_name, "RegisterStatusNotifierItem") == 0) {
    const gchar* arg = NULL;
    g_variant_get(parameters, "(&s)", &arg);
    g_free(item_service);
    g_free(item_path);
    item_service = g_strdup(arg[0] == '/' ? sender : arg);
    item_path = g_strdup(arg[0] == '/' ? arg : "/StatusNotifierItem");
    g_dbus_method_invocation_return_value(invocation, NULL);
    gchar* full = g_strconcat(item_service, item_path, NULL);
    g_dbus_connection_emit_signal(connection, NULL, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  "StatusNotifierItemRegistered", g_variant_new("(s)", full), NULL);
    g_free(full);
    say("registered %s %s", item_service, item_path);
    return;
  }
  g_dbus_method_invocation_return_value(invocation, NULL);
}

static GVariant* on_property(GDBusConnection* connection, const gchar* sender, const gchar* object_path,
                             const gchar* interface_name, const gchar* property_name, GError** error,
                             gpointer user_data) {
  (void)connection, (void)sender, (void)object_path, (void)interface_name, (void)error, (void)user_data;
  if (strcmp(property_name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (strcmp(property_name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  if (item_service) {
    gchar* full = g_strconcat(item_service, item_path, NULL);
    g_variant_builder_add(&items, "s", full);
    g_free(full);
  }
  return g_variant_builder_end(&items);
}

/* The id of the menu item whose label is `label`, searched depth first; -1 when none. */
static gint32 find_item(GVariant* layout, const char* label) {
  gint32 id;
  GVariant* properties;
  GVariant* children;
  g_variant_get(layout, "(i@a{sv}@av)", &id, &properties, &children);
  gint32 found = -1;
  const gchar* text = NULL;
  if (g_variant_lookup(properties, "label", "&s", &text) && strcmp(text, label) == 0) found = id;
  for (gsize i = 0; found < 0 && i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    found = find_item(child, label);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(properties);
  g_variant_unref(children);
  return found;
}

static void click(const char* label) {
  if (!item_service) {
    say("error no indicator registered");
    return;
  }
  GError* error = NULL;
  GVariant* menu = g_dbus_connection_call_sync(
      bus, item_service, item_path, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      5000, NULL, &error);
  if (!menu) {
    say("error %s", error->message);
    g_clear_error(&error);
    return;
  }
  GVariant* boxed;
  g_variant_get(menu, "(v)", &boxed);
  gchar* menu_path = g_variant_dup_string(boxed, NULL);
  g_variant_unref(boxed);
  g_variant_unref(menu);

  const gchar* names[] = {"label", NULL};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, item_service, menu_path, "com.canonical.dbusmenu", "GetLayout", g_variant_new("(ii^as)", 0, -1, names),
      G_VARIANT_TYPE("(u(ia{sv}av))"), G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
  gint32 id = -1;
  if (reply) {
    GVariant* layout = g_variant_get_child_value(reply, 1);
    id = find_item(layout, label);
    g_variant_unref(layout);
    g_variant_unref(reply);
  }
  if (id < 0) {
    say("error %s", error ? error->message : "no such item");
    g_clear_error(&error);
    g_free(menu_path);
    return;
  }
  GVariant* done = g_dbus_connection_call_sync(
      bus, item_service, menu_path, "com.canonical.dbusmenu", "Event",
      g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), (guint32)0), NULL, G_DBUS_CALL_FLAGS_NONE, 5000,
      NULL, &error);
  if (done) {
    g_variant_unref(done);
    say("clicked %d", id);
  } else {
    say("error %s", error->message);
    g_clear_error(&error);
  }
  g_free(menu_path);
}

static gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer loop) {
  (void)condition;
  gchar* line = NULL;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &line, &length, NULL, NULL);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
  }
  if (line) {
    g_strchomp(line);
    if (g_str_has_prefix(line, "click ")) click(line + 6);
    g_free(line);
  }
  return G_SOURCE_CONTINUE;
}

static void on_bus(GDBusConnection* connection, const gchar* name, gpointer user_data) {
  (void)name, (void)user_data;
  static const GDBusInterfaceVTable vtable = {on_method, on_property, NULL, {0}};
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, NULL);
  g_dbus_connection_register_object(connection, "/StatusNotifierWatcher", info->interfaces[0], &vtable, NULL, NULL,
                                    NULL);
  g_dbus_node_info_unref(info);
  bus = connection;
}

static void on_name(GDBusConnection* connection, const gchar* name, gpointer user_data) {
  (void)connection, (void)name, (void)user_data;
  say("ready");
}

static void on_name_lost(GDBusConnection* connection, const gchar* name, gpointer loop) {
  (void)connection, (void)name;
  say("error the watcher name is taken");
  g_main_loop_quit(loop);
}

int main(int argc, char** argv) {
  refuse_next = argc > 1 && strcmp(argv[1], "--refuse-first") == 0;
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_name_lost, loop, NULL);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, on_input, loop);
  g_main_loop_run(loop);
  return 0;
}
