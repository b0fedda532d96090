/* A stand-in notification service for the end-to-end tests: it takes the
 * session bus name org.freedesktop.Notifications and prints each notification
 * it is given.
 *
 *   hourwick-fake-notifications
 *     prints "ready" once it owns the name, then "notify SUMMARY|BODY" per notification.
 */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* kIntrospection =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "</interface></node>";

static guint next_id = 1;

static void on_method(GDBusConnection* connection, const gchar* sender, const gchar* object_path,
                      const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer user_data) {
  (void)connection, (void)sender, (void)object_path, (void)interface_name, (void)user_data;
  if (strcmp(method_name, "Notify") == 0) {
    const gchar *summary = NULL, *body = NULL;
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", NULL, NULL, NULL, &summary, &body, NULL, NULL, NULL);
    printf("notify %s|%s\n", summary, body);
    fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", next_id++));
  } else if (strcmp(method_name, "GetCapabilities") == 0) {
    const gchar* caps[] = {"body", NULL};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (strcmp(method_name, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "hourwick", "1", "1.2"));
  } else {
    g_dbus_method_invocation_return_value(invocation, NULL);
  }
}

static void on_bus(GDBusConnection* connection, const gchar* name, gpointer data) {
  (void)name;
  GDBusNodeInfo* info = data;
  static const GDBusInterfaceVTable vtable = {on_method, NULL, NULL, {0}};
  g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, NULL,
                                    NULL, NULL);
}

static void on_name(GDBusConnection* connection, const gchar* name, gpointer data) {
  (void)connection, (void)name, (void)data;
  printf("ready\n");
  fflush(stdout);
}

static void on_lost(GDBusConnection* connection, const gchar* name, gpointer data) {
  (void)connection, (void)name, (void)data;
  printf("error cannot own the name\n");
  fflush(stdout);
  exit(1);
}

int main(void) {
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, NULL);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_lost, info, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
