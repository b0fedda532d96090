#include "core/environment.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "text/utf8.h"

namespace hw {

std::vector<std::pair<std::string, std::string>> plan_environment(const EnvironmentProbe& probe) {
  std::vector<std::pair<std::string, std::string>> writes;

  // 1. Display backend.
  const auto session_type = probe.get("XDG_SESSION_TYPE");
  if (probe.get("WAYLAND_DISPLAY") || (session_type && *session_type == "wayland")) {
    writes.emplace_back("GDK_BACKEND", "wayland");
  }

  const auto appimage = probe.get("APPIMAGE");
  if (appimage) {
    // 2. GIO modules inside the image.
    if (const auto appdir = probe.get("APPDIR")) {
      const std::string candidate = *appdir + "/usr/lib/x86_64-linux-gnu/gio/modules";
      writes.emplace_back("GIO_MODULE_DIR", probe.exists(candidate) ? candidate : *appdir);
    }
    // 3. DMA-BUF renderer, unless the user chose.
    if (!probe.get("WEBKIT_DISABLE_DMABUF_RENDERER")) writes.emplace_back("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    // 4. Software compositing when the GPU cannot serve a GLES2 window surface.
    if (!probe.get("WEBKIT_DISABLE_COMPOSITING_MODE") && !probe.egl_supported()) {
      writes.emplace_back("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    }
  }

  // 5. GStreamer plugin directories, with or without an image.
  if (!probe.get("GST_PLUGIN_SYSTEM_PATH") && !probe.get("GST_PLUGIN_SYSTEM_PATH_1_0")) {
    std::string joined;
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/gstreamer-1.0", "/usr/lib64/gstreamer-1.0", "/usr/lib/gstreamer-1.0"}) {
      if (!probe.exists(dir)) continue;
      if (!joined.empty()) joined += ':';
      joined += dir;
    }
    if (!joined.empty()) writes.emplace_back("GST_PLUGIN_SYSTEM_PATH_1_0", joined);
  }
  return writes;
}

std::optional<std::string> environment_value(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (utf8_error(text)) return std::nullopt;
  return text;
}

EnvironmentProbe system_environment_probe() {
  return EnvironmentProbe{
      environment_value,
      [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
      },
      probe_egl_support,
  };
}

bool probe_egl_support() {
  using GetDisplay = void* (*)(void*);
  using Initialize = unsigned (*)(void*, int*, int*);
  using ChooseConfig = unsigned (*)(void*, const int*, void**, int, int*);
  using Terminate = unsigned (*)(void*);

  void* library = dlopen("libEGL.so.1", RTLD_LAZY);
  if (library == nullptr) return false;
  auto get_display = reinterpret_cast<GetDisplay>(dlsym(library, "eglGetDisplay"));
  auto initialize = reinterpret_cast<Initialize>(dlsym(library, "eglInitialize"));
  auto choose_config = reinterpret_cast<ChooseConfig>(dlsym(library, "eglChooseConfig"));
  auto terminate = reinterpret_cast<Terminate>(dlsym(library, "eglTerminate"));
  if (get_display == nullptr || initialize == nullptr || choose_config == nullptr || terminate == nullptr) {
    dlclose(library);
    return false;
  }
  void* display = get_display(nullptr);
  if (display == nullptr) {
    dlclose(library);
    return false;
  }
  int major = 0, minor = 0;
  if (initialize(display, &major, &minor) == 0) {
    dlclose(library);
    return false;
  }
  const int attributes[] = {
      0x3024, 8,  // EGL_RED_SIZE
      0x3023, 8,  // EGL_GREEN_SIZE
      0x3022, 8,  // EGL_BLUE_SIZE
      0x3021, 8,  // EGL_ALPHA_SIZE
      0x3033, 4,  // EGL_SURFACE_TYPE: EGL_WINDOW_BIT
      0x3040, 4,  // EGL_RENDERABLE_TYPE: EGL_OPENGL_ES2_BIT
      0x3038,     // EGL_NONE
  };
  void* config = nullptr;
  int count = 0;
  const unsigned chosen = choose_config(display, attributes, &config, 1, &count);
  terminate(display);
  dlclose(library);
  return chosen != 0 && count > 0;
}

void prepare_linux_environment() {
  for (const auto& [name, value] : plan_environment(system_environment_probe())) {
    if (setenv(name.c_str(), value.c_str(), 1) != 0) {
      std::fprintf(stderr, "Failed to set %s\n", name.c_str());
      std::abort();
    }
  }
}

}  // namespace hw
