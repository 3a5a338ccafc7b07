#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "tools/corvane-server/BodySender.h"
#include "tools/corvane-server/RequestLog.h"
#include "tools/corvane-server/ServerSettings.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace corvane::server {

// The reference update server: the two update calls, static files of the
// content folder with validators and ranges, the fault switches, and the
// loopback control listener that changes them while running.
class UpdateServer {
 public:
  explicit UpdateServer(ServerSettings settings);
  ~UpdateServer();

  // Binds, writes the port file, serves until Stop(). Answers the exit code.
  int Run();
  // From any thread (the signal thread).
  void Stop();

 private:
  // What a handler decided to send.
  struct Reply {
    int status = 200;
    std::string contentType = "text/plain;charset=utf-8";
    BodySender::Source body;
    uint64_t length = 0;  // body bytes to send
    std::string note;     // for the request line
  };

  void AddRoutes();
  void AddControlRoutes();
  void Serve(const httplib::Request& request, httplib::Response& response);
  Reply Route(const httplib::Request& request, httplib::Response& response, const RuntimeSettings& settings);
  Reply ServeFile(const httplib::Request& request, httplib::Response& response, const RuntimeSettings& settings);
  // Bends a file answer's validator or range offset on purpose (--weak-etag, --range-shift).
  static void ApplyValidatorFaults(const FaultSettings& faults, httplib::Response& response, Reply& reply);
  std::string BaseOf(const httplib::Request& request) const;
  // Takes one request from the fault budget; false when it is used up.
  bool TakeFault(const FaultSettings& faults);
  std::shared_ptr<const RuntimeSettings> Current();
  bool WritePortFile(int port, int controlPort) const;

  void WaitAndStop(httplib::Server& server, const std::atomic<bool>& listenerDone);

  static Reply Text(int status, const std::string& text);
  static Reply InjectedError(int status);

  ServerSettings settings_;
  RequestLog log_;
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<httplib::Server> control_;
  std::shared_ptr<std::atomic<bool>> stopping_;

  std::mutex mutex_;  // guards runtime_, faultBudget_ and the stop signal
  std::condition_variable stopped_;
  std::shared_ptr<const RuntimeSettings> runtime_;
  int64_t faultBudget_ = 0;  // matching requests still to fault, when faultTimes > 0
};

}  // namespace corvane::server
