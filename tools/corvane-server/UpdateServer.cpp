#include "tools/corvane-server/UpdateServer.h"

#include "tools/corvane-server/ByteRange.h"
#include "tools/corvane-server/ConditionalRequest.h"
#include "tools/corvane-server/ConnectionServer.h"
#include "tools/corvane-server/ServerCommandLine.h"
#include "tools/corvane-server/StaticFile.h"
#include "tools/corvane-server/UpdateCall.h"
#include "tools/corvane-server/UpdateRecords.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unordered_map>

namespace corvane::server {
namespace {

// The lookup is case-sensitive, so "a.PNG" is sent as application/octet-stream, like a name with
// an unlisted extension or none.
std::string ContentTypeOf(const std::string& path) {
  static const std::unordered_map<std::string, std::string> kTypes = {
      {".json", "application/json"},
      {".hash", "text/plain"},
      {".txt", "text/plain;charset=utf-8"},
      {".html", "text/html;charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".apk", "application/vnd.android.package-archive"},
      {".zip", "application/zip"},
  };
  const auto found = kTypes.find(std::filesystem::path(path).extension().string());
  return found != kTypes.end() ? found->second : "application/octet-stream";
}

// The library's default also sets SO_REUSEPORT, which lets a second server
// share a taken port unnoticed; quick restarts only need SO_REUSEADDR.
void ReuseAddressOnly(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Statuses outside the list still need a phrase for the error page: 201 gives "Status", 418
// "Client Error" and 507 "Server Error".
const char* ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 400 ? "Status" : status < 500 ? "Client Error" : "Server Error";
  }
}

// Form fields arrive url-encoded or as multipart parts, depending on the client.
std::string FormField(const httplib::Request& request, const std::string& name) {
  // A parameter wins over a multipart part of the same name. A field found in neither gives an
  // empty string, which picks the general record when used as a channel.
  if (request.has_param(name)) return request.get_param_value(name);
  if (request.has_file(name)) return request.get_file_value(name).content;
  return {};
}

// Keeps an absent header apart from one sent empty, a difference a plain string would lose.
std::optional<std::string> Header(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  return request.get_header_value(name);
}

}  // namespace

UpdateServer::UpdateServer(ServerSettings settings)
    : settings_(std::move(settings)),
      log_(settings_.logFile),
      stopping_(std::make_shared<std::atomic<bool>>(false)),
      runtime_(std::make_shared<const RuntimeSettings>(settings_.runtime)),
      faultBudget_(settings_.runtime.faults.faultTimes) {
  ConnectionLoop::Limits limits;
  limits.request = std::chrono::seconds(settings_.requestSeconds);
  ConnectionLoop loop(limits, [stopping = stopping_] { return stopping->load(); }, &log_);
  if (settings_.UsesTls()) {
    server_ = std::make_unique<ConnectionServer<httplib::SSLServer>>(std::move(loop), settings_.certFile.c_str(),
                                                                     settings_.keyFile.c_str());
  } else {
    server_ = std::make_unique<ConnectionServer<httplib::Server>>(std::move(loop));
  }
  server_->set_socket_options(ReuseAddressOnly);
  // Headers and body go out in separate writes; without this a small answer
  // can wait for the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  const int threads = settings_.threads;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
}

UpdateServer::~UpdateServer() = default;

// The lock covers just the pointer copy. Since a published set is const and replaced rather than
// edited, a request keeps the settings it began with even if /configure swaps the pointer
// meanwhile.
std::shared_ptr<const RuntimeSettings> UpdateServer::Current() {
  std::lock_guard<std::mutex> lock(mutex_);
  return runtime_;
}

// Answers whether this request gets the fault, and spends one from the budget when it does. With
// faultTimes 3 the first three calls answer true and the fourth false, until /configure sets the
// budget anew. Test and decrement share one lock, so two threads cannot both take the last one. A
// faultTimes of 0 leaves the count untouched.
bool UpdateServer::TakeFault(const FaultSettings& faults) {
  if (faults.faultTimes <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (faultBudget_ <= 0) return false;
  --faultBudget_;
  return true;
}

std::string UpdateServer::BaseOf(const httplib::Request& request) const {
  return UpdateCall::Base(settings_.UsesTls(), request.get_header_value("Host"), request.local_addr,
                          request.local_port);
}

// length must match the body, because Serve logs it, announces it to the library and takes 0 to
// mean there is no body.
UpdateServer::Reply UpdateServer::Text(int status, const std::string& text) {
  Reply reply;
  reply.status = status;
  reply.body.memory = text;
  reply.length = text.size();
  return reply;
}

UpdateServer::Reply UpdateServer::InjectedError(int status) {
  // Looks like the error page of an ordinary web server: clients must not
  // mistake it for content.
  const std::string title = std::to_string(status) + " " + ReasonOf(status);
  Reply reply = Text(status, "<html><head><title>" + title + "</title></head><body><h1>" + title +
                                 "</h1><p>corvane-server: injected fault</p></body></html>\n");
  reply.contentType = "text/html;charset=utf-8";
  reply.note = "injected";
  return reply;
}

void UpdateServer::AddRoutes() {
  // Serve() logs and signs every answer it makes; what is left unsigned the
  // library answered by itself (a malformed Range header, a request too large).
  server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    if (response.has_header("Server")) return;
    log_.Write(request.method + " " + (request.target.empty() ? request.path : request.target) + " " +
               std::to_string(response.status) + " " + std::to_string(response.body.size()) + " " +
               request.remote_addr + " answered by the HTTP library");
  });
  auto serve = [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); };
  // The library passes HEAD requests to the Get handlers, so HEAD needs no route of its own. The
  // other methods are routed too, so that Route can answer 405 and Serve can log them and apply
  // faults.
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  server_->Put(".*", serve);
  server_->Delete(".*", serve);
  server_->Patch(".*", serve);
  server_->Options(".*", serve);
  // 1 << 20 is 1048576 bytes. The limit is on request bodies, not on the files sent.
  server_->set_payload_max_length(1 << 20);
}

void UpdateServer::Serve(const httplib::Request& request, httplib::Response& response) {
  // Ranges are answered here (If-Range, faults that count body bytes); the
  // library must not slice the body a second time.
  const_cast<httplib::Request&>(request).ranges.clear();
  const auto settings = Current();
  const FaultSettings& faults = settings->faults;
  const bool faulted = faults.Any() && faults.MatchesPath(request.path) && TakeFault(faults);
  const FaultSettings applied = faulted ? faults : FaultSettings{};

  if (applied.delayMs > 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(applied.delayMs);
    while (std::chrono::steady_clock::now() < until && !stopping_->load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  Reply reply = applied.errorStatus != 0 ? InjectedError(applied.errorStatus) : Route(request, response, *settings);
  if (applied.AnyValidatorFault()) ApplyValidatorFaults(applied, response, reply);

  std::string line = request.method + " " + (request.target.empty() ? request.path : request.target) + " " +
                     std::to_string(reply.status) + " " + std::to_string(reply.length) + " " + request.remote_addr;
  if (!reply.note.empty()) line += " " + reply.note;
  // Clients can switch "Expect: 100-continue" off; the log shows which they sent.
  if (request.has_header("Expect")) line += " expect=" + request.get_header_value("Expect");
  if (faulted) line += " fault[" + applied.Describe() + "]";
  log_.Write(line);

  response.set_header("Server", "corvane-server");
  response.status = reply.status;
  if (reply.length == 0) {
    if (reply.status != 304) response.set_content("", reply.contentType);
    return;
  }
  const std::string label = request.method + " " + request.path;
  response.set_content_provider(static_cast<size_t>(reply.length), reply.contentType,
                                BodySender(std::move(reply.body), reply.length, applied, stopping_, &log_, label));
}

UpdateServer::Reply UpdateServer::Route(const httplib::Request& request, httplib::Response& response,
                                        const RuntimeSettings& settings) {
  const UpdateCall::Kind call = UpdateCall::Of(request.method, request.path);
  auto fromRecords = [&response](UpdateRecords::Answer answer) {
    Reply reply = Text(answer.status, answer.body);
    reply.contentType = answer.contentType;
    reply.note = answer.note;
    response.set_header("Cache-Control", "no-store");
    return reply;
  };
  if (call == UpdateCall::Kind::NewVersion) {
    Reply reply = fromRecords(
        UpdateRecords::NewVersion(settings.contentDir, request.get_param_value("platform"), BaseOf(request)));
    reply.note = "version=" + request.get_param_value("version") + " channel=" + request.get_param_value("channel") +
                 " platform=" + request.get_param_value("platform") + " " + reply.note;
    return reply;
  }
  if (call == UpdateCall::Kind::CheckVersionForm || call == UpdateCall::Kind::CheckVersionRecord) {
    const bool form = call == UpdateCall::Kind::CheckVersionForm;
    const std::string channel = form ? FormField(request, "channel") : request.get_param_value("channel");
    const std::string version = form ? FormField(request, "version") : request.get_param_value("version");
    Reply reply = fromRecords(form ? UpdateRecords::CheckVersion(settings.contentDir, channel, BaseOf(request))
                                   : UpdateRecords::VersionRecord(settings.contentDir, channel, BaseOf(request)));
    reply.note = "version=" + version + " channel=" + channel + " " + reply.note;
    return reply;
  }
  if (request.method != "GET" && request.method != "HEAD") {
    response.set_header("Allow", "GET, HEAD");
    return Text(405, "405 Method Not Allowed\n");
  }
  return ServeFile(request, response, settings);
}

// Works in a fixed order: open the file, set its headers, judge the conditions, and only then look
// at the range. A 304 or 412 therefore wins over any Range header.
UpdateServer::Reply UpdateServer::ServeFile(const httplib::Request& request, httplib::Response& response,
                                            const RuntimeSettings& settings) {
  StaticFile file;
  switch (StaticFile::Open(settings.contentDir, request.path, file)) {
    case StaticFile::Lookup::Refused: {
      Reply reply = Text(403, "403 Forbidden\n");
      reply.note = "refused: outside the content folder";
      return reply;
    }
    case StaticFile::Lookup::NotFound:
      return Text(404, "404 Not Found\n");
    case StaticFile::Lookup::Found:
      break;
  }
  // Set before the conditions are judged, so the 304, 412 and 416 answers carry these headers too.
  response.set_header("ETag", file.etag());
  response.set_header("Last-Modified", file.lastModified());
  response.set_header("Accept-Ranges", "bytes");

  ConditionalRequest conditions;
  conditions.ifMatch = Header(request, "If-Match");
  conditions.ifNoneMatch = Header(request, "If-None-Match");
  conditions.ifModifiedSince = Header(request, "If-Modified-Since");
  conditions.ifUnmodifiedSince = Header(request, "If-Unmodified-Since");
  conditions.ifRange = Header(request, "If-Range");
  // Range counts for GET alone; a HEAD request that sends one is described with the full length.
  conditions.hasRange = request.method == "GET" && request.has_header("Range");

  Reply reply;
  reply.contentType = ContentTypeOf(file.path());
  // fd is a bare number, and keepAlive shares the handle that closes it, so the two must travel
  // together. Without keepAlive the descriptor would be closed when `file` goes out of scope,
  // before the body is sent.
  reply.body.fd = file.fd();
  reply.body.keepAlive = file.keepAlive();
  reply.length = file.size();
  switch (conditions.Evaluate(file.etag(), file.modified(), std::time(nullptr))) {
    case ConditionalRequest::Outcome::NotModified:
      reply.status = 304;
      // Zero length sends Serve down its no-body branch, so the open file is never read.
      reply.length = 0;
      return reply;
    case ConditionalRequest::Outcome::PreconditionFailed:
      return Text(412, "412 Precondition Failed\n");
    case ConditionalRequest::Outcome::Full:
      if (conditions.hasRange) reply.note = "range ignored: validator changed";
      return reply;
    case ConditionalRequest::Outcome::Range:
      break;
  }
  const ByteRange range = ByteRange::Parse(request.get_header_value("Range"), file.size());
  const std::string total = std::to_string(file.size());
  switch (range.kind) {
    case ByteRange::Kind::Whole:
      reply.note = "range ignored: " + request.get_header_value("Range");
      return reply;
    case ByteRange::Kind::Unsatisfiable: {
      response.set_header("Content-Range", "bytes */" + total);
      Reply refused = Text(416, "416 Range Not Satisfiable\n");
      refused.note = "range " + request.get_header_value("Range") + " of " + total;
      return refused;
    }
    case ByteRange::Kind::Part:
      break;
  }
  // Both ends are inclusive, as HTTP counts them: bytes 100 to 199 of a 1000-byte file give "bytes
  // 100-199/1000", offset 100 and length 100.
  const std::string span = std::to_string(range.first) + "-" + std::to_string(range.last);
  response.set_header("Content-Range", "bytes " + span + "/" + total);
  reply.status = 206;
  reply.body.offset = range.first;
  reply.length = range.Length();
  reply.note = "range " + span + "/" + total;
  return reply;
}

void UpdateServer::ApplyValidatorFaults(const FaultSettings& faults, httplib::Response& response, Reply& reply) {
  if (faults.weakEtag && response.has_header("ETag")) {
    const std::string tag = response.get_header_value("ETag");
    response.headers.erase("ETag");
    response.set_header("ETag", "W/" + tag);
  }
  if (faults.rangeShift == 0 || reply.status != 206) return;
  // "bytes a-b/size": keep the end, move the start, and say so truthfully.
  const std::string range = response.get_header_value("Content-Range");
  const auto dash = range.find('-');
  const auto slash = range.find('/');
  if (!range.starts_with("bytes ") || dash == std::string::npos || slash == std::string::npos) return;
  const int64_t first = std::stoll(range.substr(6, dash - 6));
  const int64_t last = std::stoll(range.substr(dash + 1, slash - dash - 1));
  const int64_t shifted = std::clamp<int64_t>(first + faults.rangeShift, 0, last);
  response.headers.erase("Content-Range");
  response.set_header("Content-Range", "bytes " + std::to_string(shifted) + "-" + range.substr(dash + 1));
  reply.body.offset = static_cast<uint64_t>(shifted);
  reply.length = static_cast<uint64_t>(last - shifted + 1);
  reply.note += " shifted to " + std::to_string(shifted);
}

void UpdateServer::AddControlRoutes() {
  control_->Post("/configure", [this](const httplib::Request& request, httplib::Response& response) {
    const auto parsed = nlohmann::json::parse(request.body, nullptr, false);
    std::vector<std::string> args;
    if (parsed.is_array()) {
      for (const auto& item : parsed) {
        if (item.is_string()) args.push_back(item.get<std::string>());
      }
    }
    // A malformed body parses to a discarded value, which is no array. A mixed array is caught by
    // the count: ["--rate", 5] has two items but yields one string, so numbers must be sent as
    // "5".
    if (!parsed.is_array() || args.size() != parsed.size()) {
      response.status = 400;
      response.set_content("the body must be a JSON array of command-line words\n", "text/plain");
      return;
    }
    std::string error;
    std::string summary;
    {
      // Held across reading, changing and publishing. Otherwise two calls at once could start from
      // the same set and one change would be lost. The mutex is not recursive, so Current() must
      // not be called in this block.
      std::lock_guard<std::mutex> lock(mutex_);
      RuntimeSettings next = *runtime_;
      if (ServerCommandLine::ApplyRuntimeArgs(args, next, error)) {
        runtime_ = std::make_shared<const RuntimeSettings>(next);
        // Every accepted call refills the budget, even one that changed nothing but --content.
        faultBudget_ = next.faults.faultTimes;
        summary = "content=" + next.contentDir + " faults=" + next.faults.Describe();
      }
    }
    // The summary is filled on success alone and then begins with "content=", so an empty one
    // means the words were refused.
    if (summary.empty()) {
      log_.Write("control: refused: " + error);
      response.status = 400;
      response.set_content(error + "\n", "text/plain");
      return;
    }
    log_.Write("control: " + summary);
    response.set_content(summary + "\n", "text/plain");
  });
  control_->Get("/settings", [this](const httplib::Request&, httplib::Response& response) {
    const auto settings = Current();
    response.set_content("content=" + settings->contentDir + " faults=" + settings->faults.Describe() + "\n",
                         "text/plain");
  });
}

// Succeeds without doing anything when no port file was asked for. control_port is left out when
// there is no control listener.
bool UpdateServer::WritePortFile(int port, int controlPort) const {
  if (settings_.portFile.empty()) return true;
  nlohmann::json ports = {{"port", port}, {"scheme", settings_.UsesTls() ? "https" : "http"}};
  if (controlPort > 0) ports["control_port"] = controlPort;
  // Written aside and renamed so a reader never sees half of it.
  const std::string temporary = settings_.portFile + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename; otherwise the file
    // could appear under its final name while still incomplete.
    std::ofstream out(temporary, std::ios::trunc);
    out << ports.dump() << "\n";
    if (!out) return false;
  }
  std::error_code failure;
  std::filesystem::rename(temporary, settings_.portFile, failure);
  return !failure;
}

// The flag is atomic, yet it is set under the mutex: otherwise it could change between Run's test
// and its sleep, and the wake-up would be lost. Calling this again does no harm, which matters
// because the listener thread calls it on its way out as well.
void UpdateServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_->store(true);
  }
  stopped_.notify_all();
}

void UpdateServer::WaitAndStop(httplib::Server& server, const std::atomic<bool>& listenerDone) {
  // stop() only reaches a server that is already listening.
  while (!server.is_running() && !listenerDone.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server.stop();
}

// Blocks until Stop() is called or the listener ends. Answers 2 when something fails before
// serving starts; after that, 0 or 1 according to what the main listener reported.
int UpdateServer::Run() {
  std::string error;
  if (!ServerCommandLine::Validate(settings_.runtime, error)) {
    std::fprintf(stderr, "corvane-server: %s\n", error.c_str());
    return 2;
  }
  if (!server_->is_valid()) {
    std::fprintf(stderr, "corvane-server: cannot use certificate \"%s\" with key \"%s\"\n", settings_.certFile.c_str(),
                 settings_.keyFile.c_str());
    return 2;
  }
  if (!log_.ok()) {
    std::fprintf(stderr, "corvane-server: cannot open log file \"%s\"\n", settings_.logFile.c_str());
    return 2;
  }
  AddRoutes();
  // Binding is separate from listening, so a taken port is reported before any thread starts, and
  // the number the system picked for port 0 is known in time for the port file.
  int port = settings_.port;
  if (port == 0) {
    port = server_->bind_to_any_port(settings_.host);
  } else if (!server_->bind_to_port(settings_.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "corvane-server: cannot listen on %s:%d\n", settings_.host.c_str(), settings_.port);
    return 2;
  }
  int controlPort = 0;
  if (settings_.control || settings_.controlPort > 0) {
    control_ = std::make_unique<httplib::Server>();
    control_->set_socket_options(ReuseAddressOnly);
    AddControlRoutes();
    controlPort = settings_.controlPort;
    if (controlPort == 0) {
      controlPort = control_->bind_to_any_port("127.0.0.1");
    } else if (!control_->bind_to_port("127.0.0.1", controlPort)) {
      controlPort = -1;
    }
    if (controlPort <= 0) {
      std::fprintf(stderr, "corvane-server: cannot open the control listener\n");
      return 2;
    }
  }
  // Comes after both binds because it reports both port numbers, so a program waiting for the file
  // finds ports that are already taken by this server.
  if (!WritePortFile(port, controlPort)) {
    std::fprintf(stderr, "corvane-server: cannot write port file \"%s\"\n", settings_.portFile.c_str());
    return 2;
  }
  const std::string scheme = settings_.UsesTls() ? "https" : "http";
  std::string start = "corvane-server: serving " + settings_.runtime.contentDir + " at " + scheme + "://" +
                      settings_.host + ":" + std::to_string(port) + "/";
  if (controlPort > 0) start += ", control at http://127.0.0.1:" + std::to_string(controlPort) + "/";
  log_.Write(start);

  // The listener threads use these locals by reference, so Run must not return while either thread
  // is running; it joins both or ends the process.
  std::atomic<bool> serverDone{false};
  std::atomic<bool> controlDone{false};
  bool served = true;
  std::thread listener([&] {
    served = server_->listen_after_bind();
    serverDone = true;
    Stop();  // a listener that fails on its own ends the run too
  });
  std::thread controlListener;
  if (control_) {
    controlListener = std::thread([&] {
      control_->listen_after_bind();
      controlDone = true;
    });
  }
  {
    // The condition is tested before sleeping, so a Stop() that came earlier is not missed, and a
    // spurious wake-up just goes back to waiting.
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_->load(); });
  }
  WaitAndStop(*server_, serverDone);
  if (control_) WaitAndStop(*control_, controlDone);
  // The library lets idle keep-alive connections run out their timeout
  // before its workers end; there is nothing to save, so do not wait long.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while ((!serverDone || (control_ && !controlDone)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  log_.Write("corvane-server: stopped");
  // Joining would wait for the idle connections, and destroying an unjoined std::thread terminates
  // the program, so the process ends here. _Exit runs no destructors, which is why the closing log
  // line is written first.
  if (!serverDone || (control_ && !controlDone)) std::_Exit(served ? 0 : 1);
  listener.join();
  if (control_) controlListener.join();
  return served ? 0 : 1;
}

}  // namespace corvane::server
