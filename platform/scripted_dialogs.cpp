// Dialog answers read from a file, for the end-to-end tests (--automation only).
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/desktop.h"
#include "text/json_reader.h"

namespace hw::platform {
namespace {

using json = nlohmann::json;

class ScriptedDialogs final : public Desktop {
 public:
  ScriptedDialogs(std::unique_ptr<Desktop> real, std::string answers_file)
      : real_(std::move(real)), file_(std::move(answers_file)) {}

  void file_dialog(std::string_view, const FileDialogRequest&, FileDialogDone done) override {
    const json answer = next_answer();
    if (answer.is_string()) return done(std::vector<std::string>{answer.get<std::string>()});
    if (answer.is_array()) {
      std::vector<std::string> paths;
      for (const json& p : answer) {
        if (p.is_string()) paths.push_back(p.get<std::string>());
      }
      return done(std::move(paths));
    }
    done(std::nullopt);
  }

  void message_dialog(std::string_view, const MessageRequest&, MessageDone done) override {
    const json answer = next_answer();
    done(answer.is_boolean() && answer.get<bool>());
  }

  std::optional<std::string> notify(const DesktopNotification& n) override { return real_->notify(n); }
  std::optional<std::string> open_uri(const std::string& uri) override { return real_->open_uri(uri); }
  std::optional<std::string> grab_keys(const Accelerator& keys, std::function<void(bool)> on_key) override {
    return real_->grab_keys(keys, std::move(on_key));
  }
  void release_keys(const Accelerator& keys) override { real_->release_keys(keys); }
  void fetch(const std::string& url, const FetchLimits& limits, FetchDone done) override {
    real_->fetch(url, limits, std::move(done));
  }

 private:
  // The first line of the file, removed from it; null when there is none.
  json next_answer() {
    std::ifstream in(file_);
    std::string first;
    if (!in || !std::getline(in, first)) {
      std::fprintf(stderr, "automation: no dialog answer left in %s; the dialog is cancelled\n", file_.c_str());
      return nullptr;
    }
    std::stringstream rest;
    rest << in.rdbuf();
    in.close();
    std::ofstream(file_, std::ios::trunc) << rest.str();
    json answer = read_json(first);
    return answer.is_discarded() ? json(nullptr) : answer;
  }

  std::unique_ptr<Desktop> real_;
  std::string file_;
};

}  // namespace

std::unique_ptr<Desktop> scripted_dialogs(std::unique_ptr<Desktop> real, std::string answers_file) {
  return std::make_unique<ScriptedDialogs>(std::move(real), std::move(answers_file));
}

}  // namespace hw::platform
