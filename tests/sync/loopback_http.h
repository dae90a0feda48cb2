// One HTTP request to a server on this machine's loopback address, as the
// sync tests make them to Syncthing's REST API: the request goes out as
// HTTP/1.0, so the answer comes whole and ends where the connection does.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb::test {

struct HttpRequest {
  std::string_view method;
  std::string_view target;               // the path and query
  std::vector<std::string> headers = {}; // "Name: value"
  std::string_view body = {};
};

struct HttpAnswer {
  int status = 0;
  std::string body;
};

// The answer of the server on 127.0.0.1:port; none when nothing listens
// there, or when no whole answer came within limit.
std::optional<HttpAnswer> askLoopback(int port, const HttpRequest& request, std::chrono::milliseconds limit);

// count different TCP ports on 127.0.0.1 that nothing listened on a
// moment ago.
std::vector<int> freeLoopbackPorts(int count);

}  // namespace hb::test
