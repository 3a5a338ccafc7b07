#include "tools/corvane-server/TlsConnectionStream.h"

#include <openssl/err.h>

#include <algorithm>
#include <cstdint>

namespace corvane::server {

TlsConnectionStream::TlsConnectionStream(socket_t sock, SSL_CTX* context, Timeouts timeouts)
    : ConnectionStream(sock, timeouts), ssl_(context != nullptr ? SSL_new(context) : nullptr) {
  if (ssl_ != nullptr) SSL_set_fd(ssl_, static_cast<int>(sock));
}

TlsConnectionStream::~TlsConnectionStream() {
  if (ssl_ == nullptr) return;
  // One close notice, without waiting for the client's: the socket closes next.
  if (open_ && !failed_) SSL_shutdown(ssl_);
  SSL_free(ssl_);
}

TlsConnectionStream::Io TlsConnectionStream::Outcome(int result) const {
  switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ: return Io::WantRead;
    case SSL_ERROR_WANT_WRITE: return Io::WantWrite;
    case SSL_ERROR_ZERO_RETURN: return Io::Closed;
    default:
      failed_ = true;  // no close notice after a fatal error
      ERR_clear_error();  // the queue is per thread; the next connection of this worker starts clean
      return Io::Failed;
  }
}

bool TlsConnectionStream::Open() {
  if (ssl_ == nullptr) return false;
  while (true) {
    const int result = SSL_accept(ssl_);
    if (result == 1) {
      open_ = true;
      return true;
    }
    const Io io = Outcome(result);
    if (io != Io::WantRead && io != Io::WantWrite) return false;
    if (!WaitFor(io, deadline())) {
      MarkTimedOut();
      return false;
    }
  }
}

TlsConnectionStream::Io TlsConnectionStream::Receive(char* into, size_t size, size_t& received) {
  const int result = SSL_read(ssl_, into, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
  if (result > 0) {
    received = static_cast<size_t>(result);
    return Io::Done;
  }
  return Outcome(result);
}

TlsConnectionStream::Io TlsConnectionStream::Send(const char* from, size_t size, size_t& sent) {
  // After a want-read or want-write the library retries with the same bytes,
  // which is what a non-blocking SSL_write needs.
  const int result = SSL_write(ssl_, from, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
  if (result > 0) {
    sent = static_cast<size_t>(result);
    return Io::Done;
  }
  return Outcome(result);
}

bool TlsConnectionStream::HasPending() const { return SSL_pending(ssl_) > 0; }

}  // namespace corvane::server
