#pragma once

#include <string>

namespace corvane::server {

// Which of the two update calls a request is, from its method and decoded
// path; everything else is a static file (or a method not allowed).
class UpdateCall {
 public:
  enum class Kind {
    None,
    NewVersion,          // GET/HEAD update/getNewVersion
    CheckVersionForm,    // POST update/checkVersion
    CheckVersionRecord,  // GET/HEAD update/checkVersion, the development form
  };
  UpdateCall() = delete;
  static Kind Of(const std::string& method, const std::string& path);
  // The address the client reached this server at ("http://host:port/"),
  // for "${base}" in records: the Host field, else the local address.
  static std::string Base(bool tls, const std::string& host, const std::string& localAddress, int localPort);
};

}  // namespace corvane::server
