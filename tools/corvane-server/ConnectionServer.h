#pragma once

#include <httplib.h>

#include <type_traits>
#include <utility>

#include "tools/corvane-server/ConnectionLoop.h"
#include "tools/corvane-server/RequestHead.h"
#include "tools/corvane-server/TlsConnectionStream.h"

namespace corvane::server {

// The HTTP library's server (Base: httplib::Server or httplib::SSLServer)
// with its connections served by a ConnectionLoop: request deadlines and
// pipelined requests answered in turn. Routing, parsing and answers stay
// the library's.
template <class Base>
class ConnectionServer final : public Base {
 public:
  template <class... BaseArgs>
  explicit ConnectionServer(ConnectionLoop loop, BaseArgs&&... baseArgs)
      : Base(std::forward<BaseArgs>(baseArgs)...), loop_(std::move(loop)) {}

 private:
  bool process_and_close_socket(socket_t sock) override {
    const auto process = [this](ConnectionStream& stream, bool closeConnection, bool& connectionClosed) {
      return this->process_request(stream, closeConnection, connectionClosed,
                                   [&stream](httplib::Request& request) { KeepEmptyIfRange(stream, request); });
    };
    if constexpr (std::is_base_of_v<httplib::SSLServer, Base>) {
      TlsConnectionStream stream(sock, this->ssl_context(), loop_.limits().io);
      return loop_.Run(stream, process);
    } else {
      ConnectionStream stream(sock, loop_.limits().io);
      return loop_.Run(stream, process);
    }
  }

  // The library drops fields with empty values; an empty If-Range names no
  // validator, so the range must not be honoured.
  static void KeepEmptyIfRange(const ConnectionStream& stream, httplib::Request& request) {
    if (!request.has_header("If-Range") && RequestHead::HasEmptyField(stream.head(), "If-Range")) {
      request.headers.emplace("If-Range", "");
    }
  }

  ConnectionLoop loop_;
};

}  // namespace corvane::server
