#include "platform/plugins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <nlohmann/json.hpp>

#include "platform/fake_framework.h"

namespace hw::platform {
namespace {

using testing::FakeFramework;

class PluginsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config c;
    for (const char* label : {"main", "mini-timer"}) {
      WindowSpec w;
      w.label = label;
      w.page = std::string(label) == "main" ? "index.html" : "mini-timer.html";
      c.windows.push_back(w);
    }
    c.display_name = "Hourwick";
    const std::vector<std::string> both = {"main", "mini-timer"};
    for (const char* key :
         {"plugin:dialog|open", "plugin:dialog|ask", "plugin:dialog|confirm", "plugin:dialog|message",
          "plugin:fs|read_file", "plugin:fs|read_text_file", "plugin:fs|write_text_file", "plugin:event|listen",
          "plugin:global-shortcut|register", "plugin:global-shortcut|unregister",
          "plugin:global-shortcut|unregister_all", "plugin:global-shortcut|is_registered", "plugin:notification|notify",
          "plugin:notification|is_permission_granted", "plugin:notification|request_permission", "plugin:shell|open"}) {
      c.grants[key] = {{true, both}};
    }
    // Only the main window may open a save dialog or fetch here.
    c.grants["plugin:dialog|save"] = {{true, {"main"}}};
    c.grants["plugin:http|fetch"] = {{true, {"main"}}};
    c.fetch_limits = {7, 1234, 2};
    ASSERT_EQ(std::get<int>(fw.run(c)), 0);
    dir = std::filesystem::temp_directory_path() / ("hourwick-plugins-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A call answered at once.
  CallReply call(std::string_view window, std::string_view name, std::string_view args = "{}") {
    std::optional<CallReply> reply;
    testing::page_call(fw, window, name, args, [&](CallReply r) { reply = std::move(r); });
    EXPECT_TRUE(reply) << name << " was not answered at once";
    return reply.value_or(CallReply::error("no answer"));
  }
  // A call whose answer arrives later (a dialog): its answer lands in *out.
  void call_later(std::string_view window, std::string_view name, std::string_view args,
                  std::shared_ptr<std::optional<CallReply>> out) {
    testing::page_call(fw, window, name, args, [out](CallReply r) { *out = std::move(r); });
  }
  // The user chooses `paths` in the file dialog that this call opens; answers the call's reply.
  CallReply pick(std::string_view command, std::optional<std::vector<std::string>> paths,
                 std::string_view options = "{}") {
    auto out = std::make_shared<std::optional<CallReply>>();
    call_later("main", std::string("plugin:dialog|") + std::string(command),
               std::string(R"({"options":)") + std::string(options) + "}", out);
    EXPECT_FALSE(*out);  // waits for the user
    desktop().choose(std::move(paths));
    return out->value_or(CallReply::error("no answer"));
  }
  testing::FakeDesktop& desktop() { return fw.fake_desktop; }
  static std::string json_string(const std::string& text) { return nlohmann::json(text).dump(); }
  std::string file(const char* name) const { return (dir / name).string(); }
  static std::string content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  FakeFramework fw;
  Plugins plugins{fw};
  std::filesystem::path dir;
};

TEST_F(PluginsTest, ACommandTheWindowIsNotGrantedIsRefusedBeforeAnyDialog) {
  const CallReply r = call("mini-timer", "plugin:dialog|save", R"({"options":{}})");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "plugin:dialog|save not allowed on window \"mini-timer\": the command is not in its permission grants");
  EXPECT_FALSE(call("main", "plugin:fs|write_file", R"({"path":"/tmp/x"})").ok);
  EXPECT_FALSE(call("main", "plugin:global-shortcut|register_all").ok);
  EXPECT_TRUE(desktop().file_dialogs.empty());
}

TEST_F(PluginsTest, OnlyAFileChosenInASaveDialogCanBeWritten) {
  const std::string target = file("out.json");
  const std::string args = R"({"path":)" + json_string(target) + R"(,"contents":"{\"a\":1}"})";

  CallReply r = call("main", "plugin:fs|write_text_file", args);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "Not allowed to write " + target + ": only a file chosen in a save dialog can be written");
  EXPECT_FALSE(std::filesystem::exists(target));

  // Cancelled: still nothing.
  EXPECT_EQ(pick("save", std::nullopt).text, "null");
  EXPECT_FALSE(call("main", "plugin:fs|write_text_file", args).ok);
  // A file chosen to open is not one chosen to write.
  EXPECT_EQ(pick("open", std::vector<std::string>{target}).text, json_string(target));
  EXPECT_FALSE(call("main", "plugin:fs|write_text_file", args).ok);
  EXPECT_FALSE(std::filesystem::exists(target));

  r = pick("save", std::vector<std::string>{target});
  EXPECT_EQ(r.text, json_string(target));
  r = call("main", "plugin:fs|write_text_file", args);
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_EQ(content(target), "{\"a\":1}");
  // Chosen once, writable for the rest of the run, and a write replaces the content.
  call("main", "plugin:fs|write_text_file", R"({"path":)" + json_string(target) + R"(,"contents":"x"})");
  EXPECT_EQ(content(target), "x");
  // The same path in another spelling is another path.
  EXPECT_FALSE(call("main", "plugin:fs|write_text_file",
                    R"({"path":)" + json_string(dir.string() + "/./out.json") + R"(,"contents":"y"})")
                   .ok);
}

TEST_F(PluginsTest, OnlyAFileChosenInAnOpenDialogCanBeRead) {
  const std::string text = file("in.ics"), bytes = file("logo.png"), saved = file("saved.txt");
  std::ofstream(text) << "BEGIN:VCALENDAR\n\xff";
  std::ofstream(bytes, std::ios::binary) << std::string("\x89PNG\0\xff", 6);
  std::ofstream(saved) << "secret";

  const std::string read_text = R"({"path":)" + json_string(text) + "}";
  CallReply r = call("main", "plugin:fs|read_text_file", read_text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "Not allowed to read " + text + ": only a file chosen in an open dialog can be read");
  // Chosen to save is not chosen to read; a chosen folder opens no file in it.
  pick("save", std::vector<std::string>{saved});
  EXPECT_FALSE(call("main", "plugin:fs|read_text_file", R"({"path":)" + json_string(saved) + "}").ok);
  pick("open", std::vector<std::string>{dir.string()}, R"({"directory":true})");
  EXPECT_FALSE(call("main", "plugin:fs|read_text_file", R"({"path":)" + json_string(dir.string()) + "}").ok);

  // Several files at once: an array, each one readable.
  r = pick("open", std::vector<std::string>{text, bytes}, R"({"multiple":true})");
  EXPECT_EQ(r.text, "[" + json_string(text) + "," + json_string(bytes) + "]");
  r = call("main", "plugin:fs|read_text_file", read_text);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "\"BEGIN:VCALENDAR\\n\xef\xbf\xbd\"");  // a byte that is not UTF-8 reads as U+FFFD
  r = call("main", "plugin:fs|read_file", R"({"path":)" + json_string(bytes) + "}");
  EXPECT_EQ(r.text, "\"iVBORwD/\"");  // Base64 text, never a number per byte

  // A chosen file that is gone: the system's error.
  std::filesystem::remove(text);
  EXPECT_EQ(call("main", "plugin:fs|read_text_file", read_text).text, "No such file or directory (os error 2)");
}

// Only a regular file within the bound is read, and the refusal comes at once:
// a named pipe is not waited on, a device is not read without end, and a file
// above 256 MiB is refused before a byte of it is read.
TEST_F(PluginsTest, OnlyARegularFileWithinTheBoundIsRead) {
  const std::string pipe = file("pipe.ics"), large = file("large.ics"), at_bound = file("at-bound.bin");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::resize_file((std::ofstream(large), large), (std::uintmax_t{256} << 20) + 1);
  std::ofstream(at_bound) << std::string(std::size_t{256} << 20, 'a');
  const struct {
    std::string path, answer;
  } cases[] = {
      {pipe, "Cannot read " + pipe + ": not a regular file"},
      {"/dev/zero", "Cannot read /dev/zero: not a regular file"},
      {dir.string(), "Cannot read " + dir.string() + ": not a regular file"},
      {large, "Cannot read " + large + ": the file is larger than 256 MiB, the most a page may read"},
  };
  for (const auto& c : cases) {
    pick("open", std::vector<std::string>{c.path});
    for (const char* command : {"plugin:fs|read_text_file", "plugin:fs|read_file"}) {
      const CallReply r = call("main", command, R"({"path":)" + json_string(c.path) + "}");
      EXPECT_FALSE(r.ok) << c.path;
      EXPECT_EQ(r.text, c.answer);
    }
  }
  pick("open", std::vector<std::string>{at_bound});
  const CallReply r = call("main", "plugin:fs|read_text_file", R"({"path":)" + json_string(at_bound) + "}");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text.size(), (std::size_t{256} << 20) + 2);
}

// A caller's own bound: a file within it is read whole, a larger one is
// refused with its size and the bound, before a byte of it is read.
TEST_F(PluginsTest, AFileAboveTheCallersBoundIsRefusedWithItsSize) {
  const std::string logo = file("logo.png");
  const auto args = [&](const std::string& bound) { return R"({"path":)" + json_string(logo) + R"(,"maxBytes":)" + bound + "}"; };
  const struct {
    std::uintmax_t size;
    std::string bound, answer;
    bool ok;
  } cases[] = {
      {2u << 20, "2097152", "", true},
      {(2u << 20) + 1, "2097152", "The file is 2.1 MiB, more than the 2 MiB allowed", false},
      {24000000, "2097152", "The file is 22.9 MiB, more than the 2 MiB allowed", false},
      {1536, "1024", "The file is 1.5 KiB, more than the 1 KiB allowed", false},
      {12, "10", "The file is 12 bytes, more than the 10 bytes allowed", false},
      {3, "0", "invalid arguments for plugin:fs|read_file: maxBytes must be a count of bytes", false},
      {3, "\"2\"", "invalid arguments for plugin:fs|read_file: maxBytes must be a count of bytes", false},
  };
  for (const auto& c : cases) {
    std::filesystem::resize_file((std::ofstream(logo), logo), c.size);
    pick("open", std::vector<std::string>{logo});
    const CallReply r = call("main", "plugin:fs|read_file", args(c.bound));
    EXPECT_EQ(r.ok, c.ok) << c.size;
    if (c.ok) {
      EXPECT_EQ(r.text.size(), (c.size + 2) / 3 * 4 + 2) << c.size;
    } else {
      EXPECT_EQ(r.text, c.answer);
    }
  }
}

// A text write replaces the file whole: a link put at the chosen path is
// replaced, the file it named stays; a write that fails leaves the earlier file.
TEST_F(PluginsTest, ATextWriteReplacesTheFileWholeOrNotAtAll) {
  const std::string target = file("export.csv"), elsewhere = file("elsewhere.txt");
  pick("save", std::vector<std::string>{target});
  std::ofstream(elsewhere) << "not to be touched";
  std::filesystem::create_symlink(elsewhere, target);
  EXPECT_TRUE(call("main", "plugin:fs|write_text_file", R"({"path":)" + json_string(target) + R"(,"contents":"new"})").ok);
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  EXPECT_EQ(content(target), "new");
  EXPECT_EQ(content(elsewhere), "not to be touched");

  struct rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  const CallReply r = call("main", "plugin:fs|write_text_file",
                           R"({"path":)" + json_string(target) + R"(,"contents":")" + std::string(10000, 'x') + "\"}");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.text.find("File too large"), std::string::npos) << r.text;
  EXPECT_EQ(content(target), "new");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 2u);
}

TEST_F(PluginsTest, FileDialogsTakeThePagesOptionsAndAreModalToTheCallersWindow) {
  auto out = std::make_shared<std::optional<CallReply>>();
  call_later("mini-timer", "plugin:dialog|open",
             R"({"options":{"title":"Choose receipt image","defaultPath":"/home/u","multiple":false,
                 "filters":[{"name":"Images","extensions":["png","jpg"]},{"name":"bad"},5]}})",
             out);
  ASSERT_EQ(desktop().file_dialogs.size(), 1u);
  const auto& d = desktop().file_dialogs.front();
  EXPECT_EQ(d.window, "mini-timer");
  EXPECT_EQ(d.request.kind, FileDialogRequest::Kind::Open);
  EXPECT_EQ(d.request.title, "Choose receipt image");
  EXPECT_EQ(d.request.default_path, "/home/u");
  ASSERT_EQ(d.request.filters.size(), 1u);
  EXPECT_EQ(d.request.filters[0].name, "Images");
  EXPECT_EQ(d.request.filters[0].extensions, (std::vector<std::string>{"png", "jpg"}));
  desktop().choose(std::vector<std::string>{"/home/u/r.png"});
  EXPECT_EQ((*out)->text, "\"/home/u/r.png\"");
}

TEST_F(PluginsTest, MessageDialogsAnswerWhatTheUserChose) {
  struct Case {
    const char* command;
    bool accept;
    const char* answer;
    MessageRequest::Buttons buttons;
  } cases[] = {
      {"ask", true, "true", MessageRequest::Buttons::YesNo},
      {"ask", false, "false", MessageRequest::Buttons::YesNo},
      {"confirm", true, "true", MessageRequest::Buttons::OkCancel},
      {"confirm", false, "false", MessageRequest::Buttons::OkCancel},
      {"message", true, "null", MessageRequest::Buttons::Ok},
  };
  for (const Case& c : cases) {
    auto out = std::make_shared<std::optional<CallReply>>();
    call_later("main", std::string("plugin:dialog|") + c.command,
               R"({"message":"Delete it?","options":{"kind":"warning","okLabel":"Delete"}})", out);
    ASSERT_EQ(desktop().message_dialogs.size(), 1u) << c.command;
    const MessageRequest& m = desktop().message_dialogs.front().request;
    EXPECT_EQ(m.message, "Delete it?");
    EXPECT_EQ(m.title, "Hourwick");  // the application's name when the page gives none
    EXPECT_EQ(m.kind, MessageRequest::Kind::Warning);
    EXPECT_EQ(m.ok_label, "Delete");
    EXPECT_EQ(m.buttons, c.buttons);
    EXPECT_FALSE(*out);
    desktop().answer(c.accept);
    EXPECT_EQ((*out)->text, c.answer) << c.command;
  }
  // A title given as the options themselves.
  auto out = std::make_shared<std::optional<CallReply>>();
  call_later("main", "plugin:dialog|message", R"({"message":"Saved","options":"Backup"})", out);
  EXPECT_EQ(desktop().message_dialogs.front().request.title, "Backup");
  EXPECT_FALSE(call("main", "plugin:dialog|ask", R"({"options":{}})").ok);  // no message
}

TEST_F(PluginsTest, GlobalShortcutsReportPressAndReleaseToTheRegisteringPage) {
  ASSERT_TRUE(call("main", "plugin:event|listen", R"({"event":"hourwick:global-shortcut"})").ok);
  ASSERT_TRUE(call("main", "plugin:global-shortcut|register", R"({"shortcut":"CmdOrCtrl+Shift+T"})").ok);
  ASSERT_TRUE(desktop().grabs.count("<Control><Shift>t"));
  EXPECT_EQ(call("main", "plugin:global-shortcut|is_registered", R"({"shortcut":"Ctrl+Shift+t"})").text, "true");
  EXPECT_EQ(call("main", "plugin:global-shortcut|is_registered", R"({"shortcut":"CmdOrCtrl+Shift+Z"})").text, "false");

  desktop().grabs["<Control><Shift>t"](true);
  desktop().grabs["<Control><Shift>t"](false);
  ASSERT_EQ(fw.evals.size(), 2u);
  EXPECT_EQ(fw.evals[0].first, "main");
  EXPECT_NE(fw.evals[0].second.find(R"(\"shortcut\":\"CmdOrCtrl+Shift+T\")"), std::string::npos) << fw.evals[0].second;
  EXPECT_NE(fw.evals[0].second.find(R"(\"state\":\"Pressed\")"), std::string::npos);
  EXPECT_NE(fw.evals[1].second.find(R"(\"state\":\"Released\")"), std::string::npos);

  // The same keys again, in any spelling, are refused; so is what the desktop will not grab.
  CallReply r = call("main", "plugin:global-shortcut|register", R"({"shortcut":"Ctrl+Shift+T"})");
  EXPECT_EQ(r.text, "The shortcut Ctrl+Shift+T is already registered (as CmdOrCtrl+Shift+T)");
  desktop().taken.insert("<Control><Shift>z");
  r = call("main", "plugin:global-shortcut|register", R"({"shortcut":"CmdOrCtrl+Shift+Z"})");
  EXPECT_EQ(r.text, "Failed to register the shortcut CmdOrCtrl+Shift+Z: another program holds it");
  r = call("main", "plugin:global-shortcut|register", R"({"shortcut":"CmdOrCtrl+Shift"})");
  EXPECT_EQ(r.text, "Invalid shortcut \"CmdOrCtrl+Shift\": it names no key after the modifiers");
  EXPECT_FALSE(call("main", "plugin:global-shortcut|register", R"({})").ok);

  // Unregistering lets the keys go.
  ASSERT_TRUE(call("main", "plugin:global-shortcut|register", R"({"shortcut":"Alt+F5"})").ok);
  EXPECT_TRUE(call("main", "plugin:global-shortcut|unregister", R"({"shortcut":"CmdOrCtrl+Shift+T"})").ok);
  EXPECT_FALSE(desktop().grabs.count("<Control><Shift>t"));
  EXPECT_TRUE(desktop().grabs.count("<Alt>F5"));
  EXPECT_TRUE(call("main", "plugin:global-shortcut|unregister_all").ok);
  EXPECT_TRUE(desktop().grabs.empty());
  EXPECT_EQ(call("main", "plugin:global-shortcut|is_registered", R"({"shortcut":"Alt+F5"})").text, "false");
}

TEST_F(PluginsTest, NotificationsGoToTheDesktop) {
  EXPECT_EQ(call("main", "plugin:notification|is_permission_granted").text, "true");
  EXPECT_EQ(call("main", "plugin:notification|request_permission").text, "\"granted\"");
  EXPECT_TRUE(call("main", "plugin:notification|notify",
                   R"({"options":{"title":"Hourwick","body":"Tracked app is no longer visible. Timer paused."}})")
                  .ok);
  ASSERT_EQ(desktop().notifications.size(), 1u);
  EXPECT_EQ(desktop().notifications[0].title, "Hourwick");
  EXPECT_EQ(desktop().notifications[0].body, "Tracked app is no longer visible. Timer paused.");
  desktop().fail = "No notification service";
  EXPECT_EQ(call("main", "plugin:notification|notify", R"({"options":"Hi"})").text, "No notification service");
}

TEST_F(PluginsTest, LinksOpenOnlyForTheFourSchemes) {
  EXPECT_TRUE(call("main", "plugin:shell|open", R"({"path":"mailto:a@b.c&bcc=d@e.f?subject=Hi%20there"})").ok);
  EXPECT_TRUE(call("main", "plugin:shell|open", R"({"path":"https://example.com"})").ok);
  CallReply r = call("main", "plugin:shell|open", R"({"path":"file:///etc/passwd"})");
  EXPECT_EQ(r.text, "Not allowed to open file:///etc/passwd: only http, https, mailto and tel links are opened");
  EXPECT_FALSE(call("main", "plugin:shell|open", R"({"path":"/usr/bin/xterm"})").ok);
  EXPECT_EQ(desktop().opened,
            (std::vector<std::string>{"mailto:a@b.c%26bcc%3Dd@e.f?subject=Hi%20there", "https://example.com"}));
}

TEST(ScriptedDialogs, AnswerEachDialogWithTheNextLineOfTheirFile) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("hourwick-answers-" + std::to_string(::getpid()))).string();
  std::ofstream(file) << "\"/tmp/a.pdf\"\n[\"/tmp/b\",\"/tmp/c\"]\nnull\ntrue\nfalse\n";
  auto inner = std::make_unique<testing::FakeDesktop>();
  testing::FakeDesktop* real = inner.get();
  auto desktop = scripted_dialogs(std::move(inner), file);

  std::vector<std::optional<std::vector<std::string>>> files;
  std::vector<bool> answers;
  for (int i = 0; i < 3; ++i) desktop->file_dialog("main", {}, [&](auto paths) { files.push_back(paths); });
  for (int i = 0; i < 3; ++i) desktop->message_dialog("main", {}, [&](bool a) { answers.push_back(a); });
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], (std::vector<std::string>{"/tmp/a.pdf"}));
  EXPECT_EQ(files[1], (std::vector<std::string>{"/tmp/b", "/tmp/c"}));
  EXPECT_EQ(files[2], std::nullopt);
  // true, false, then nothing left: cancelled.
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(real->file_dialogs.empty());  // no real dialog was shown
  EXPECT_TRUE(real->message_dialogs.empty());
  // Everything else goes to the real desktop.
  EXPECT_EQ(desktop->open_uri("https://example.com"), std::nullopt);
  EXPECT_EQ(real->opened, (std::vector<std::string>{"https://example.com"}));
  std::filesystem::remove(file);
}

TEST_F(PluginsTest, FetchTakesOnlyHttpAddressesAndAnswersStatusAndBodyText) {
  // Refused before anything is fetched: another window, another scheme, no address.
  EXPECT_EQ(call("mini-timer", "plugin:http|fetch", R"({"url":"https://a.example/c.ics"})").text,
            "plugin:http|fetch not allowed on window \"mini-timer\": the command is not in its permission grants");
  for (const char* url : {"file:///etc/passwd", "data:text/calendar,BEGIN", "ftp://a.example/c.ics",
                          "javascript:alert(1)", "app://localhost/index.html", "/relative.ics", "https://", ""}) {
    const CallReply r = call("main", "plugin:http|fetch", R"({"url":)" + json_string(url) + "}");
    EXPECT_FALSE(r.ok) << url;
    EXPECT_EQ(r.text, "Not allowed to fetch " + std::string(url) + ": only http and https addresses are fetched");
  }
  EXPECT_EQ(call("main", "plugin:http|fetch", R"({"url":5})").text,
            "invalid arguments for plugin:http|fetch: url must be a string");
  EXPECT_TRUE(desktop().fetches.empty());

  // Answered when the fetch ends, with the configured limits; any status is an answer.
  const struct {
    const char* url;
    FetchResult result;
    bool ok;
    std::string text;
  } cases[] = {
      {"https://a.example/c.ics", FetchResponse{200, "BEGIN:VCALENDAR\r\n"}, true,
       R"({"status":200,"text":"BEGIN:VCALENDAR\r\n"})"},
      {"HTTP://a.example:8080/x?y=1", FetchResponse{404, "gone"}, true, R"({"status":404,"text":"gone"})"},
      // A byte-order mark is dropped; bytes that are not UTF-8 become U+FFFD.
      {"http://a.example/b", FetchResponse{200, "\xEF\xBB\xBF" "caf\xC3\xA9 \xFF \xE2\x82 \xED\xA0\x80!"}, true,
       "{\"status\":200,\"text\":\"caf\xC3\xA9 \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!\"}"},
      {"http://a.example/slow", std::string("Failed to fetch http://a.example/slow: no complete answer within 7 seconds"),
       false, "Failed to fetch http://a.example/slow: no complete answer within 7 seconds"},
  };
  for (const auto& c : cases) {
    auto out = std::make_shared<std::optional<CallReply>>();
    call_later("main", "plugin:http|fetch", R"({"url":)" + json_string(c.url) + "}", out);
    ASSERT_EQ(desktop().fetches.size(), 1u);
    auto fetch = std::move(desktop().fetches.front());
    desktop().fetches.pop_front();
    EXPECT_FALSE(*out);
    EXPECT_EQ(fetch.url, c.url);
    EXPECT_EQ(fetch.limits.timeout_seconds, 7);
    EXPECT_EQ(fetch.limits.max_body_bytes, 1234u);
    EXPECT_EQ(fetch.limits.max_redirects, 2);
    fetch.done(c.result);
    ASSERT_TRUE(*out) << c.url;
    EXPECT_EQ((*out)->ok, c.ok) << c.url;
    EXPECT_EQ((*out)->text, c.text) << c.url;
  }
}

}  // namespace
}  // namespace hw::platform
