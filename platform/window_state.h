// The saved state of windows between runs (size, position, maximised,
// full-screen, visibility, decorations), kept as one small JSON file by label.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hw::platform {

struct SavedWindow {
  int width = 0;  // the size and position out of the maximised or full-screen state
  int height = 0;
  int x = 0;
  int y = 0;
  bool has_position = false;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool decorated = true;
};
using SavedWindows = std::map<std::string, SavedWindow, std::less<>>;

std::string saved_windows_json(const SavedWindows& windows);
// What the file holds; an entry that is not a complete object of the right
// types is left out (and so the window keeps its configured state).
SavedWindows parse_saved_windows(std::string_view text);

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// Whether a window placed at the saved position would show at least a
// 50 x 50 pixel corner of its top on one of these monitors; otherwise the
// position is not restored (the monitor it was on is gone).
bool position_on_screen(const SavedWindow& window, const std::vector<ScreenRect>& monitors);

}  // namespace hw::platform
