// Prepares the process environment for GTK, GIO, WebKitGTK and GStreamer before
// any of them is loaded and before any other thread exists.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hw {

// What the preparation may look at: variables (present with a valid UTF-8 value,
// the empty value included; anything else counts as absent), paths, and the GPU.
struct EnvironmentProbe {
  std::function<std::optional<std::string>(const std::string& name)> get;
  std::function<bool(const std::string& path)> exists;  // follows symbolic links
  std::function<bool()> egl_supported;
};

// The variables to write, in the order they are written.
std::vector<std::pair<std::string, std::string>> plan_environment(const EnvironmentProbe& probe);

// The probe over the real process environment, file system and libEGL.
EnvironmentProbe system_environment_probe();

// A variable as the preparation and start-up read it: present and valid UTF-8.
std::optional<std::string> environment_value(const std::string& name);

// True when the GPU offers an RGBA 8888 window configuration for OpenGL ES 2.
// libEGL is loaded at run time, so the program starts where it is missing.
bool probe_egl_support();

// Applies plan_environment(system_environment_probe()) to the process.
void prepare_linux_environment();

}  // namespace hw
