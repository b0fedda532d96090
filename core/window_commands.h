// The window and application commands that touch no database: the mini-timer
// window, quitting and the platform name. Each answers nullopt when the command
// answers null, or the error text of its failure.
#pragma once

#include <optional>
#include <string>

#include "core/window_host.h"

namespace hw {

// Shows and focuses the mini-timer window; null when there is none.
std::optional<std::string> open_mini_timer(WindowHost& windows);

// Hides the mini-timer window, then shows and focuses the main one.
std::optional<std::string> close_mini_timer(WindowHost& windows);

// Asks the event loop to end with exit code 0; always answers null.
std::optional<std::string> quit_app(WindowHost& windows);

// The platform name as a string value (not JSON): always "linux".
std::string get_platform();

}  // namespace hw
