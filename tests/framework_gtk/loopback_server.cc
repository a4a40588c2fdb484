/*
 * Answers HTTP requests on a loopback port from a table of routes, with one thread that accepts
 * and another for each connection. The calls that register routes take the same mutex as the
 * lookup, so the table may change while the server runs. A connection gets at most one response
 * and is then closed. On destruction the accept loop is ended first, and then the connection
 * threads are joined.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace orvik::test {

LoopbackServer::LoopbackServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is still zero, so bind picks a free one and getsockname reads back
  // which.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    std::abort();
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  // Set before the shutdown makes accept4 fail, so that the accept loop ends instead of trying
  // again.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  stopped_.notify_all();
  // Joined before the clients, because this thread is the one that adds to clients_.
  acceptor_.join();
  for (auto& client : clients_) client.join();
}

std::string LoopbackServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackServer::serve(const std::string& path, const std::string& mime, const std::string& body,
                           const std::string& headers) {
  std::lock_guard lock(mutex_);
  routes_[path] = Route{false, mime, body, {}, headers};
}

void LoopbackServer::hang(const std::string& path) {
  std::lock_guard lock(mutex_);
  routes_[path] = Route{true, {}, {}, {}, {}};
}

void LoopbackServer::redirect(const std::string& path, const std::string& location) {
  std::lock_guard lock(mutex_);
  routes_[path] = Route{false, "text/plain", "", location, {}};
}

void LoopbackServer::accept_loop() {
  while (!stopping_) {
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    clients_.emplace_back([this, client] { answer(client); });
  }
}

void LoopbackServer::answer(int client) {
  std::string request;
  char buffer[4096];
  // The request may arrive in pieces, so reading goes on to the blank line that ends its headers.
  while (request.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  // "GET /path?query HTTP/1.1"
  std::string path;
  if (auto start = request.find(' '); start != std::string::npos) {
    auto end = request.find_first_of(" ?", start + 1);
    // For "GET /a.html?x=1 HTTP/1.1" start is 3 and end is 11, which gives the seven characters
    // "/a.html".
    path = request.substr(start + 1, end - start - 1);
  }
  Route route{false, "text/plain", "not found", {}, {}};
  int status = 404;
  {
    std::unique_lock lock(mutex_);
    if (auto it = routes_.find(path); it != routes_.end()) {
      // Copied, so that the response is sent without holding the lock.
      route = it->second;
      status = route.location.empty() ? 200 : 302;
    }
    if (route.hangs) {
      // The wait releases the mutex, so other paths are still answered meanwhile.
      stopped_.wait(lock, [this] { return stopping_.load(); });
      ::close(client);
      return;
    }
  }
  static const std::map<int, std::string> reasons = {{200, "OK"}, {302, "Found"}, {404, "Not Found"}};
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reasons.at(status) +
                         (route.location.empty() ? "" : "\r\nLocation: " + route.location) +
                         "\r\nContent-Type: " + route.mime + route.headers +
                         "\r\nContent-Length: " + std::to_string(route.body.size()) +
                         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + route.body;
  for (size_t sent = 0; sent < response.size();) {
    // send may take only a part of the data. MSG_NOSIGNAL turns a connection the browser dropped
    // into an error instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::close(client);
}

}  // namespace orvik::test
