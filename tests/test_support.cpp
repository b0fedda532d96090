#include "tests/test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "billing/template_files.h"
#include "core/startup.h"
#include "model/json.h"
#include "sqlite/local_date.h"

namespace hw::test {

ScopedTimeZone::ScopedTimeZone(const std::string& zone) {
  if (const char* current = std::getenv("TZ")) previous_ = current;
  setenv("TZ", zone.c_str(), 1);
  tzset();
  forget_local_zone_periods();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (previous_) setenv("TZ", previous_->c_str(), 1);
  else unsetenv("TZ");
  tzset();
  forget_local_zone_periods();
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hourwick-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

Reply ok(std::string json) { return {true, std::move(json)}; }
Reply err(std::string text) { return {false, std::move(text)}; }

void PrintTo(const Reply& reply, std::ostream* os) {
  if (reply.ok) {
    *os << "{\"ok\":" << reply.text << "}";
  } else {
    std::string quoted;
    append_json_string(quoted, reply.text);
    *os << "{\"err\":" << quoted << "}";
  }
}

bool FakeWindows::has_window(std::string_view label) { return windows.count(std::string(label)) > 0; }
std::optional<std::string> FakeWindows::show(std::string_view label) { return act("show", label, true); }
std::optional<std::string> FakeWindows::hide(std::string_view label) { return act("hide", label, false); }
std::optional<std::string> FakeWindows::focus(std::string_view label) { return act("focus", label, std::nullopt); }

void FakeWindows::exit(int code) {
  calls.emplace_back("exit");
  exit_code = code;
}

std::optional<std::string> FakeWindows::act(const std::string& what, std::string_view label,
                                            std::optional<bool> shown) {
  const std::string call = what + ":" + std::string(label);
  calls.push_back(call);
  if (auto it = fail.find(call); it != fail.end()) return it->second;
  if (shown) {
    if (*shown) visible.insert(std::string(label));
    else visible.erase(std::string(label));
  }
  return std::nullopt;
}

std::optional<std::string> FakeWindows::check_write_path(const std::string& path) {
  if (chosen_to_write.count(path)) return std::nullopt;
  return WindowHost::check_write_path(path);
}

std::optional<std::string> FakeWindows::check_read_path(const std::string& path) {
  if (chosen_to_read.count(path)) return std::nullopt;
  return WindowHost::check_read_path(path);
}

App::App() : state_(open_app_state(dir_.path() / "data", seed_default_templates)) { core_ = std::make_unique<Core>(Core{*state_, windows}); }

namespace {
Reply reply_of(const std::string& name, DispatchAnswer answer) {
  switch (answer.kind) {
    case DispatchAnswer::Kind::NotFound: return err("Command " + name + " not found");
    case DispatchAnswer::Kind::Ok: return ok(answer.text);
    case DispatchAnswer::Kind::Error: return err(answer.text);
  }
  return err("unreachable");
}
}  // namespace

Reply App::call(const std::string& name, const std::string& args_json) {
  return reply_of(name, dispatch_command(*core_, name, args_json));
}

Reply App::call_bytes(const std::string& name) { return reply_of(name, dispatch_command_bytes(*core_, name)); }

std::string App::ok_call(const std::string& name, const std::string& args_json) {
  Reply reply = call(name, args_json);
  EXPECT_TRUE(reply.ok) << name << " " << args_json << " failed: " << reply.text;
  return reply.text;
}

std::string Runner::program() {
  if (const char* path = std::getenv("HOURWICK_INVOKE")) return path;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "hourwick-invoke").string();
}

Runner::Runner() : own_dir_(std::make_unique<TempDir>()), data_dir_(own_dir_->path() / "data") { start(); }

Runner::Runner(const std::filesystem::path& data_dir) : data_dir_(data_dir) { start(); }

void Runner::start() {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  const std::string path = program();
  const std::string dir = data_dir_.string();
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    execl(path.c_str(), path.c_str(), dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_child_ = fdopen(in_pipe[1], "w");
  from_child_ = fdopen(out_pipe[0], "r");
}

Runner::~Runner() {
  if (to_child_ != nullptr) fclose(to_child_);
  if (from_child_ != nullptr) fclose(from_child_);
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

void Runner::send(const std::string& request) {
  std::fputs(request.c_str(), to_child_);
  std::fputc('\n', to_child_);
  std::fflush(to_child_);
}

void Runner::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string Runner::raw_line(const std::string& request) {
  send(request);
  std::string answer;
  int c;
  while ((c = std::fgetc(from_child_)) != EOF && c != '\n') answer += static_cast<char>(c);
  if (answer.empty()) throw std::runtime_error("the runner gave no answer to " + request);
  return answer;
}

Reply Runner::line(const std::string& request) {
  const std::string answer = raw_line(request);
  Json parsed = parse_json(answer);
  if (parsed.contains("ok")) return ok(answer.substr(6, answer.size() - 7));
  return err(parsed.at("err").get<std::string>());
}

Reply Runner::call(const std::string& name, const std::string& args_json) {
  std::string request = "[";
  append_json_string(request, name);
  return line(request + "," + args_json + "]");
}

std::string rows(Database& db, std::string_view sql) {
  Statement stmt = db.prepare(sql);
  std::string text;
  while (stmt.step()) {
    if (!text.empty()) text += ';';
    for (int i = 0; i < stmt.column_count(); ++i) {
      if (i > 0) text += ',';
      const unsigned char* value = sqlite3_column_text(stmt.handle(), i);
      text += value == nullptr ? "null" : reinterpret_cast<const char*>(value);
    }
  }
  return text;
}

std::string snapshot(Database& db) {
  std::string text;
  Statement tables = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  while (tables.step()) {
    const std::string table = tables.get_text(0);
    text += table + ": " + rows(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid") + "\n";
  }
  return text;
}

World::World(Database& db) {
  client_a = insert(db, "INSERT INTO clients (name) VALUES ('Acme')");
  client_b = insert(db, "INSERT INTO clients (name) VALUES ('Beta')");
  const char* project = "INSERT INTO projects (client_id, name) VALUES (?1, ?2)";
  pa = insert(db, project, client_a, "PA");
  pa2 = insert(db, project, client_a, "PA2");
  pb = insert(db, project, client_b, "PB");
  ta = insert(db, "INSERT INTO tasks (project_id, name) VALUES (?1, 'TA')", pa);
  tb = insert(db, "INSERT INTO tasks (project_id, name) VALUES (?1, 'TB')", pb);
  tag1 = insert(db, "INSERT INTO tags (name) VALUES ('one')");
  tag2 = insert(db, "INSERT INTO tags (name) VALUES ('two')");

  const char* entry = "INSERT INTO time_entries (project_id, task_id, start_time, duration) VALUES (?1, ?2, ?3, 3600)";
  ea1 = insert(db, entry, pa, ta, "2024-03-04T09:00:00.000Z");
  ea2 = insert(db, entry, pa, std::nullopt, "2024-03-05T09:00:00.000Z");
  eb = insert(db, entry, pb, tb, "2024-03-06T09:00:00.000Z");
  const char* entry_tag = "INSERT INTO entry_tags (entry_id, tag_id) VALUES (?1, ?2)";
  db.execute(entry_tag, ea1, tag1);
  db.execute(entry_tag, ea2, tag2);
  db.execute(entry_tag, eb, tag1);

  const char* invoice =
      "INSERT INTO invoices (client_id, invoice_number, date, subtotal, total) VALUES (?1, ?2, '2024-03-31', ?3, ?3)";
  invoice_a = insert(db, invoice, client_a, "INV-A", 150.0);
  invoice_b = insert(db, invoice, client_b, "INV-B", 250.0);
  const char* item = "INSERT INTO invoice_items (invoice_id, description, amount, time_entry_id) VALUES (?1, ?2, ?3, ?4)";
  item_a_ea2 = insert(db, item, invoice_a, "EA2 work", 100.0, ea2);
  item_a_manual = insert(db, item, invoice_a, "A extra", 50.0, std::nullopt);
  item_b_ea1 = insert(db, item, invoice_b, "EA1 work", 100.0, ea1);
  item_b_eb = insert(db, item, invoice_b, "EB work", 100.0, eb);
  item_b_manual = insert(db, item, invoice_b, "B extra", 50.0, std::nullopt);
  const char* payment = "INSERT INTO invoice_payments (invoice_id, amount, date) VALUES (?1, 10, '2024-04-01')";
  db.execute(payment, invoice_a);
  db.execute(payment, invoice_b);
  const char* recurring_invoice =
      "INSERT INTO recurring_invoices (client_id, line_items_json, recurrence_rule, next_due_date) "
      "VALUES (?1, '[]', 'monthly', '2024-05-01')";
  db.execute(recurring_invoice, client_a);
  db.execute(recurring_invoice, client_b);

  for (int64_t p : {pa, pb}) {
    db.execute("INSERT INTO timeline_events (project_id, started_at) VALUES (?1, 'x')", p);
    db.execute("INSERT INTO tracked_apps (project_id, exe_name) VALUES (?1, 'code')", p);
  }
  const char* favorite = "INSERT INTO favorites (project_id, task_id, description) VALUES (?1, ?2, ?3)";
  db.execute(favorite, pa, ta, "fav PA");
  db.execute(favorite, pb, ta, "fav PB naming TA");
  db.execute(favorite, pb, std::nullopt, "fav PB");
  const char* expense = "INSERT INTO expenses (project_id, client_id, description, date) VALUES (?1, ?2, ?3, 'd')";
  db.execute(expense, pa, std::nullopt, "PA no client");
  db.execute(expense, pa, client_a, "PA client A");
  db.execute(expense, pb, client_a, "PB client A");
  db.execute(expense, pb, client_b, "PB client B");
  const char* recurring = "INSERT INTO recurring_entries (project_id, task_id, recurrence_rule) VALUES (?1, ?2, 'daily')";
  db.execute(recurring, pa, ta);
  db.execute(recurring, pb, tb);
  const char* template_ = "INSERT INTO entry_templates (name, project_id, task_id) VALUES ('t', ?1, ?2)";
  db.execute(template_, pa, ta);
  db.execute(template_, pb, std::nullopt);
  const char* sheet_row = "INSERT INTO timesheet_rows (week_start, project_id, task_id) VALUES ('2024-03-04', ?1, ?2)";
  db.execute(sheet_row, pa, ta);
  db.execute(sheet_row, pb, std::nullopt);
}

void expect_rolled_back_whole(const std::string& command, int64_t World::*target, const std::vector<Breakage>& breakages) {
  for (const Breakage& breakage : breakages) {
    App app;
    World w(app.db());
    std::string sql = breakage.sql;
    for (const auto& [name, id] : {std::pair{"{ta}", w.ta}, {"{eb}", w.eb}, {"{pb}", w.pb}}) {
      if (auto at = sql.find(name); at != std::string::npos) sql.replace(at, std::string(name).size(), n(id));
    }
    app.db().exec(sql);
    const std::string before = snapshot(app.db());
    EXPECT_EQ(app.call(command, "{\"id\":" + n(w.*target) + "}"), err(breakage.error)) << sql;
    EXPECT_EQ(snapshot(app.db()), before) << sql;
    EXPECT_FALSE(app.db().in_transaction()) << sql;
  }
}

void TrackingTest::SetUp() {
  app.db().exec(
      "INSERT INTO projects (id, name, color) VALUES (1, 'Alpha', '#111111'), (2, 'Beta', '#222222');"
      "INSERT INTO tasks (id, project_id, name) VALUES (1, 1, 'Design');");
}

int64_t TrackingTest::entry(const std::string& start, const std::string& end, int64_t duration,
                            const std::string& description, int64_t project) {
  return insert(app.db(),
                "INSERT INTO time_entries (project_id, description, start_time, end_time, duration) "
                "VALUES (?1, NULLIF(?2, ''), ?3, NULLIF(?4, ''), ?5)",
                project, description, start, end, duration);
}

}  // namespace hw::test
