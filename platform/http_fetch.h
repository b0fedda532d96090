// Fetching an http or https address natively for a page: one GET through
// libsoup (which WebKitGTK brings), asynchronous on the main loop, so the
// windows keep responding. A page's own fetch needs the server's CORS headers;
// this one does not, and it is granted to chosen windows only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace hw::platform {

// What ends a fetch early, with an error text.
struct FetchLimits {
  int timeout_seconds = 60;                        // for the whole fetch, redirects and body included
  std::size_t max_body_bytes = std::size_t{32} * 1024 * 1024;  // of the body as received (after content decoding)
  int max_redirects = 5;                           // followed only to http and https addresses
};

struct FetchResponse {
  int status = 0;
  std::string body;  // the bytes as received
};

// The response (any status), or the error text.
using FetchResult = std::variant<FetchResponse, std::string>;
using FetchDone = std::function<void(FetchResult)>;

// nullopt when `url` is an absolute http or https address with a host; else the refusal text.
std::optional<std::string> fetch_refusal(std::string_view url);

// The body as the web platform's text() reads it: a leading byte-order mark is
// dropped and each invalid UTF-8 sequence becomes U+FFFD (the WHATWG decoder's
// rules), except that a character split by a line fold is first made whole
// (rejoin_folded_characters): a calendar folded inside a character keeps it.
std::string body_text(std::string_view bytes);

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts one GET; `done` is called exactly once, later, from the main loop.
  virtual void get(const std::string& url, const FetchLimits& limits, FetchDone done) = 0;
};

// The libsoup client, sending `user_agent`. Each fetch keeps what it uses alive
// until it is answered, so the client may go before its fetches.
std::unique_ptr<HttpClient> create_http_client(const std::string& user_agent);

}  // namespace hw::platform
