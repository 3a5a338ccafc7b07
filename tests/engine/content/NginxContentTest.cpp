// Content is plain static files: Debian's nginx serves the built output and
// a fresh install goes from initialisation to assets and a scene loaded by
// address, with no server of ours involved.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/content/RuntimeSettings.h"
#include "engine/render/Sprite.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSystem;

// An absolute path is needed because execl does not search PATH. The test checks that the file
// exists before it starts anything, so an absent nginx is reported as such and not as a child that
// quit.
constexpr const char* kNginx = "/usr/sbin/nginx";

// A loopback port nobody listens on right now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 from the braces, which makes bind pick an unused one; getsockname then reads
  // back which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  // The socket API keeps ports in network byte order, while the config text and the URL need the
  // plain number.
  return ntohs(address.sin_port);
}

// Makes one TCP connection and drops it without sending a request, so true means that something
// accepts connections on the port, not that a file can be served.
bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// nginx in the foreground as one process, everything it writes under `prefix`.
class Nginx {
 public:
  // Picks the port, writes a config that names it, starts the child and waits until it accepts
  // connections. A failed start is not reported here; callers must ask running().
  Nginx(const fs::path& prefix, const fs::path& root) : prefix_(prefix), port_(FreePort()) {
    // nginx does not create the folder of its log files, so it has to exist before the start.
    fs::create_directories(prefix / "logs");
    // With daemon and master process off, the forked child is itself the server, so pid_ is the
    // one process to stop. The temp paths are all set because Debian's defaults lie in system
    // folders an ordinary user cannot write.
    WriteText(prefix / "nginx.conf", "worker_processes 1;\nmaster_process off;\ndaemon off;\npid " +
                                         (prefix / "nginx.pid").string() + ";\nerror_log " +
                                         (prefix / "logs/error.log").string() +
                                         ";\nevents { worker_connections 64; }\nhttp {\n  access_log " +
                                         (prefix / "logs/access.log").string() + ";\n  client_body_temp_path " +
                                         (prefix / "body").string() + ";\n  proxy_temp_path " +
                                         (prefix / "proxy").string() + ";\n  fastcgi_temp_path " +
                                         (prefix / "fastcgi").string() + ";\n  uwsgi_temp_path " +
                                         (prefix / "uwsgi").string() + ";\n  scgi_temp_path " +
                                         (prefix / "scgi").string() + ";\n  server {\n    listen 127.0.0.1:" +
                                         std::to_string(port_) + ";\n    root " + root.string() +
                                         ";\n  }\n}\n");
    pid_ = ::fork();
    if (pid_ == 0) {
      // Both strings are named locals so that the pointers handed to execl stay valid. If execl
      // fails, _exit ends the child without running the exit handlers it inherited from the test
      // program.
      const std::string conf = (prefix / "nginx.conf").string();
      const std::string errors = (prefix / "logs/error.log").string();
      ::execl(kNginx, kNginx, "-p", prefix.c_str(), "-e", errors.c_str(), "-c", conf.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up to 500 tries 10 ms apart give the 5 s named in the test's message; the first accepted
    // connection ends the wait early.
    for (int i = 0; i < 500 && !Answers(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Nginx() {
    // A failed fork leaves -1 here, and kill with -1 would signal every process this user may
    // signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // Connects again on each call instead of remembering how the wait in the constructor ended.
  bool running() const { return pid_ > 0 && Answers(port_); }
  int port() const { return port_; }
  // What nginx said, for a start that failed.
  std::string Output() const {
    // If nginx never created the log, the stream does not open and the result is an empty string.
    std::ifstream in(prefix_ / "logs/error.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  fs::path prefix_;
  int port_;
  pid_t pid_ = -1;
};

class NginxContentTest : public ContentFixture {};

TEST_F(NginxContentTest, AFreshInstallLoadsContentServedByNginx) {
  ASSERT_TRUE(fs::exists(kNginx)) << "nginx is installed by scripts/install-deps.sh";
  Build(true);
  // The build output is the server's root, so the URL path of a top-level bundle is just its file
  // name, which the log check below relies on.
  Nginx nginx(root_ / "nginx", out_);
  ASSERT_TRUE(nginx.running()) << "nginx did not answer within 5 s:\n" << nginx.Output();
  ContentSystem::instance().SetVariable("RemoteLoadPath", "http://127.0.0.1:" + std::to_string(nginx.port()));

  ASSERT_TRUE(Initialise());
  AsyncOperationHandle check = ContentSystem::instance().CheckForCatalogUpdates();
  check.WaitForCompletion();
  EXPECT_EQ(check.Status(), AsyncOperationStatus::Succeeded);
  check.Release();

  AsyncOperationHandle size = ContentSystem::instance().GetDownloadSizeAsync("art");
  size.WaitForCompletion();
  ASSERT_EQ(size.Status(), AsyncOperationStatus::Succeeded);
  // Nothing has been downloaded yet, so the whole bundle counts.
  EXPECT_EQ(size.Size(), static_cast<std::int64_t>(fs::file_size(ArtBundle())));
  size.Release();

  AsyncOperationHandle download =
      ContentSystem::instance().DownloadDependenciesAsync({"art"}, engine::MergeMode::Union);
  download.WaitForCompletion();
  EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded) << download.OperationException();
  download.Release();
  // The bundle came from nginx, not from a file path.
  std::ifstream log(root_ / "nginx/logs/access.log");
  const std::string requests((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // The config sets no log format, so nginx writes the request line in quotes followed by the
  // status. Matching the closing quote together with 200 rules out an error answer for the same
  // path.
  EXPECT_NE(requests.find("GET /" + ArtBundle().filename().string() + " HTTP/1.1\" 200"), std::string::npos)
      << requests;

  AsyncOperationHandle hero = ContentSystem::instance().LoadAssetAsync<engine::Sprite>("hero");
  ASSERT_TRUE(hero.WaitForCompletion());
  ASSERT_EQ(hero.Status(), AsyncOperationStatus::Succeeded) << hero.OperationException();
  EXPECT_EQ(hero.ResultAs<engine::Sprite>()->rect().width, 4.0f);
  hero.Release();
}

}  // namespace
}  // namespace contenttest
