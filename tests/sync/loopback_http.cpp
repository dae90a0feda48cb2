/*
 * Sends one request over a new TCP socket, collects bytes until the peer closes the connection,
 * and splits them into status and body. The deadline fixed at the start of the call bounds each
 * wait before a send or receive, so an answer that trickles in gains no extra time. A failed
 * exchange yields no answer, while a socket that cannot be made throws. The port finder uses the
 * same owning socket type to hold several ports at once.
 */
#include "tests/sync/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

namespace hb::test {
namespace {

using Clock = std::chrono::steady_clock;

// A socket that closes when it goes.
class Socket {
 public:
  // Close-on-exec keeps the descriptor out of programs the tests start, which could otherwise hold
  // a port or connection open.
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  }
  ~Socket() { ::close(fd_); }
  // A copy would close the same descriptor twice.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

std::string requestText(int port, const HttpRequest& request) {
  std::string text = std::string(request.method) + " " + std::string(request.target) + " HTTP/1.0\r\n";
  text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (const std::string& header : request.headers) text += header + "\r\n";
  // The sending side is never shut down, so this length tells the server where the body ends.
  text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n\r\n";
  return text + std::string(request.body);
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Worked out anew each round, so an interrupted poll gets only the time left. It rounds down:
    // 0.9 ms counts as none.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, events, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    // Errors and hang-ups also count as ready; the send or receive that follows reports them.
    return polled > 0;
  }
}

// "HTTP/1.1 200 OK\r\n...\r\n\r\nbody" into its status and body.
std::optional<HttpAnswer> parseAnswer(const std::string& raw) {
  const std::size_t space = raw.find(' ');
  const std::size_t headEnd = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/", 0) != 0 || space == std::string::npos || headEnd == std::string::npos) return std::nullopt;
  HttpAnswer answer;
  const char* digits = raw.data() + space + 1;
  // In "HTTP/1.1 200 OK" the space is at 8, so characters 9 to 11 give 200.
  if (std::from_chars(digits, digits + 3, answer.status).ec != std::errc()) return std::nullopt;
  answer.body = raw.substr(headEnd + 4);
  return answer;
}

}  // namespace

std::optional<HttpAnswer> askLoopback(int port, const HttpRequest& request, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  Socket socket;
  const sockaddr_in address = loopback(port);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
  const std::string text = requestText(port, request);
  for (std::size_t sent = 0; sent < text.size();) {
    if (!waitFor(socket.fd(), POLLOUT, deadline)) return std::nullopt;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test process.
    const ssize_t n = ::send(socket.fd(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    sent += static_cast<std::size_t>(n);
  }
  std::string raw;
  char chunk[4096];
  for (;;) {
    if (!waitFor(socket.fd(), POLLIN, deadline)) return std::nullopt;
    const ssize_t n = ::recv(socket.fd(), chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return parseAnswer(raw);
    raw.append(chunk, static_cast<std::size_t>(n));
  }
}

std::vector<int> freeLoopbackPorts(int count) {
  // All sockets stay bound until every port is known, so no port comes twice.
  std::vector<Socket> sockets(static_cast<std::size_t>(count));
  std::vector<int> ports;
  for (const Socket& socket : sockets) {
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel choose; getsockname then writes the chosen port into
    // address.
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot find a free loopback port");
    ports.push_back(ntohs(address.sin_port));
  }
  return ports;
}

}  // namespace hb::test
