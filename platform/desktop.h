// What the plugins need of the desktop: file and message dialogs, desktop
// notifications, the default handler of links, key combinations grabbed
// for the whole desktop, and fetching http(s) addresses. The GTK backend implements it (gtk_desktop.cpp);
// the plugins' rules (plugins.cpp) reach the desktop only through it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accelerator.h"
#include "platform/http_fetch.h"

namespace hw::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any file
};

struct FileDialogRequest {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  bool multiple = false;   // open: several files
  bool directory = false;  // open: a folder instead of files
  std::string title;
  std::string default_path;  // a folder, a file name, or a folder and file name
  std::vector<FileFilter> filters;
};
// The chosen paths (one unless several were asked for), or nullopt when the dialog was cancelled.
using FileDialogDone = std::function<void(std::optional<std::vector<std::string>>)>;

struct MessageRequest {
  enum class Kind { Info, Warning, Error };
  enum class Buttons { Ok, OkCancel, YesNo };
  Kind kind = Kind::Info;
  Buttons buttons = Buttons::Ok;
  std::string title;
  std::string message;
  std::string ok_label;      // empty: the toolkit's own ("OK", "Yes")
  std::string cancel_label;  // empty: the toolkit's own ("Cancel", "No")
};
// Whether the user accepted (OK or Yes); false when the dialog was closed otherwise.
using MessageDone = std::function<void(bool accepted)>;

struct DesktopNotification {
  std::string title;
  std::string body;
  std::string icon;  // an icon name or file path; empty for the application's own
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Dialogs are modal to the window with this label and answer through `done`
  // once the user closes them; the event loop runs meanwhile.
  virtual void file_dialog(std::string_view window, const FileDialogRequest& request, FileDialogDone done) = 0;
  virtual void message_dialog(std::string_view window, const MessageRequest& request, MessageDone done) = 0;

  // Each answers nullopt on success, or the error text.
  virtual std::optional<std::string> notify(const DesktopNotification& notification) = 0;
  virtual std::optional<std::string> open_uri(const std::string& uri) = 0;
  // Grabs the combination for the whole desktop: on_key(true) when it goes
  // down, on_key(false) when it comes up. Fails when another program holds
  // it or the session offers no key grabs (Wayland).
  virtual std::optional<std::string> grab_keys(const Accelerator& keys, std::function<void(bool pressed)> on_key) = 0;
  virtual void release_keys(const Accelerator& keys) = 0;
  // One GET of an http or https address; `done` gets the response or the error text, later.
  virtual void fetch(const std::string& url, const FetchLimits& limits, FetchDone done) = 0;
};

// Dialogs answered from a file instead of a person, for end-to-end tests of
// the program run with --automation only: each dialog takes the first line of
// `answers_file` (removing it) as its JSON answer: a path, a list of paths or
// null (cancelled) for a file dialog; true or false for a message dialog.
// With no line left a dialog is cancelled. Everything else goes to `real`.
std::unique_ptr<Desktop> scripted_dialogs(std::unique_ptr<Desktop> real, std::string answers_file);

}  // namespace hw::platform
