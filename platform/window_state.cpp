#include "platform/window_state.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "text/json_reader.h"

namespace hw::platform {

using json = nlohmann::json;

std::string saved_windows_json(const SavedWindows& windows) {
  json out = json::object();
  for (const auto& [label, w] : windows) {
    json entry = {{"width", w.width},         {"height", w.height},       {"maximized", w.maximized},
                  {"fullscreen", w.fullscreen}, {"visible", w.visible},    {"decorated", w.decorated}};
    if (w.has_position) {
      entry["x"] = w.x;
      entry["y"] = w.y;
    }
    out[label] = std::move(entry);
  }
  return out.dump(2);
}

SavedWindows parse_saved_windows(std::string_view text) {
  SavedWindows out;
  const json doc = read_json(text);
  if (!doc.is_object()) return out;
  for (const auto& [label, entry] : doc.items()) {
    if (!entry.is_object()) continue;
    auto integer = [&](const char* key, int& into) {
      auto it = entry.find(key);
      if (it == entry.end() || !it->is_number_integer()) return false;
      const auto v = it->get<long long>();
      if (v < -1000000 || v > 1000000) return false;
      into = static_cast<int>(v);
      return true;
    };
    auto flag = [&](const char* key, bool& into) {
      auto it = entry.find(key);
      if (it == entry.end() || !it->is_boolean()) return false;
      into = it->get<bool>();
      return true;
    };
    SavedWindow w;
    if (!integer("width", w.width) || !integer("height", w.height) || w.width <= 0 || w.height <= 0) continue;
    if (!flag("maximized", w.maximized) || !flag("fullscreen", w.fullscreen) || !flag("visible", w.visible) ||
        !flag("decorated", w.decorated)) {
      continue;
    }
    w.has_position = integer("x", w.x) && integer("y", w.y);
    out[label] = w;
  }
  return out;
}

bool position_on_screen(const SavedWindow& window, const std::vector<ScreenRect>& monitors) {
  if (!window.has_position) return false;
  constexpr int kCorner = 50;
  const int width = std::min(window.width, kCorner);
  for (const ScreenRect& m : monitors) {
    const int left = std::max(window.x, m.x);
    const int right = std::min(window.x + window.width, m.x + m.width);
    const int top = std::max(window.y, m.y);
    const int bottom = std::min(window.y + kCorner, m.y + m.height);
    if (right - left >= width && bottom - top >= kCorner) return true;
  }
  return false;
}

}  // namespace hw::platform
