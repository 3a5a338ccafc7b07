#pragma once

#include "tools/corvane-server/ConnectionStream.h"

#include <openssl/ssl.h>

namespace corvane::server {

// A connection stream that speaks TLS over the socket with the server's
// context. The handshake runs inside the first request's deadline, so a
// client dripping its handshake is dropped like one dripping its request.
class TlsConnectionStream : public ConnectionStream {
 public:
  TlsConnectionStream(socket_t sock, SSL_CTX* context, Timeouts timeouts);
  ~TlsConnectionStream() override;

  bool Open() override;

 protected:
  Io Receive(char* into, size_t size, size_t& received) override;
  Io Send(const char* from, size_t size, size_t& sent) override;
  bool HasPending() const override;

 private:
  Io Outcome(int result) const;

  SSL* ssl_ = nullptr;
  bool open_ = false;
  mutable bool failed_ = false;
};

}  // namespace corvane::server
