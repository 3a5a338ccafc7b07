#include <gtest/gtest.h>
#include <httplib.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/ServerProcess.h"
#include "tests/support/TestCertificates.h"
#include "tests/tools/corvane-server/ContentFolder.h"
#include "tests/tools/corvane-server/RawHttp.h"

namespace corvane::test {
namespace {
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Reads whatever arrives until the server closes the connection or `seconds` pass.
std::string ReadUntilClosed(int fd, double seconds, bool& closed) {
  std::string answer;
  closed = false;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    answer.append(buffer, static_cast<size_t>(n));
  }
  return answer;
}

// A slow client: sends the start of a request, then one byte of `drip` at a
// time, each well within the server's wait for a single read, until the
// server closes the connection or the test's patience ends.
class Dripper {
 public:
  Dripper(int port, std::string start, std::string drip) : fd_(RawHttp::Connect(port)) {
    if (fd_ < 0 || !RawHttp::SendAll(fd_, start)) return;
    thread_ = std::thread([this, drip = std::move(drip)] {
      const auto patience = Clock::now() + std::chrono::seconds(8);
      for (size_t i = 0; !closed_ && Clock::now() < patience; i = (i + 1) % drip.size()) {
        bool closed = false;
        answer_ += ReadUntilClosed(fd_, 0.3, closed);
        if (closed || !RawHttp::SendAll(fd_, drip.substr(i, 1))) {
          closed_ = true;
          closedAfter_ = SecondsSince(started_);
        }
      }
    });
  }
  ~Dripper() {
    closed_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  // Waits for the drip to end; answers whether the server closed the connection.
  bool Join() {
    if (thread_.joinable()) thread_.join();
    return closedAfter_ >= 0;
  }
  double closedAfter() const { return closedAfter_; }
  const std::string& answer() const { return answer_; }

 private:
  int fd_;
  Clock::time_point started_ = Clock::now();
  std::atomic<bool> closed_{false};
  double closedAfter_ = -1;
  std::string answer_;
  std::thread thread_;
};

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_.Write("small.txt", "small");
    slow_ = Bytes(6000);
    content_.Write("slow.bin", slow_);
  }

  void Start(std::vector<std::string> args) {
    server_ = std::make_unique<ServerProcess>(ServerOptions{.contentDir = content_.Path(), .extraArgs = std::move(args)});
    ASSERT_TRUE(server_->running()) << server_->Output();
  }

  ContentFolder content_;
  std::string slow_;
  std::unique_ptr<ServerProcess> server_;
};

// Every worker held by a client that drips its head or its body: the
// deadline for the whole request frees them, and the others get answers.
TEST_F(ConnectionTest, DrippingClientsAreDroppedAtTheDeadlineAndOthersServed) {
  Start({"--threads", "2", "--request-timeout", "2"});
  const int port = server_->port();
  Dripper head(port, "GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Slow: yes\r\n");
  Dripper body(port, "POST /update/checkVersion HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n\r\n", "version=1&");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // both workers taken

  const auto asked = Clock::now();
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10);
  const auto answer = client.Get("/small.txt");
  const double waited = SecondsSince(asked);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "small");
  EXPECT_LT(waited, 2.0 + 1.5) << "answered only after " << waited << " s";

  for (Dripper* dripper : {&head, &body}) {
    ASSERT_TRUE(dripper->Join()) << "a dripping client kept its connection";
    EXPECT_GT(dripper->closedAfter(), 1.5);
    EXPECT_LT(dripper->closedAfter(), 2.0 + 1.5);
    EXPECT_TRUE(dripper->answer().starts_with("HTTP/1.1 408 ")) << dripper->answer();
  }
  EXPECT_NE(server_->Output().find("timeout: dropped 127.0.0.1:"), std::string::npos) << server_->Output();
}

// Over TLS the handshake is part of the first request: a client dripping
// its hello is dropped the same way, without an answer.
TEST_F(ConnectionTest, DrippedTlsHandshakesAreDroppedAtTheDeadline) {
  const TestCertificates certs = TestCertificates::Create(content_.Outside(""));
  ASSERT_FALSE(certs.certFile.empty());
  server_ = std::make_unique<ServerProcess>(ServerOptions{.contentDir = content_.Path(), .certFile = certs.certFile,
                                                          .keyFile = certs.keyFile,
                                                          .extraArgs = {"--threads", "2", "--request-timeout", "2"}});
  ASSERT_TRUE(server_->running()) << server_->Output();
  const int port = server_->port();
  // A handshake record header announcing 512 bytes, then its bytes one by one.
  Dripper first(port, std::string("\x16\x03\x01\x02\x00", 5), std::string("\x01", 1));
  Dripper second(port, std::string("\x16\x03\x01\x02\x00", 5), std::string("\x01", 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto asked = Clock::now();
  httplib::SSLClient client("127.0.0.1", port);
  client.set_ca_cert_path(certs.caFile.c_str());
  client.enable_server_certificate_verification(true);
  client.set_read_timeout(10);
  const auto answer = client.Get("/small.txt");
  const double waited = SecondsSince(asked);
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->body, "small");
  EXPECT_LT(waited, 2.0 + 1.5) << "answered only after " << waited << " s";
  for (Dripper* dripper : {&first, &second}) {
    ASSERT_TRUE(dripper->Join()) << "a dripping client kept its connection";
    EXPECT_LT(dripper->closedAfter(), 2.0 + 1.5);
  }
  EXPECT_NE(server_->Output().find("TLS handshake not complete within 2 s"), std::string::npos) << server_->Output();
}

// The deadline is for receiving a request; answers and idle keep-alive time
// do not count against it.
TEST_F(ConnectionTest, DeadlineCoversOnlyTheRequest) {
  Start({"--request-timeout", "1", "--rate", "3000", "--fault-path", "/slow.bin"});
  httplib::Client client("127.0.0.1", server_->port());
  client.set_keep_alive(true);
  client.set_read_timeout(10);
  const auto start = Clock::now();
  const auto slow = client.Get("/slow.bin");  // about 2 s at the rate
  ASSERT_TRUE(slow);
  EXPECT_GT(SecondsSince(start), 1.5);
  EXPECT_TRUE(SameBytes(slow->body, slow_));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // idle past the deadline
  const auto again = client.Get("/small.txt");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "small");
  EXPECT_EQ(server_->RequestLines(2).size(), 2u);
  EXPECT_EQ(server_->Output().find("timeout:"), std::string::npos) << server_->Output();
}

TEST_F(ConnectionTest, PipelinedRequestsAreAnsweredInTurnAtOnce) {
  Start({});
  const int fd = RawHttp::Connect(server_->port());
  ASSERT_GE(fd, 0);
  const auto start = Clock::now();
  ASSERT_TRUE(RawHttp::SendAll(fd, "GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                       "GET /slow.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-3\r\n\r\n"
                       "GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
  bool closed = false;
  const std::string answers = ReadUntilClosed(fd, 10, closed);
  ::close(fd);
  EXPECT_TRUE(closed);
  EXPECT_LT(SecondsSince(start), 2.0);  // not the 5 s of an idle wait
  const size_t second = answers.find("HTTP/1.1 206 ");
  const size_t third = answers.find("HTTP/1.1 200 ", second);
  ASSERT_TRUE(answers.starts_with("HTTP/1.1 200 ")) << answers;
  ASSERT_NE(second, std::string::npos) << answers;
  ASSERT_NE(third, std::string::npos) << answers;
  EXPECT_NE(answers.find("\r\n\r\nsmall"), std::string::npos);
  EXPECT_NE(answers.find("\r\n\r\n" + slow_.substr(0, 4), second), std::string::npos);
  EXPECT_TRUE(answers.ends_with("\r\n\r\nsmall")) << answers;
}

}  // namespace
}  // namespace corvane::test
