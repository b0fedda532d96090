#include "platform/mime.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace hw::platform {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain"},
    {"wav", "audio/wav"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"pdf", "application/pdf"},
}};

struct Signature {
  std::size_t offset;
  std::string_view bytes;
};

struct ContentType {
  std::string_view type;
  std::array<Signature, 2> parts;  // all of them, each at its offset
};

using namespace std::string_view_literals;
const std::array<ContentType, 6> kSignatures{{
    {"image/png", {{{0, "\x89PNG\r\n\x1a\n"sv}, {0, ""sv}}}},
    {"image/jpeg", {{{0, "\xff\xd8\xff"sv}, {0, ""sv}}}},
    {"image/gif", {{{0, "GIF87a"sv}, {0, ""sv}}}},
    {"image/gif", {{{0, "GIF89a"sv}, {0, ""sv}}}},
    {"image/webp", {{{0, "RIFF"sv}, {8, "WEBP"sv}}}},
    {"application/pdf", {{{0, "%PDF-"sv}, {0, ""sv}}}},
}};

bool has_part(std::span<const unsigned char> head, const Signature& part) {
  if (head.size() < part.offset + part.bytes.size()) return false;
  for (std::size_t i = 0; i < part.bytes.size(); ++i) {
    if (head[part.offset + i] != static_cast<unsigned char>(part.bytes[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view mime_type_of_content(std::span<const unsigned char> head) {
  for (const ContentType& known : kSignatures) {
    if (has_part(head, known.parts[0]) && has_part(head, known.parts[1])) return known.type;
  }
  return {};
}

std::string_view mime_type_for_path(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

bool mime_type_is_text(std::string_view type) {
  return type.substr(0, 5) == "text/" || type == "application/json" || type == "application/manifest+json" ||
         type == "image/svg+xml";
}

}  // namespace hw::platform
