// The native fetch against a real HTTP server on the loopback address.
#include "platform/http_fetch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>

namespace hw::platform {
namespace {

// A server on 127.0.0.1 with a fixed set of answers, served from this thread's main loop.
class LocalServer {
 public:
  LocalServer() : server_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(server_, nullptr, on_request, this, nullptr);
    GError* error = nullptr;
    EXPECT_TRUE(soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error));
    GSList* uris = soup_server_get_uris(server_);
    char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    base_ = text;  // "http://127.0.0.1:PORT/"
    base_.pop_back();
    g_free(text);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~LocalServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  std::string url(const std::string& path) const { return base_ + path; }

 private:
  static void on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self) {
    static_cast<LocalServer*>(self)->answer(msg, path);
  }
  void answer(SoupServerMessage* msg, const std::string& path) {
    const auto respond = [&](guint status, const std::string& body) {
      soup_server_message_set_status(msg, status, nullptr);
      soup_server_message_set_response(msg, "text/calendar", SOUP_MEMORY_COPY, body.data(), body.size());
    };
    if (path == "/cal.ics") return respond(200, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    if (path == "/bytes") return respond(200, "\xEF\xBB\xBF" "a\xFF");
    if (path == "/big") return respond(200, std::string(5000, 'x'));
    if (path == "/fits") return respond(200, std::string(1000, 'x'));
    if (path == "/no-location") return respond(302, "moved, but where?");
    if (path == "/to-file") return soup_server_message_set_redirect(msg, 302, "file:///etc/passwd");
    if (path == "/to-data") return soup_server_message_set_redirect(msg, 307, "data:text/plain,hello");
    if (path == "/slow") return soup_server_message_pause(msg);  // never answered
    // /r/N redirects through /r/N-1 ... /r/0 to the calendar: N + 1 redirects, by relative addresses.
    if (path.rfind("/r/", 0) == 0) {
      const int n = std::stoi(path.substr(3));
      const std::string next = n > 0 ? std::to_string(n - 1) : "../cal.ics";
      return soup_server_message_set_redirect(msg, n % 2 ? 301 : 308, next.c_str());
    }
    respond(404, "not here");
  }

  SoupServer* server_;
  std::string base_;
};

class HttpFetchTest : public ::testing::Test {
 protected:
  // Fetches and runs the main loop until the answer: "STATUS BODY" or "error: TEXT".
  std::string fetch(const std::string& url, FetchLimits limits = {5, 1000, 3}) {
    std::optional<FetchResult> result;
    client->get(url, limits, [&](FetchResult r) { result = std::move(r); });
    while (!result) g_main_context_iteration(nullptr, TRUE);
    if (auto* error = std::get_if<std::string>(&*result)) return "error: " + *error;
    const auto& response = std::get<FetchResponse>(*result);
    return std::to_string(response.status) + " " + response.body;
  }

  LocalServer server;
  std::unique_ptr<HttpClient> client = create_http_client("Hourwick");
};

TEST_F(HttpFetchTest, AnswersStatusAndBodyOrTheReasonItEnded) {
  const auto u = [&](const char* path) { return server.url(path); };
  const struct {
    std::string url;
    std::string answer;
  } cases[] = {
      {u("/cal.ics"), "200 BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
      {u("/missing"), "404 not here"},
      {u("/bytes"), "200 \xEF\xBB\xBF" "a\xFF"},  // the bytes as received; the page's text is made later
      {u("/fits"), "200 " + std::string(1000, 'x')},
      {u("/big"), "error: Failed to fetch " + u("/big") + ": the answer is larger than 1000 bytes"},
      // Redirects: followed up to the bound, only to http(s).
      {u("/r/2"), "200 BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
      {u("/r/3"), "error: Failed to fetch " + u("/r/3") + ": more than 3 redirects"},
      {u("/to-file"), "error: Failed to fetch " + u("/to-file") +
                          ": redirected to file:///etc/passwd, which is not an http or https address"},
      {u("/to-data"), "error: Failed to fetch " + u("/to-data") +
                          ": redirected to data:text/plain,hello, which is not an http or https address"},
      {u("/no-location"), "302 moved, but where?"},
      {"file:///etc/hostname", "error: Not allowed to fetch file:///etc/hostname: only http and https addresses are fetched"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch(c.url), c.answer) << c.url;
}

TEST_F(HttpFetchTest, ATimeoutOrAnUnreachableServerEndsTheFetchWithItsText) {
  const std::string slow = server.url("/slow");
  EXPECT_EQ(fetch(slow, {1, 1000, 3}), "error: Failed to fetch " + slow + ": no complete answer within 1 seconds");

  // A port where nothing listens: the network's own text.
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
  ASSERT_TRUE(g_socket_bind(socket, any_port, FALSE, nullptr));
  auto* bound = G_INET_SOCKET_ADDRESS(g_socket_get_local_address(socket, nullptr));
  const std::string closed = "http://127.0.0.1:" + std::to_string(g_inet_socket_address_get_port(bound)) + "/x.ics";
  const std::string answer = fetch(closed);
  EXPECT_EQ(answer.rfind("error: Failed to fetch " + closed + ": ", 0), 0u) << answer;
  g_object_unref(bound);
  g_object_unref(any_port);
  g_object_unref(loopback);
  g_object_unref(socket);
}

// A server on 127.0.0.1 that answers one connection with bytes written as they
// stand, then ends it as `ending` says, on a thread of its own.
class RawServer {
 public:
  enum class Ending { Close, Reset, KeepUntilReleased };

  RawServer(std::string reply, Ending ending) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(listen(listener_, 1), 0);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/feed.ics";
    thread_ = std::thread([this, reply = std::move(reply), ending] { serve(reply, ending); });
  }
  ~RawServer() {
    thread_.join();
    close(listener_);
  }
  const std::string& url() const { return url_; }
  // Lets a kept connection close; call once, after the fetch.
  void release() { released_.set_value(); }

 private:
  void serve(const std::string& reply, Ending ending) {
    const int peer = accept(listener_, nullptr, nullptr);
    // The whole request first: closing with unread bytes would reset the connection.
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t sent = 0; sent < reply.size();) {
      const ssize_t n = send(peer, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    if (ending == Ending::Reset) {
      const linger abort{1, 0};  // close() now sends a reset
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else if (ending == Ending::KeepUntilReleased) {
      released_.get_future().wait();  // the connection stays open while the client reads
    } else {
      shutdown(peer, SHUT_WR);
    }
    close(peer);
  }

  int listener_ = -1;
  std::string url_;
  std::promise<void> released_;
  std::thread thread_;
};

// A body is whole or the fetch fails: the end of the connection ends a body
// only when nothing else frames it.
TEST_F(HttpFetchTest, ABodyThatEndsBeforeItsFramingSaysIsAFailure) {
  using Ending = RawServer::Ending;
  const std::string cut = "the connection ended before the whole answer arrived";
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunks = "5\r\nhello\r\n6\r\n world\r\n";
  const struct {
    const char* name;
    std::string reply;
    Ending ending;
    std::string answer;  // "200 BODY", or the reason after "Failed to fetch URL: "
  } cases[] = {
      {"chunked, whole, connection kept", chunked + chunks + "0\r\n\r\n", Ending::KeepUntilReleased, "200 hello world"},
      {"chunked, whole, closing announced",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n",
       Ending::Close, "200 hello world"},
      {"chunked, closed without the last chunk", chunked + chunks, Ending::Close, cut},
      {"chunked, closed after a chunk's data", chunked + "5\r\nhello", Ending::Close, cut},
      {"chunked, closed inside a chunk", chunked + "a\r\nhello", Ending::Close, cut},
      {"chunked, reset without the last chunk", chunked + chunks, Ending::Reset, cut},
      {"no length, closed", "HTTP/1.1 200 OK\r\n\r\nhello world", Ending::Close, "200 hello world"},
      {"no length, reset", "HTTP/1.1 200 OK\r\n\r\nhello world", Ending::Reset, cut},
      {"length, whole", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world", Ending::Close, "200 hello world"},
      {"length, short", "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nhello world", Ending::Close, cut},
      {"length, short, closing announced",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 20\r\n\r\nhello world", Ending::Close, cut},
      {"HTTP/1.0, length, short", "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nhello world", Ending::Close, cut},
  };
  for (const auto& c : cases) {
    RawServer raw(c.reply, c.ending);
    const std::string answer = fetch(raw.url());
    raw.release();
    if (c.answer.rfind("200 ", 0) == 0) {
      EXPECT_EQ(answer, c.answer) << c.name;
    } else {
      EXPECT_EQ(answer, "error: Failed to fetch " + raw.url() + ": " + c.answer) << c.name;
    }
  }
}

// The web platform's UTF-8 decoding: the longest valid start of a broken
// sequence is one U+FFFD, and the byte that broke it starts what follows.
TEST(BodyText, ReplacesInvalidSequencesAsTheWebPlatformDoes) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"plain \x7F", "plain \x7F"},
      {"\xEF\xBB\xBF" "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},  // only a leading mark goes
      {"\xF0\x9F\x98\x80 \xE2\x82\xAC \xC3\xA9", "\xF0\x9F\x98\x80 \xE2\x82\xAC \xC3\xA9"},
      {"\x80\xBF", r + r},                                // lone continuation bytes
      {"\xC0\x80 \xC1\xBF", r + r + " " + r + r},         // overlong two-byte forms
      {"\xE0\x80\x80", r + r + r},                        // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},                        // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},                // beyond U+10FFFF
      {"\xF5\xF8\xFF", r + r + r},
      {"\xE2\x82" "A", r + "A"},                          // cut short, then ASCII
      {"\xF0\x9F\x98" "\xC3\xA9", r + "\xC3\xA9"},
      {"x\xE2\x82", "x" + r},                             // cut short at the end
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      // A character that a line fold splits is written whole before the fold.
      {"SUMMARY:\xC3\r\n \xB6", "SUMMARY:\xC3\xB6\r\n "},
      {"\xF0\x9F\n\t\x98\x80", "\xF0\x9F\x98\x80\n\t"},
      {"\xC3\r\nX\xB6", r + "\r\nX" + r},  // a line break without a blank is no fold
  };
  for (const auto& c : cases) EXPECT_EQ(body_text(c.bytes), c.text);
}

}  // namespace
}  // namespace hw::platform
