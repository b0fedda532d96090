#include "platform/framework.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/fake_framework.h"

namespace hw::platform {
namespace {

using testing::FakeFramework;

Config test_config() {
  Config c;
  WindowSpec main;
  main.label = "main";
  main.page = "index.html";
  main.exit_on_destroy = true;
  WindowSpec mini;
  mini.label = "mini-timer";
  mini.page = "mini-timer.html";
  mini.hide_on_close = true;
  c.windows = {main, mini};
  c.tray_window = "main";
  for (const char* key : {"plugin:window|hide", "plugin:window|show", "plugin:window|set_focus",
                          "plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|is_maximized",
                          "plugin:window|start_dragging", "plugin:window|destroy", "plugin:window|close",
                          "plugin:window|title", "plugin:event|listen", "plugin:event|unlisten",
                          "plugin:event|emit", "plugin:event|emit_to", "plugin:dialog|open", "plugin:menu|new"}) {
    c.grants[key] = {{true, {"main", "mini-timer"}}};
  }
  return c;
}

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw.set_command_handler([this](std::string_view name, std::string_view args, std::string_view window) {
      handled.push_back(std::string(name) + " " + std::string(args) + " @" + std::string(window));
      if (name == "get_platform") return CommandAnswer{CommandAnswer::Kind::Ok, "\"linux\""};
      if (name == "fails") return CommandAnswer{CommandAnswer::Kind::Error, "it failed"};
      if (name == "throws") throw std::runtime_error("boom");
      return CommandAnswer{CommandAnswer::Kind::NotFound, ""};
    });
    ASSERT_EQ(std::get<int>(fw.run(test_config())), 0);
  }

  // A call as the app's own page in `window` makes it.
  CallReply call(std::string_view window, std::string_view name, std::string_view args = "{}") {
    const std::string page = window == "main" ? "app://localhost/index.html" : "app://localhost/mini-timer.html";
    const std::string message = fw.secret_for(window) + "\n" + std::string(name) + "\n" + std::string(args);
    return fw.handle_message({window, page}, message);
  }

  FakeFramework fw;
  std::vector<std::string> handled;
};

TEST_F(FrameworkTest, CallsFromAnythingButTheAppsOwnTopPageAreRefused) {
  const std::string good = fw.secret_for("main") + "\nget_platform\n{}";
  ASSERT_EQ(fw.secret_for("main").size(), 64u);
  EXPECT_NE(fw.secret_for("main"), fw.secret_for("mini-timer"));
  struct Case {
    const char* what;
    std::string window;
    std::string page;
    std::string message;
  } cases[] = {
      {"no secret (another frame)", "main", "app://localhost/index.html", "get_platform\n{}"},
      {"empty secret", "main", "app://localhost/index.html", "\nget_platform\n{}"},
      {"the other window's secret", "main", "app://localhost/index.html",
       fw.secret_for("mini-timer") + "\nget_platform\n{}"},
      {"a page of another origin", "main", "https://example.com/", good},
      {"a look-alike origin", "main", "app://localhost.example.com/index.html", good},
      {"no page", "main", "", good},
      {"a window not in the configuration", "devtools", "app://localhost/index.html", good},
      {"not our message form", "main", "app://localhost/index.html", fw.secret_for("main")},
      {"not a string at all", "main", "app://localhost/index.html", ""},
  };
  for (const Case& c : cases) {
    const CallReply r = fw.handle_message({c.window, c.page}, c.message);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.text, "Refused: commands are accepted only from the application's own pages") << c.what;
  }
  EXPECT_TRUE(handled.empty());

  const CallReply ok = fw.handle_message({"main", "app://localhost/index.html#/settings"}, good);
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.text, "\"linux\"");
}

TEST_F(FrameworkTest, ProgramCommandsGoToTheHandler) {
  CallReply r = call("mini-timer", "get_platform", R"({"x":1})");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "\"linux\"");
  EXPECT_EQ(handled.back(), R"(get_platform {"x":1} @mini-timer)");

  r = call("main", "fails");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "it failed");

  r = call("main", "nope_nope");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "Command nope_nope not found");

  // No arguments at all reach the handler as an empty object.
  call("main", "get_platform", "");
  EXPECT_EQ(handled.back(), "get_platform {} @main");

  // An exception never crosses into the toolkit: it becomes the call's error.
  r = call("main", "throws");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "Internal error in throws: boom");
}

// Long arguments come in numbered pieces, each window's apart, and reach the
// command joined; a piece out of order, or a call whose pieces went astray, is
// refused and nothing runs.
TEST_F(FrameworkTest, ArgumentsInPiecesReachTheCommandJoined) {
  EXPECT_EQ(call("main", "+0", R"({"x":[1,)").text, "null");
  EXPECT_EQ(call("mini-timer", "+0", R"({"y":)").text, "null");
  EXPECT_EQ(call("main", "+1", "2,").text, "null");
  EXPECT_TRUE(handled.empty());
  CallReply r = call("main", "+get_platform", "3]}");
  EXPECT_EQ(r.text, "\"linux\"");
  EXPECT_EQ(handled.back(), R"(get_platform {"x":[1,2,3]} @main)");
  r = call("mini-timer", "+get_platform", "true}");
  EXPECT_EQ(handled.back(), R"(get_platform {"y":true} @mini-timer)");
  // A new call starts again from piece 0; the grants still apply to the joined call.
  call("main", "+0", "{");
  EXPECT_EQ(call("main", "+plugin:fs|write_text_file", "}").text,
            "plugin:fs|write_text_file not allowed on window \"main\": the command is not in its permission grants");

  const size_t before = handled.size();
  call("main", "+0", "{");
  r = call("main", "+2", "}");
  EXPECT_EQ(r.text, "Refused: the pieces of a call's arguments came out of order or too long");
  r = call("main", "+get_platform", "}");  // the call itself answers the refusal
  EXPECT_EQ(r.text, "Refused: the pieces of a call's arguments came out of order or too long");
  r = call("main", "+get_platform", "{}");  // no pieces at all
  EXPECT_EQ(r.text, "invalid args for command `get_platform`: its arguments arrived incomplete");
  EXPECT_EQ(handled.size(), before);
  EXPECT_EQ(call("main", "get_platform", "{}").text, "\"linux\"");
}

TEST_F(FrameworkTest, PluginCommandsNeedAGrantAndNothingRunsWithout) {
  for (const char* key : {"plugin:window|set_title", "plugin:window|unminimize", "plugin:fs|write_file",
                          "plugin:nowhere|x", "plugin:window|"}) {
    const CallReply r = call("main", key);
    EXPECT_FALSE(r.ok) << key;
    EXPECT_NE(r.text.find("not allowed"), std::string::npos) << key;
  }
  EXPECT_TRUE(fw.ops.empty());
  EXPECT_TRUE(handled.empty());  // never handed to the program's commands either
}

TEST_F(FrameworkTest, WindowCommandsActOnTheCallersOwnWindow) {
  EXPECT_TRUE(call("mini-timer", "plugin:window|show").ok);
  EXPECT_TRUE(call("mini-timer", "plugin:window|set_focus").ok);
  EXPECT_TRUE(call("main", "plugin:window|minimize").ok);
  EXPECT_TRUE(call("main", "plugin:window|start_dragging").ok);
  EXPECT_TRUE(call("main", "plugin:window|destroy").ok);
  EXPECT_EQ(fw.ops, (std::vector<std::string>{"show:mini-timer", "focus:mini-timer", "minimize:main", "drag:main",
                                              "destroy:main"}));

  EXPECT_EQ(call("main", "plugin:window|is_maximized").text, "false");
  EXPECT_EQ(call("main", "plugin:window|toggle_maximize").text, "null");
  EXPECT_EQ(call("main", "plugin:window|is_maximized").text, "true");
  call("main", "plugin:window|toggle_maximize");
  EXPECT_EQ(call("main", "plugin:window|is_maximized").text, "false");

  // Granted, but nothing in this program implements it.
  const CallReply r = call("main", "plugin:window|title");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "plugin:window|title is not available in this program");
  EXPECT_EQ(call("main", "plugin:menu|new").text, "plugin:menu|new is not available in this program");
}

TEST_F(FrameworkTest, RegisteredPluginsReceiveTheirGrantedCommands) {
  std::string seen;
  fw.register_plugin("dialog", [&](const Framework::PluginCall& c, Responder respond) {
    seen = std::string(c.window) + " " + std::string(c.command) + " " + std::string(c.args_json);
    respond(CallReply::value("\"/tmp/x.csv\""));
  });
  const CallReply r = call("main", "plugin:dialog|open", R"({"options":{}})");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "\"/tmp/x.csv\"");
  EXPECT_EQ(seen, R"(main open {"options":{}})");
  EXPECT_FALSE(call("main", "plugin:dialog|save").ok);  // not granted here: the plugin never sees it
  EXPECT_EQ(seen, R"(main open {"options":{}})");
}

TEST_F(FrameworkTest, APluginMayAnswerLaterAndAnswersOnlyOnce) {
  Responder kept;
  fw.register_plugin("dialog", [&](const Framework::PluginCall&, Responder respond) { kept = std::move(respond); });
  std::vector<CallReply> replies;
  testing::page_call(fw, "main", "plugin:dialog|open", "{}", [&](CallReply r) { replies.push_back(std::move(r)); });
  EXPECT_TRUE(replies.empty());
  kept(CallReply::value("\"/tmp/a\""));
  kept(CallReply::value("\"/tmp/b\""));  // a second answer goes nowhere
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].text, "\"/tmp/a\"");

  // A plugin that throws before answering answers its error.
  fw.register_plugin("dialog", [](const Framework::PluginCall&, Responder) { throw std::runtime_error("no display"); });
  const CallReply r = call("main", "plugin:dialog|open");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "Internal error in plugin:dialog|open: no display");
}

TEST_F(FrameworkTest, EventsReachTheListeningPages) {
  ASSERT_TRUE(call("mini-timer", "plugin:event|listen", R"({"event":"timer-sync"})").ok);
  ASSERT_TRUE(call("main", "plugin:event|listen", R"({"event":"mini-timer-stop"})").ok);

  // To everyone listening, the sender included when it listens.
  ASSERT_TRUE(call("main", "plugin:event|emit", R"({"event":"timer-sync","payload":{"state":"RUNNING","n":2}})").ok);
  ASSERT_EQ(fw.evals.size(), 1u);
  EXPECT_EQ(fw.evals[0].first, "mini-timer");
  EXPECT_EQ(fw.evals[0].second,
            R"(window.__hourwickEvent&&window.__hourwickEvent("timer-sync","{\"n\":2,\"state\":\"RUNNING\"}");)");

  // To one window; nothing for a window that does not listen for it.
  ASSERT_TRUE(call("mini-timer", "plugin:event|emit_to", R"({"target":"main","event":"mini-timer-stop"})").ok);
  ASSERT_TRUE(call("mini-timer", "plugin:event|emit_to", R"({"target":"mini-timer","event":"mini-timer-stop"})").ok);
  ASSERT_EQ(fw.evals.size(), 2u);
  EXPECT_EQ(fw.evals[1].first, "main");
  EXPECT_NE(fw.evals[1].second.find(R"("mini-timer-stop","null")"), std::string::npos);

  // After unlisten nothing arrives.
  ASSERT_TRUE(call("mini-timer", "plugin:event|unlisten", R"({"event":"timer-sync"})").ok);
  call("main", "plugin:event|emit", R"({"event":"timer-sync"})");
  EXPECT_EQ(fw.evals.size(), 2u);
}

TEST_F(FrameworkTest, EventArgumentsAreChecked) {
  for (const char* args : {R"({})", R"({"event":""})", R"({"event":"has space"})", R"({"event":"a\"b"})",
                           R"({"event":5})", R"([1])", "not json"}) {
    EXPECT_FALSE(call("main", "plugin:event|emit", args).ok) << args;
    EXPECT_FALSE(call("main", "plugin:event|listen", args).ok) << args;
  }
  EXPECT_FALSE(call("main", "plugin:event|emit_to", R"({"event":"x"})").ok);  // no target
  // Pages cannot fake the framework's own events.
  call("main", "plugin:event|listen", R"({"event":"hourwick:close-requested"})");
  const CallReply r = call("mini-timer", "plugin:event|emit", R"({"event":"hourwick:close-requested"})");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(fw.evals.empty());
}

// Arguments nested past the limit are refused before a command, plugin or event
// sees them; brackets inside strings do not count.
TEST_F(FrameworkTest, DeeplyNestedArgumentsAreRefusedBeforeAnythingReadsThem) {
  ASSERT_TRUE(call("main", "plugin:event|listen", R"({"event":"deep"})").ok);
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // 511 arrays in the event's object: 512 levels in all.
  const std::string limit = std::string(511, '[') + std::string(511, ']');
  const std::pair<std::string, std::string> refused[] = {
      {"get_platform", deep},
      {"get_platform", "{\"a\":" + std::string(1000000, '{')},
      {"plugin:event|emit", R"({"event":"deep","payload":)" + deep + "}"},
      {"plugin:event|emit", R"({"event":"deep","payload":[)" + limit + "]}"},
      {"plugin:dialog|open", deep},
  };
  for (const auto& [name, args] : refused) {
    const CallReply r = call("main", name, args);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.text, "invalid args for command `" + name + "`: nested deeper than 512 levels");
  }
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(fw.evals.empty());

  EXPECT_TRUE(call("main", "plugin:event|emit", R"({"event":"deep","payload":)" + limit + "}").ok);
  EXPECT_EQ(fw.evals.size(), 1u);
  EXPECT_TRUE(call("main", "get_platform", "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]").ok);
}

// Answers are UTF-8 whatever bytes the command echoed.
TEST_F(FrameworkTest, AnswersAreValidUtf8) {
  fw.set_command_handler([](std::string_view name, std::string_view, std::string_view) {
    return CommandAnswer{name == "echo" ? CommandAnswer::Kind::Error : CommandAnswer::Kind::NotFound, "bad \xff\xc3 end"};
  });
  EXPECT_EQ(call("main", "echo").text, "bad \xef\xbf\xbd\xef\xbf\xbd end");
  EXPECT_EQ(call("main", "no\xfe").text, "Command no\xef\xbf\xbd not found");
}

// A failing setup step ends the loop; run answers its text to the entry point.
TEST(FrameworkSetup, AFailureIsAnsweredByRun) {
  FakeFramework fw;
  fw.set_setup([](Framework&) -> Failure { return "no tray today"; });
  const auto result = fw.run(test_config());
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_EQ(std::get<std::string>(result), "no tray today");
  EXPECT_EQ(fw.exit_code, 1);

  FakeFramework fine;
  fine.set_setup([](Framework&) -> Failure { return std::nullopt; });
  EXPECT_EQ(std::get<int>(fine.run(test_config())), 0);
}

TEST_F(FrameworkTest, CloseRequests) {
  // The mini-timer hides; the page is not asked.
  EXPECT_EQ(fw.request_close("mini-timer"), CloseAction::Hid);
  // The main window without a close handler in its page closes.
  EXPECT_EQ(fw.request_close("main"), CloseAction::Destroyed);
  EXPECT_EQ(fw.ops, (std::vector<std::string>{"hide:mini-timer", "destroy:main"}));

  // With a handler the page is told and decides.
  fw.ops.clear();
  call("main", "plugin:event|listen", R"({"event":"hourwick:close-requested"})");
  EXPECT_EQ(fw.request_close("main"), CloseAction::AskedPage);
  EXPECT_TRUE(fw.ops.empty());
  ASSERT_EQ(fw.evals.size(), 1u);
  EXPECT_EQ(fw.evals[0].first, "main");
  EXPECT_NE(fw.evals[0].second.find(R"("hourwick:close-requested","null")"), std::string::npos);

  // plugin:window|close is the same request.
  call("main", "plugin:window|close");
  EXPECT_EQ(fw.evals.size(), 2u);

  // A page whose web process is gone cannot decide: the window closes.
  fw.dead_pages.insert("main");
  EXPECT_EQ(fw.request_close("main"), CloseAction::Destroyed);
  EXPECT_EQ(fw.request_close("nowhere"), CloseAction::None);
}

TEST_F(FrameworkTest, DestroyingTheMainWindowEndsTheProgram) {
  call("mini-timer", "plugin:event|listen", R"({"event":"timer-sync"})");
  fw.windows.erase("mini-timer");
  fw.window_destroyed("mini-timer");
  EXPECT_FALSE(fw.exit_code);
  EXPECT_FALSE(fw.listens("mini-timer", "timer-sync"));

  fw.window_destroyed("main");
  EXPECT_EQ(fw.exit_code, 0);
}

TEST_F(FrameworkTest, TheTrayWindowIsNeverHiddenIntoAMissingTray) {
  fw.tray_connected = false;
  EXPECT_FALSE(fw.hide("main"));
  EXPECT_FALSE(fw.hide("mini-timer"));
  EXPECT_EQ(fw.ops, (std::vector<std::string>{"minimize:main", "hide:mini-timer"}));

  fw.ops.clear();
  fw.tray_connected = true;
  EXPECT_FALSE(fw.hide("main"));
  EXPECT_EQ(fw.ops, (std::vector<std::string>{"hide:main"}));
}

TEST_F(FrameworkTest, AWindowHiddenIntoTheTrayComesBackWhenTheTrayGoes) {
  EXPECT_FALSE(fw.hide("main"));
  fw.tray_connection_changed(true);
  EXPECT_EQ(fw.ops, (std::vector<std::string>{"hide:main"}));
  fw.tray_connection_changed(false);
  EXPECT_EQ(fw.ops, (std::vector<std::string>{"hide:main", "show:main"}));
  fw.tray_connection_changed(false);  // already shown: nothing more
  EXPECT_EQ(fw.ops.size(), 2u);
}

TEST_F(FrameworkTest, OperationsOnAMissingWindowFail) {
  fw.windows.erase("mini-timer");
  EXPECT_EQ(fw.show("mini-timer"), "window not found: mini-timer");
  EXPECT_EQ(fw.hide("mini-timer"), "window not found: mini-timer");
  EXPECT_EQ(fw.focus("mini-timer"), "window not found: mini-timer");
  EXPECT_FALSE(fw.window_state("mini-timer"));
  EXPECT_TRUE(fw.ops.empty());
}

}  // namespace
}  // namespace hw::platform
