#include "tests/tools/corvane-server/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {
namespace {

// Reads until `until` appears (or, when empty, until the peer closes), 5 s at most per read.
void ReadInto(int fd, std::string& answer, const std::string& until) {
  char buffer[4096];
  // Searches the whole answer each time, since the terminator can be split across two reads.
  while (until.empty() || answer.find(until) == std::string::npos) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 5000) <= 0) return;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    answer.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

int RawHttp::Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool RawHttp::SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string RawHttp::Exchange(int port, const std::string& request) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  std::string answer;
  // The request should ask for "Connection: close"; on a connection kept open, reading ends only
  // after 5 s of silence.
  if (SendAll(fd, request)) ReadInto(fd, answer, "");
  ::close(fd);
  return answer;
}

std::string RawHttp::ExchangeWithContinue(int port, const std::string& head, const std::string& body) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  std::string answer;
  if (SendAll(fd, head)) {
    ReadInto(fd, answer, "\r\n\r\n");
    // On any other first answer the body is held back and what was read so far is returned.
    // Otherwise the final answer is appended to the interim one.
    if (answer.starts_with("HTTP/1.1 100") && SendAll(fd, body)) ReadInto(fd, answer, "");
  }
  ::close(fd);
  return answer;
}

}  // namespace corvane::test
