#include "platform/http_fetch.h"

#include <libsoup/soup.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "text/line_folds.h"
#include "text/utf8.h"

namespace hw::platform {
namespace {

// The flags libsoup parses its addresses with.
constexpr GUriFlags kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

bool http_scheme(const char* scheme) {
  return scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

// The text of a transfer that ended before its body did.
constexpr const char* kCutShort = "the connection ended before the whole answer arrived";

std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

// One fetch from its first request to its answer. Owns a reference to
// everything its callbacks use; deleted by finish().
class Job {
 public:
  Job(SoupSession* session, std::string url, FetchLimits limits, FetchDone done)
      : session_(SOUP_SESSION(g_object_ref(session))),
        url_(std::move(url)),
        limits_(limits),
        done_(std::move(done)),
        cancellable_(g_cancellable_new()) {}

  void start() {
    if (limits_.timeout_seconds > 0) {
      timer_ = g_timeout_add_seconds(static_cast<guint>(limits_.timeout_seconds), on_timeout, this);
    }
    GError* error = nullptr;
    g_autoptr(GUri) uri = g_uri_parse(url_.c_str(), kUriFlags, &error);
    if (!uri) return fail(take_error(error));
    send(uri);
  }

 private:
  ~Job() {
    if (timer_) g_source_remove(timer_);
    drop_stream();
    drop_message();
    g_clear_object(&socket_);
    g_object_unref(cancellable_);
    g_object_unref(session_);
  }

  // Answers once and ends the job.
  void finish(FetchResult result) {
    FetchDone done = std::move(done_);
    delete this;
    done(std::move(result));
  }
  void fail(const std::string& why) { finish("Failed to fetch " + url_ + ": " + why); }

  void drop_message() {
    if (!message_) return;
    g_signal_handlers_disconnect_by_data(message_, this);
    g_object_unref(message_);
    message_ = nullptr;
  }

  void send(GUri* uri) {
    drop_message();
    message_ = soup_message_new_from_uri(SOUP_METHOD_GET, uri);
    // Redirects are followed here, so that each one is checked. Each message
    // gets a connection of its own, so that its socket is known (see body_whole).
    soup_message_add_flags(message_, static_cast<SoupMessageFlags>(SOUP_MESSAGE_NO_REDIRECT | SOUP_MESSAGE_NEW_CONNECTION));
    g_clear_object(&socket_);
    g_signal_connect(message_, "network-event", G_CALLBACK(on_network_event), this);
    soup_session_send_async(session_, message_, G_PRIORITY_DEFAULT, cancellable_, on_sent, this);
  }

  void drop_stream() {
    if (!stream_) return;
    g_input_stream_close_async(stream_, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
    g_object_unref(stream_);
    stream_ = nullptr;
  }

  // The failure of an operation: the timeout's own text when the timer cancelled it.
  void failed(GError* error) {
    if (timed_out_) {
      g_clear_error(&error);
      return fail("no complete answer within " + std::to_string(limits_.timeout_seconds) + " seconds");
    }
    fail(take_error(error));
  }

  static void on_sent(GObject* source, GAsyncResult* result, gpointer self) {
    static_cast<Job*>(self)->sent(SOUP_SESSION(source), result);
  }
  void sent(SoupSession* session, GAsyncResult* result) {
    GError* error = nullptr;
    stream_ = soup_session_send_finish(session, result, &error);
    if (!stream_) return failed(error);
    const guint status = soup_message_get_status(message_);
    const char* location = soup_message_headers_get_one(soup_message_get_response_headers(message_), "Location");
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || !location) return read_more();

    drop_stream();
    if (++redirects_ > limits_.max_redirects) {
      return fail("more than " + std::to_string(limits_.max_redirects) + " redirects");
    }
    g_autoptr(GUri) next = g_uri_parse_relative(soup_message_get_uri(message_), location, kUriFlags, &error);
    if (!next) return fail("redirected to " + std::string(location) + ": " + take_error(error));
    if (!http_scheme(g_uri_get_scheme(next)) || !g_uri_get_host(next) || !*g_uri_get_host(next)) {
      return fail("redirected to " + std::string(location) + ", which is not an http or https address");
    }
    send(next);
  }

  void read_more() {
    g_input_stream_read_bytes_async(stream_, gsize{64} * 1024, G_PRIORITY_DEFAULT, cancellable_, on_read, this);
  }
  static void on_read(GObject* source, GAsyncResult* result, gpointer self) {
    static_cast<Job*>(self)->read(G_INPUT_STREAM(source), result);
  }
  void read(GInputStream* stream, GAsyncResult* result) {
    GError* error = nullptr;
    g_autoptr(GBytes) bytes = g_input_stream_read_bytes_finish(stream, result, &error);
    if (!bytes) {
      // The body ended early (the connection closed or was reset): one text for every such end.
      if (!timed_out_ && (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT) ||
                          g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED))) {
        g_clear_error(&error);
        return fail(kCutShort);
      }
      return failed(error);
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (size == 0) {
      if (!body_whole()) return fail(kCutShort);
      const int status = static_cast<int>(soup_message_get_status(message_));
      return finish(FetchResponse{status, std::move(body_)});
    }
    if (body_.size() + size > limits_.max_body_bytes) {
      return fail("the answer is larger than " + std::to_string(limits_.max_body_bytes) + " bytes");
    }
    body_.append(data, size);
    read_more();
  }

  // Whether the body that just ended came whole, by how it was framed. libsoup
  // takes the end of the connection for the end of a body in two cases where
  // it is not: a chunked body cut between chunks (before its last, empty
  // chunk), and a body shorter than its Content-Length on a connection the
  // server said it would close. A body without either ends with the
  // connection; one reset by the server ends with an error instead.
  bool body_whole() const {
    SoupMessageHeaders* headers = soup_message_get_response_headers(message_);
    switch (soup_message_headers_get_encoding(headers)) {
      case SOUP_ENCODING_CONTENT_LENGTH:
        // A compressed body is not counted here: its own format marks its end.
        return soup_message_headers_get_one(headers, "Content-Encoding") != nullptr ||
               body_.size() >= static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
      case SOUP_ENCODING_CHUNKED:
        return !connection_ended() || closing_announced(headers);
      default:
        return true;
    }
  }

  // Whether the server said it closes the connection after this answer. A
  // chunked body that ends on such a connection cannot be told from one cut
  // after a whole chunk; the calendar reader's own end check covers that case.
  bool closing_announced(SoupMessageHeaders* headers) const {
    return soup_message_headers_header_contains(headers, "Connection", "close") ||
           soup_message_get_http_version(message_) == SOUP_HTTP_1_0;
  }

  // Whether the server has ended this message's connection. libsoup reports a
  // chunked body ended where its connection ended, without its last chunk,
  // as a clean end; a whole chunked body leaves a kept-alive connection open.
  bool connection_ended() const {
    if (!socket_) return false;  // its connection was never seen: the library's word stands
    if (g_socket_is_closed(socket_)) return true;
    char byte = 0;
    const ssize_t n = recv(g_socket_get_fd(socket_), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return false;
    return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }

  static void on_network_event(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer self) {
    if (event != G_SOCKET_CLIENT_CONNECTED) return;
    auto* job = static_cast<Job*>(self);
    if (G_IS_SOCKET_CONNECTION(connection)) {
      g_set_object(&job->socket_, g_socket_connection_get_socket(G_SOCKET_CONNECTION(connection)));
    }
  }

  static gboolean on_timeout(gpointer self) {
    auto* job = static_cast<Job*>(self);
    job->timer_ = 0;
    job->timed_out_ = true;
    g_cancellable_cancel(job->cancellable_);
    return G_SOURCE_REMOVE;
  }

  SoupSession* session_;
  std::string url_;
  FetchLimits limits_;
  FetchDone done_;
  GCancellable* cancellable_;
  SoupMessage* message_ = nullptr;
  GSocket* socket_ = nullptr;           // the message's connection, once made
  GInputStream* stream_ = nullptr;
  std::string body_;
  guint timer_ = 0;
  bool timed_out_ = false;
  int redirects_ = 0;
};

class SoupClient final : public HttpClient {
 public:
  explicit SoupClient(const std::string& user_agent)
      : session_(soup_session_new_with_options("user-agent", user_agent.c_str(), nullptr)) {
    if (!soup_session_has_feature(session_, SOUP_TYPE_CONTENT_DECODER)) {
      soup_session_add_feature_by_type(session_, SOUP_TYPE_CONTENT_DECODER);
    }
  }
  ~SoupClient() override { g_object_unref(session_); }

  void get(const std::string& url, const FetchLimits& limits, FetchDone done) override {
    if (auto refused = fetch_refusal(url)) {
      // Answered from the loop like every other outcome.
      auto* later = new std::pair<FetchDone, std::string>(std::move(done), *refused);
      g_idle_add(
          [](gpointer data) -> gboolean {
            std::unique_ptr<std::pair<FetchDone, std::string>> p(static_cast<std::pair<FetchDone, std::string>*>(data));
            p->first(std::move(p->second));
            return G_SOURCE_REMOVE;
          },
          later);
      return;
    }
    (new Job(session_, url, limits, std::move(done)))->start();
  }

 private:
  SoupSession* session_;
};

}  // namespace

std::optional<std::string> fetch_refusal(std::string_view url) {
  const std::string text(url);
  g_autoptr(GUri) uri = g_uri_parse(text.c_str(), kUriFlags, nullptr);
  if (uri && http_scheme(g_uri_get_scheme(uri)) && g_uri_get_host(uri) && *g_uri_get_host(uri)) return std::nullopt;
  return "Not allowed to fetch " + text + ": only http and https addresses are fetched";
}

std::string body_text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return valid_utf8(rejoin_folded_characters(bytes));
}

std::unique_ptr<HttpClient> create_http_client(const std::string& user_agent) {
  return std::make_unique<SoupClient>(user_agent);
}

}  // namespace hw::platform
