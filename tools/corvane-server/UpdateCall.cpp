#include "tools/corvane-server/UpdateCall.h"

namespace corvane::server {

UpdateCall::Kind UpdateCall::Of(const std::string& method, const std::string& path) {
  const bool read = method == "GET" || method == "HEAD";
  if (path == "/update/getNewVersion" && read) return Kind::NewVersion;
  if (path == "/update/checkVersion" && read) return Kind::CheckVersionRecord;
  if (path == "/update/checkVersion" && method == "POST") return Kind::CheckVersionForm;
  return Kind::None;
}

std::string UpdateCall::Base(bool tls, const std::string& host, const std::string& localAddress, int localPort) {
  const std::string authority = host.empty() ? localAddress + ":" + std::to_string(localPort) : host;
  return std::string(tls ? "https" : "http") + "://" + authority + "/";
}

}  // namespace corvane::server
