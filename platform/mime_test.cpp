#include "platform/mime.h"

#include <gtest/gtest.h>

namespace hw::platform {
namespace {

TEST(MimeType, ByExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      // What Vite writes: the pages, module scripts, the stylesheet, fonts and images.
      {"/index.html", "text/html"},
      {"/mini-timer.html", "text/html"},
      {"/assets/main-DIUjXqxY.js", "text/javascript"},
      {"/assets/x.mjs", "text/javascript"},
      {"/assets/index-abc.css", "text/css"},
      {"/assets/inter.woff2", "font/woff2"},
      {"/assets/logo.svg", "image/svg+xml"},
      {"/assets/a.png", "image/png"},
      {"/assets/a.JPG", "image/jpeg"},
      {"/manifest.json", "application/json"},
      {"/assets/x.js.map", "application/json"},
      // No extension, a dot file, an unknown extension: bytes, never text.
      {"/assets/README", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
      {"/a.dir/file", "application/octet-stream"},
      {"/assets/file.xyz", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(mime_type_for_path(c.path), c.type) << c.path;
}

TEST(MimeType, TextTypesGetACharset) {
  EXPECT_TRUE(mime_type_is_text("text/html"));
  EXPECT_TRUE(mime_type_is_text("text/javascript"));
  EXPECT_TRUE(mime_type_is_text("application/json"));
  EXPECT_FALSE(mime_type_is_text("image/png"));
  EXPECT_FALSE(mime_type_is_text("font/woff2"));
}

}  // namespace
}  // namespace hw::platform
