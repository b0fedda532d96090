// The built-in invoice designs as files, and the reader of a template file.
#include "billing/template_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/test_support.h"

namespace hw {
namespace {
namespace fs = std::filesystem;

// The parsed template as compact JSON, or the failure text.
std::string outcome(std::string_view text) {
  Decoded<InvoiceTemplate> parsed = parse_invoice_template(text);
  if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  return to_json(std::get<InvoiceTemplate>(parsed));
}

std::string clean_file() { return default_template_files().front().second; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(TemplateFiles, AFreshDataDirectoryHoldsTheFifteenDesigns) {
  test::App app;
  const fs::path dir = app.data_dir() / "data/templates";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bold.json", "classic.json", "clean.json", "compact.json",
                                             "corporate.json", "creative.json", "dark.json", "elegant.json",
                                             "fresh.json", "minimal.json", "modern.json", "natural.json",
                                             "professional.json", "statement.json", "vibrant.json"}));

  EXPECT_EQ(test::read_file(dir / "clean.json"),
            "{\n"
            "  \"id\": \"clean\",\n"
            "  \"name\": \"Clean\",\n"
            "  \"layout\": \"clean\",\n"
            "  \"category\": \"essential\",\n"
            "  \"description\": \"Swiss minimalism with a single blue accent\",\n"
            "  \"colors\": {\n"
            "    \"primary\": \"#1e293b\",\n"
            "    \"secondary\": \"#3b82f6\",\n"
            "    \"background\": \"#ffffff\",\n"
            "    \"headerBg\": \"#ffffff\",\n"
            "    \"headerText\": \"#1e293b\",\n"
            "    \"bodyText\": \"#374151\",\n"
            "    \"tableHeaderBg\": \"#f8fafc\",\n"
            "    \"tableHeaderText\": \"#374151\",\n"
            "    \"tableRowAlt\": \"#f8fafc\",\n"
            "    \"tableBorder\": \"#e5e7eb\",\n"
            "    \"totalHighlight\": \"#3b82f6\"\n"
            "  }\n"
            "}");

  // Every file reads back as the design it was written from, named after its id.
  for (const InvoiceTemplate& design : default_invoice_templates()) {
    SCOPED_TRACE(design.id);
    EXPECT_EQ(design.layout, design.id);
    EXPECT_EQ(outcome(test::read_file(dir / (design.id + ".json"))), to_json(design));
  }
  EXPECT_EQ(to_json(default_invoice_templates()[9]),
            R"({"id":"dark","name":"Dark","layout":"dark","category":"warm",)"
            R"("description":"Near-black background with cyan highlights","colors":{"primary":"#06b6d4",)"
            R"("secondary":"#22d3ee","background":"#0f172a","headerBg":"#020617","headerText":"#e2e8f0",)"
            R"("bodyText":"#cbd5e1","tableHeaderBg":"#020617","tableHeaderText":"#06b6d4","tableRowAlt":"#1e293b",)"
            R"("tableBorder":"#334155","totalHighlight":"#06b6d4"}})");
}

// Fields are read in the order of the text; positions are those of the written file:
// line 2 holds "id", line 8 "primary", line 18 "totalHighlight", line 19 the colours' brace.
TEST(TemplateFiles, ReaderFollowsTheTextAndNamesWhereItStopped) {
  const std::string clean = clean_file();
  const std::string as_read = to_json(default_invoice_templates().front());
  const std::string colour_array =
      R"(["#1e293b", "#3b82f6", "#ffffff", "#ffffff", "#1e293b", "#374151", "#f8fafc", "#374151", "#f8fafc", )"
      R"("#e5e7eb", "#3b82f6"])";
  const std::string colour_object = clean.substr(clean.find("{\n    \"primary\""), clean.rfind("\n}") - clean.find("{\n    \"primary\""));
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"written file", clean, as_read},
      {"missing totalHighlight",
       replaced(clean, ",\n    \"totalHighlight\": \"#3b82f6\"", ""),
       "missing field `totalHighlight` at line 18 column 3"},
      {"missing colors", replaced(clean, ",\n  \"colors\": " + colour_object, ""),
       "missing field `colors` at line 7 column 1"},
      {"extra keys at both levels, whatever they hold, the unknown one twice",
       replaced(replaced(clean, "\"id\"", R"("extra": [1, {"a": null}, "x"], "ID": 5, "id")"),
                "\"primary\"", R"("Primary": {}, "Primary": true, "primary")"),
       as_read},
      {"id twice", replaced(clean, "\"id\": \"clean\",\n", "\"id\": \"clean\",\n  \"id\": \"again\",\n"),
       "duplicate field `id` at line 3 column 6"},
      {"primary twice", replaced(clean, "\"secondary\"", "\"primary\""), "duplicate field `primary` at line 9 column 13"},
      {"primary as a number", replaced(clean, "\"#1e293b\",\n    \"secondary\"", "1,\n    \"secondary\""),
       "invalid type: integer `1`, expected a string at line 8 column 16"},
      {"first bad field in the text reported, not the first in byte order",
       replaced(replaced(clean, "\"Clean\"", "5"), "\"essential\"", "6"),
       "invalid type: integer `5`, expected a string at line 3 column 11"},
      {"colors as an array of 11 texts", replaced(clean, colour_object, colour_array), as_read},
      {"colors as an array of 10 texts", replaced(clean, colour_object, replaced(colour_array, "\"#1e293b\", ", "")),
       "invalid length 10, expected struct InvoiceTemplateColors with 11 elements at line 7 column 122"},
      {"colors as an array of 12 texts", replaced(clean, colour_object, replaced(colour_array, "[", "[\"#000000\", ")),
       "invalid length 12, expected fewer elements in array at line 7 column 144"},
      {"colors as a text", replaced(clean, colour_object, "\"blue\""),
       "invalid type: string \"blue\", expected struct InvoiceTemplateColors at line 7 column 18"},
      {"the whole template as an array",
       R"(["clean", "Clean", "clean", "essential", "Swiss minimalism with a single blue accent", )" + colour_array + "]",
       as_read},
      {"keys written with escapes", replaced(clean, "\"id\"", R"("\u0069d")"), as_read},
      {"blanks around the value", " \r\n\t" + clean + "\n\n", as_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

TEST(TemplateFiles, MalformedTextFailsWithTheReadersTextAndPosition) {
  const std::string deep_under_unknown_key = R"({"x": )" + std::string(126, '[') + std::string(126, ']') + "}";
  const std::string too_deep = R"({"x": )" + std::string(127, '[') + std::string(127, ']') + "}";
  const std::string whole = to_json(default_invoice_templates().front());
  const std::string after_whole = " at line 1 column " + std::to_string(whole.size() + 2);
  const std::pair<std::string, std::string> cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"5", "invalid type: integer `5`, expected struct InvoiceTemplate at line 1 column 1"},
      {"null", "invalid type: null, expected struct InvoiceTemplate at line 1 column 4"},
      {R"({"id": "a")", "EOF while parsing an object at line 1 column 10"},
      {"{\n  \"id\": \"cl", "EOF while parsing a string at line 2 column 11"},
      {R"({"id": "a",})", "trailing comma at line 1 column 12"},
      {R"({"id" "a"})", "expected `:` at line 1 column 7"},
      {R"({id: "a"})", "key must be a string at line 1 column 2"},
      {R"({"id": tru})", "expected ident at line 1 column 11"},
      {R"({"id": "a\qb"})", "invalid escape at line 1 column 11"},
      {"{\"id\": \"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 10"},
      {R"({"id": 01})", "invalid number at line 1 column 9"},
      {R"({"x": 1e999})", "number out of range at line 1 column 11"},
      {R"({"x": [1 2]})", "expected `,` or `]` at line 1 column 10"},
      {whole + " x", "trailing characters" + after_whole},
      {whole + " {}", "trailing characters" + after_whole},
      {deep_under_unknown_key, "missing field `id` at line 1 column 259"},
      {too_deep, "recursion limit exceeded at line 1 column 133"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(outcome(text), expected);
  }
}

// Start-up writes the designs only into a directory that holds no template file.
TEST(TemplateSeeding, WritesOnlyIntoADirectoryWithoutJson) {
  const std::vector<std::pair<std::string, std::string>> files = {{"clean", "{\"id\": \"clean\"}"}, {"bold", "{}"}};
  struct Case {
    const char* existing;  // a file already in the directory, or nullptr
    bool written;
  };
  const Case cases[] = {
      {nullptr, true},
      {"notes.txt", true},
      {"mine.json", false},
      {"UPPER.JSON", true},  // the extension test is case-sensitive
      {".json", true},       // a name that is only an extension does not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing ? c.existing : "(empty)");
    test::TempDir data;
    const fs::path templates = data / "templates";
    if (c.existing) {
      fs::create_directories(templates);
      test::write_file(templates / c.existing, "x");
    }
    seed_invoice_templates(templates, files);
    EXPECT_EQ(fs::exists(templates / "clean.json"), c.written);
    if (c.written) {
      EXPECT_EQ(test::read_file(templates / "clean.json"), "{\"id\": \"clean\"}");
    }
  }
  // A directory named with the extension counts as well.
  test::TempDir data;
  fs::create_directories(data / "templates/dir.json");
  seed_invoice_templates(data / "templates", files);
  EXPECT_FALSE(fs::exists(data / "templates/clean.json"));
}

}  // namespace
}  // namespace hw
