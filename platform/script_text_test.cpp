#include "platform/script_text.h"

#include <gtest/gtest.h>

namespace hw::platform {
namespace {

TEST(JsStringLiteral, EscapesWhatWouldEndOrBreakTheLiteral) {
  struct Case {
    std::string text;
    std::string literal;
  } cases[] = {
      {"", R"("")"},
      {"timer-sync", R"("timer-sync")"},
      {R"({"a":"b\"c"})", R"("{\"a\":\"b\\\"c\"}")"},
      {"line\nbreak\r\ttab", R"("line\nbreak\r\ttab")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f\x7f", R"("\u001f\u007f")"},
      {"\xe2\x80\xa8|\xe2\x80\xa9", R"("\u2028|\u2029")"},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},  // other UTF-8 passes unchanged
      {"</script>", R"("</script>")"},
  };
  for (const Case& c : cases) EXPECT_EQ(js_string_literal(c.text), c.literal) << c.text;
}

TEST(EventDeliveryScript, PassesNameAndPayloadAsText) {
  EXPECT_EQ(event_delivery_script("timer-sync", R"({"state":"RUNNING"})"),
            R"(window.__hourwickEvent&&window.__hourwickEvent("timer-sync","{\"state\":\"RUNNING\"}");)");
}

TEST(BridgeBootstrapScript, CarriesTheSecretOnlyInsideItsClosure) {
  const std::string script = bridge_bootstrap_script("mini-timer", "s3cr3t");
  EXPECT_NE(script.find(R"("s3cr3t\n")"), std::string::npos);
  EXPECT_NE(script.find(R"(value:"mini-timer")"), std::string::npos);
  EXPECT_EQ(script.find("window.__hourwick_secret"), std::string::npos);
}

}  // namespace
}  // namespace hw::platform
