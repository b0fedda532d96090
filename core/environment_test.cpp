#include "core/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace hw {
namespace {

struct EnvCase {
  const char* name;
  std::map<std::string, std::string> vars;  // present variables (valid UTF-8)
  std::set<std::string> existing;           // paths that exist
  bool egl = true;
  std::vector<std::pair<std::string, std::string>> expected;
  int egl_probes = -1;  // when >= 0, how often the GPU probe must run
};

void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.name; }

const std::string kGst1 = "/usr/lib/x86_64-linux-gnu/gstreamer-1.0";
const std::string kGst2 = "/usr/lib64/gstreamer-1.0";
const std::string kGst3 = "/usr/lib/gstreamer-1.0";

class EnvironmentPlan : public ::testing::TestWithParam<EnvCase> {};

TEST_P(EnvironmentPlan, WritesExactlyTheExpectedVariables) {
  const EnvCase& c = GetParam();
  int probes = 0;
  EnvironmentProbe probe{
      [&](const std::string& name) -> std::optional<std::string> {
        auto it = c.vars.find(name);
        if (it == c.vars.end()) return std::nullopt;
        return it->second;
      },
      [&](const std::string& path) { return c.existing.count(path) > 0; },
      [&] {
        ++probes;
        return c.egl;
      },
  };
  EXPECT_EQ(plan_environment(probe), c.expected);
  if (c.egl_probes >= 0) {
    EXPECT_EQ(probes, c.egl_probes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentPlan,
    ::testing::Values(
        // Display backend.
        EnvCase{"wayland_display_empty", {{"WAYLAND_DISPLAY", ""}}, {}, true, {{"GDK_BACKEND", "wayland"}}},
        EnvCase{"session_type_wayland", {{"XDG_SESSION_TYPE", "wayland"}}, {}, true, {{"GDK_BACKEND", "wayland"}}},
        EnvCase{"session_type_capital_w", {{"XDG_SESSION_TYPE", "Wayland"}, {"GDK_BACKEND", "x11"}}, {}, true, {}},
        EnvCase{"session_type_x11", {{"XDG_SESSION_TYPE", "x11"}}, {}, true, {}},
        EnvCase{"user_backend_overwritten", {{"GDK_BACKEND", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, true,
                {{"GDK_BACKEND", "wayland"}}},
        // Outside an image only steps 1 and 5 act; APPDIR is ignored.
        EnvCase{"no_image_appdir_ignored", {{"APPDIR", "/tmp/app"}}, {kGst1}, false,
                {{"GST_PLUGIN_SYSTEM_PATH_1_0", kGst1}}, 0},
        // Inside an image.
        EnvCase{"image_without_appdir", {{"APPIMAGE", "/opt/h.AppImage"}}, {}, true,
                {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}, 1},
        EnvCase{"image_appdir_with_gio", {{"APPIMAGE", "/x"}, {"APPDIR", "/app"}},
                {"/app/usr/lib/x86_64-linux-gnu/gio/modules"}, true,
                {{"GIO_MODULE_DIR", "/app/usr/lib/x86_64-linux-gnu/gio/modules"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
        EnvCase{"image_appdir_without_gio", {{"APPIMAGE", "/x"}, {"APPDIR", "/app"}}, {}, true,
                {{"GIO_MODULE_DIR", "/app"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
        EnvCase{"appdir_concatenated_plainly", {{"APPIMAGE", "/x"}, {"APPDIR", "/app/"}}, {}, true,
                {{"GIO_MODULE_DIR", "/app/"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
        EnvCase{"empty_appimage_counts_as_set", {{"APPIMAGE", ""}}, {}, false,
                {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}, 1},
        EnvCase{"user_dmabuf_kept", {{"APPIMAGE", "/x"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}, {}, true, {}},
        EnvCase{"compositing_preset_no_probe",
                {{"APPIMAGE", "/x"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "0"}}, {}, false,
                {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}, 0},
        EnvCase{"no_egl_in_image", {{"APPIMAGE", "/x"}}, {}, false,
                {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}},
        // GStreamer directories.
        EnvCase{"only_last_gst_dir", {}, {kGst3}, true, {{"GST_PLUGIN_SYSTEM_PATH_1_0", kGst3}}},
        EnvCase{"all_gst_dirs_in_order", {}, {kGst3, kGst1, kGst2}, true,
                {{"GST_PLUGIN_SYSTEM_PATH_1_0", kGst1 + ":" + kGst2 + ":" + kGst3}}},
        EnvCase{"gst_path_empty_is_set", {{"GST_PLUGIN_SYSTEM_PATH", ""}}, {kGst1}, true, {}},
        EnvCase{"gst_1_0_set", {{"GST_PLUGIN_SYSTEM_PATH_1_0", "/mine"}}, {kGst1}, true, {}},
        EnvCase{"no_gst_dir", {}, {}, true, {}}),
    [](const ::testing::TestParamInfo<EnvCase>& info) { return std::string(info.param.name); });

TEST(EnvironmentValue, NonUtf8CountsAsAbsent) {
  setenv("HOURWICK_TEST_VAR", "caf\xe9", 1);
  EXPECT_EQ(environment_value("HOURWICK_TEST_VAR"), std::nullopt);
  setenv("HOURWICK_TEST_VAR", "", 1);
  EXPECT_EQ(environment_value("HOURWICK_TEST_VAR"), std::optional<std::string>(""));
  unsetenv("HOURWICK_TEST_VAR");
  EXPECT_EQ(environment_value("HOURWICK_TEST_VAR"), std::nullopt);
}

TEST(EnvironmentValue, ProbeWithoutGpuAnswersWithoutCrashing) {
  // Under a headless test run there is rarely a usable EGL window configuration;
  // whatever the answer, the probe must return and unload the library.
  const bool first = probe_egl_support();
  EXPECT_EQ(probe_egl_support(), first);
}

}  // namespace
}  // namespace hw
