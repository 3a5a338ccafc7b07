/*
 * Exercises WebRequest end to end against a loopback server whose routes fail, stall, break off,
 * trickle or redirect. Requests move forward either by running frames or by a blocking wait, and
 * both ways must deliver exactly one completion. The results fall into success, protocol errors,
 * where the server answered with an error status, and connection errors, where no complete answer
 * was obtained. Several tests depend on outcomes being reported after the send call returns, which
 * lets a handler be added late and still be called.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/web/DownloadHandlerBuffer.h"
#include "engine/web/WebRequestAsyncOperation.h"
#include "engine/web/WebSystem.h"
#include "tests/engine/web/WebTest.h"

namespace engine::webtest {
namespace {

class WebRequestTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    AddGreetingRoutes(server_);
    auto& s = server_.server();
    s.Get("/fails", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    });
    // Sleeps longer than the one-second timeout used below, and long enough for an abort to find
    // the request still waiting.
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    // Offers 100000 bytes but breaks off after 30000, so the client sees a connection lost in
    // mid-body.
    s.Get("/cut", [](const httplib::Request& req, httplib::Response& res) {
      ServeBlob(req, res, Blob{std::string(100000, 'x'), "", 30000});
    });
    // Sends 640 KiB slowly enough for frames to observe partial progress.
    s.Get("/trickle", [](const httplib::Request& req, httplib::Response& res) {
      ServeBlob(req, res, Blob{std::string(640 * 1024, 't'), "", -1, 10});
    });
    // The number in the path is how many redirects remain: /hop/3 leads through 2 and 1 to 0,
    // three redirects in all, before the final page answers.
    s.Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("arrived", "text/plain");
      } else {
        res.set_redirect(server_.Url("/hop/" + std::to_string(left - 1)));
      }
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    ASSERT_TRUE(server_.Start());
  }

  LoopbackServer server_;
};

TEST_F(WebRequestTest, GetDeliversBodyHeadersAndStatusOnce) {
  Ref<WebRequest> request = WebRequest::Get(server_.Url("/hello"));
  request->SetRequestHeader("X-Token", "abc");
  int completions = 0;
  CountCompletions(*request, completions);
  // The request was never sent explicitly, so the wait has to send it as well.
  EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->downloadHandler()->text(), "hello world");
  // The route sets X-Echo; asking in lower case shows that header lookup ignores case.
  EXPECT_EQ(request->GetResponseHeader("x-echo"), "abc");
  EXPECT_EQ(request->error(), "");
  EXPECT_FALSE(request->isNetworkError());
  EXPECT_FALSE(request->isHttpError());
  EXPECT_EQ(request->downloadedBytes(), 11u);
  EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f);
  // Later frames and waits deliver nothing more.
  Runtime::RunFrames(3);
  EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::Success);
  EXPECT_EQ(completions, 1);
}

TEST_F(WebRequestTest, FrameTicksAdvanceRequestsWithoutBlocking) {
  std::vector<Ref<WebRequest>> requests;
  // Sized up front because each completion handler keeps a reference to its element, and growing
  // the vector later would leave those references dangling.
  std::vector<int> completions(6, 0);
  for (int i = 0; i < 6; ++i) {
    // Odd indexes succeed and even ones get a 404, so requests with different outcomes run side by
    // side.
    requests.push_back(WebRequest::Get(server_.Url(i % 2 ? "/hello" : "/missing")));
    CountCompletions(*requests.back(), completions[i]);
    requests.back()->SendWebRequest();
  }
  EXPECT_TRUE(RunFramesUntil(
      [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->isDone(); }); }));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(requests[i]->result(), i % 2 ? WebRequestResult::Success : WebRequestResult::ProtocolError);
    EXPECT_EQ(completions[i], 1);
  }
  // Finished requests must also leave the system's active list, not just report that they are
  // done.
  EXPECT_EQ(WebSystem::instance().activeCount(), 0);
}

TEST_F(WebRequestTest, OperationCompletesWithTheRequest) {
  Ref<WebRequest> request = WebRequest::Get(server_.Url("/hello"));
  WebRequestAsyncOperation* operation = request->SendWebRequest();
  // Sending twice does not start a second transfer; it hands back the operation of the first.
  EXPECT_EQ(request->SendWebRequest(), operation);
  int raised = 0;
  operation->completed().Add([&](AsyncOperation*) { ++raised; });
  EXPECT_FALSE(operation->isDone());
  ASSERT_TRUE(RunFramesUntil([&] { return operation->isDone(); }));
  // The operation and its request finish together, so neither can be seen done while the other is
  // still running.
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(operation->webRequest(), request.get());
  EXPECT_EQ(raised, 1);
}

TEST_F(WebRequestTest, ProgressRisesWhileTheBodyArrives) {
  Ref<WebRequest> request = WebRequest::Get(server_.Url("/trickle"));
  WebRequestAsyncOperation* operation = request->SendWebRequest();
  std::vector<float> samples;
  ASSERT_TRUE(RunFramesUntil([&] {
    // The predicate runs before each frame and once more when the request is done, so the samples
    // cover the whole transfer in order.
    samples.push_back(request->downloadProgress());
    return request->isDone();
  }));
  EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
  // Rising order alone would also hold for a jump from 0 to 1, so at least one sample has to lie
  // strictly between.
  EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](float p) { return p > 0.0f && p < 1.0f; }));
  EXPECT_EQ(request->contentLength(), 640 * 1024);
  EXPECT_FLOAT_EQ(operation->progress(), 1.0f);
}

TEST_F(WebRequestTest, FormPostSendsEncodedFieldsAndContinueSwitch) {
  for (const bool useContinue : {true, false}) {
    WebForm form;
    form.AddField("version", 42);
    // Space, ampersand and equals sign all have a meaning in form encoding. Left unescaped, the
    // value would be split, and the server would not read it back whole.
    form.AddField("channel", "a b&c=d");
    Ref<WebRequest> request = WebRequest::Post(server_.Url("/form"), form);
    request->setUseHttpContinue(useContinue);
    EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::Success);
    EXPECT_EQ(request->downloadHandler()->text(), "42|a b&c=d");
    const auto seen = server_.seen().back();
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
    // The switch changes only the Expect header; the body that arrives is the same either way.
    EXPECT_EQ(seen.expect, useContinue ? "100-continue" : "") << useContinue;
  }
}

TEST_F(WebRequestTest, ProtocolErrorsKeepTheBodyButFlagTheStatus) {
  struct Case {
    const char* path;
    long code;
    const char* error;
    const char* body;
  };
  // The error text is the status line, while the server's own message stays readable through the
  // download handler.
  for (const Case& c : {Case{"/missing", 404, "HTTP/1.1 404 Not Found", "no such page"},
                        Case{"/fails", 500, "HTTP/1.1 500 Internal Server Error", "boom"}}) {
    Ref<WebRequest> request = WebRequest::Get(server_.Url(c.path));
    EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::ProtocolError) << c.path;
    EXPECT_TRUE(request->isHttpError());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_EQ(request->error(), c.error);
    EXPECT_EQ(request->downloadHandler()->text(), c.body);
  }
}

TEST_F(WebRequestTest, NetworkFailuresAreConnectionErrors) {
  // A port nobody listens on: bind one, note it, close it.
  int freePort = 0;
  {
    // The zeroed address leaves the port at 0, so bind lets the system pick a free one and
    // getsockname reports which.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    freePort = ntohs(address.sin_port);
    ::close(probe);
  }
  struct Case {
    std::string url;
    int timeout;
    const char* errorStart;
  };
  // The slow route answers after 1.5 seconds, so a timeout of 1 expires first. The cut route does
  // deliver some data, yet an incomplete body still counts as a connection error. The last case
  // fails on its scheme.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:" + std::to_string(freePort) + "/", 0, "Cannot connect to destination host"},
      {server_.Url("/slow"), 1, "Request timeout"},
      {server_.Url("/cut"), 0, "Connection lost"},
      {"gopher://127.0.0.1/", 0, "Unsupported protocol"},
  };
  for (const Case& c : cases) {
    Ref<WebRequest> request = WebRequest::Get(c.url);
    request->setTimeout(c.timeout);
    int completions = 0;
    CountCompletions(*request, completions);
    EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::ConnectionError) << c.url;
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_EQ(request->error().rfind(c.errorStart, 0), 0u) << request->error();
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(WebRequestTest, RedirectsAreFollowedUpToTheLimit) {
  struct Case {
    int hops;
    int limit;
    WebRequestResult result;
    long code;
  };
  // Three hops fit a limit of 3. With four, the fourth redirect goes over the limit and the
  // request fails with that 302 as its code. A limit of 0 means redirects are not followed at all,
  // so the 302 itself is a successful answer.
  for (const Case& c : {Case{3, 3, WebRequestResult::Success, 200}, Case{4, 3, WebRequestResult::ConnectionError, 302},
                        Case{1, 0, WebRequestResult::Success, 302}}) {
    Ref<WebRequest> request = WebRequest::Get(server_.Url("/hop/" + std::to_string(c.hops)));
    request->setRedirectLimit(c.limit);
    EXPECT_EQ(request->WaitForCompletion(), c.result) << c.hops << " hops, limit " << c.limit;
    EXPECT_EQ(request->responseCode(), c.code);
    // Only a followed chain reaches the final page; the unfollowed 302 also succeeds but has a
    // different body.
    if (c.result == WebRequestResult::Success && c.code == 200) {
      EXPECT_EQ(request->downloadHandler()->text(), "arrived");
    }
    if (c.result == WebRequestResult::ConnectionError) {
      EXPECT_EQ(request->error().rfind("Redirect limit exceeded", 0), 0u);
    }
  }
}

TEST_F(WebRequestTest, RedirectToALocalFileIsRefused) {
  Ref<WebRequest> request = WebRequest::Get(server_.Url("/to-file"));
  EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::ConnectionError);
  // The empty text shows that nothing was read from the local path before the refusal.
  EXPECT_EQ(request->downloadHandler()->text(), "");
}

TEST_F(WebRequestTest, OutcomesNeverArriveInsideSend) {
  // Even a request that cannot start reports from the next pump, so a
  // handler added right after sending sees it.
  Ref<WebRequest> request = WebRequest::Get("jar:file:///nowhere.apk!/assets/x");
  request->SendWebRequest();
  EXPECT_FALSE(request->isDone());
  int completions = 0;
  CountCompletions(*request, completions);
  // One frame is enough, as there is no transfer to wait for.
  Runtime::RunFrames(1);
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(completions, 1);
}

TEST_F(WebRequestTest, AbortEndsARunningRequestOnce) {
  Ref<WebRequest> request = WebRequest::Get(server_.Url("/slow"));
  int completions = 0;
  CountCompletions(*request, completions);
  request->SendWebRequest();
  // Lets the transfer get going, while the server is still asleep when the abort comes.
  Runtime::RunFrames(2);
  request->Abort();
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->error(), "Request aborted");
  // The request has already ended, so neither this nor Dispose may raise the completion again.
  request->Abort();
  request->Dispose();
  Runtime::RunFrames(2);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(WebSystem::instance().activeCount(), 0);
}

// A handler that gives up on the first chunk, as a caller might from a callback.
class AbortingHandler : public DownloadHandler {
 public:
  // Must be set before the request runs, since OnData uses it without a null check.
  WebRequest* request = nullptr;
  int chunks = 0;
  // Returns true, meaning the data was accepted, so the transfer can only end because of the Abort
  // and not because the handler refused a chunk.
  bool OnData(std::span<const std::uint8_t>) override {
    ++chunks;
    request->Abort();
    request->WaitForCompletion();  // refused here, must not recurse into curl
    return true;
  }
};

TEST_F(WebRequestTest, AbortFromInsideAHandlerStopsAtTheNextCallback) {
  // Built by hand so that the test can install its own handler before anything is sent.
  Ref<WebRequest> request = MakeRef<WebRequest>(server_.Url("/cut"), "GET");
  auto handler = MakeRef<AbortingHandler>();
  handler->request = request.get();
  request->setDownloadHandler(handler);
  int completions = 0;
  CountCompletions(*request, completions);
  EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->error(), "Request aborted");
  // The server had 30000 bytes to send, but no chunk may reach the handler after the one that
  // aborted.
  EXPECT_EQ(handler->chunks, 1);
  EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace engine::webtest
