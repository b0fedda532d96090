// The desktop of the plugins over GTK 3: GTK's own dialogs, libnotify,
// GIO's default handlers, key grabs through keybinder (X11 only) and
// fetches through libsoup.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace hw::platform {

// `window_of` answers the GTK window of a label (null when there is none);
// `app_name` names the application to the notification service. Create it
// after GTK is initialised.
std::unique_ptr<Desktop> create_gtk_desktop(std::function<GtkWindow*(std::string_view)> window_of,
                                            std::string app_name);

}  // namespace hw::platform
