
/*
 * Runs web requests against a loopback server and checks what the download handlers store, decode
 * or refuse. The fixture sets up routes for good, cut-off, redirected and failing answers, and the
 * tests wait for a request to finish before comparing its result with what reached the disk or the
 * texture. The later tests use file and jar URLs, which are answered from local folders instead of
 * the server. A running theme is that a failed request must not leave partial or wrong data
 * behind.
 */
#include "engine/io/File.h"
#include "engine/web/DownloadHandlerBuffer.h"
#include "engine/web/DownloadHandlerFile.h"
#include "engine/web/DownloadHandlerTexture.h"
#include "engine/web/LocalUrl.h"
#include "tests/engine/web/WebTest.h"

namespace engine::webtest {
namespace {

class DownloadHandlerTest : public WebTest {
 protected:
  // Routes and image data are prepared before the server starts, because the handlers read them
  // while serving. A fatal failure here makes GoogleTest skip the test body.
  void SetUp() override {
    WebTest::SetUp();
    auto& s = server_.server();
    s.Get("/bundle", [](const httplib::Request& req, httplib::Response& res) {
      ServeBlob(req, res, Blob{std::string(300000, 'b'), "\"v1\"", -1});
    });
    // Unlike /bundle, this transfer breaks off before the full 300000 bytes have arrived.
    s.Get("/cut", [](const httplib::Request& req, httplib::Response& res) {
      ServeBlob(req, res, Blob{std::string(300000, 'c'), "", 100000});
    });
    // The server address is asked for when a request comes in, by which time the server is
    // running. The HTML body is there so that storing the redirect answer itself would leave a
    // file to find.
    s.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(server_.Url("/bundle"));
      res.set_content("<a href=/bundle>moved</a>", "text/html");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>not found</html>", "text/html");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("internal error", "text/plain");
    });
    s.Get("/image.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(png_.begin(), png_.end()), "image/png");
    });
    // The declared type is image/png, so only decoding the bytes can reveal that this is no image.
    s.Get("/not-an-image.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("GIF89a? no", "image/png");
    });
    // Unequal sides and one marked pixel in the far corner reveal swapped axes or a flipped
    // picture after the round trip.
    Texture2D source(3, 2);
    source.SetPixel32(2, 1, Color32(10, 20, 30, 255));
    source.Apply();
    png_ = source.EncodeToPNG();
    ASSERT_TRUE(server_.Start());
  }

  // The request is returned before it is sent, so a test can still change settings such as the
  // redirect limit; WaitForCompletion then runs it.
  Ref<WebRequest> FileRequest(const std::string& path, const std::filesystem::path& target) {
    Ref<WebRequest> request = MakeRef<WebRequest>(server_.Url(path), "GET");
    request->setDownloadHandler(MakeRef<DownloadHandlerFile>(target));
    return request;
  }

  LoopbackServer server_;
  std::vector<std::uint8_t> png_;
};

TEST_F(DownloadHandlerTest, FileHandlerStoresOnlyACompleteGoodBody) {
  const auto target = temp_ / "catalog.bundle";
  Ref<WebRequest> request = FileRequest("/bundle", target);
  EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::Success);
  EXPECT_EQ(File::ReadAllText(target), std::string(300000, 'b'));
  // The body is collected in a sibling file with ".download" added to the name, and that file must
  // be gone once the target is in place.
  EXPECT_FALSE(std::filesystem::exists(temp_ / "catalog.bundle.download"));
}

TEST_F(DownloadHandlerTest, FailedTransfersLeaveTheTargetAsItWas) {
  struct Case {
    const char* path;
    WebRequestResult result;
  };
  for (const Case& c : {Case{"/missing", WebRequestResult::ProtocolError}, Case{"/broken", WebRequestResult::ProtocolError},
                        Case{"/cut", WebRequestResult::ConnectionError}}) {
    const auto target = temp_ / "settings.json";
    // Rewritten for every case, so damage from one case cannot hide or imitate damage from the
    // next.
    ASSERT_TRUE(File::WriteAllText(target, "previous"));
    Ref<WebRequest> request = FileRequest(c.path, target);
    EXPECT_EQ(request->WaitForCompletion(), c.result) << c.path;
    // Neither the error page nor half a file is ever stored.
    EXPECT_EQ(File::ReadAllText(target), "previous") << c.path;
    EXPECT_FALSE(std::filesystem::exists(temp_ / "settings.json.download")) << c.path;
  }
}

TEST_F(DownloadHandlerTest, AnUnfollowedRedirectIsNotStored) {
  const auto target = temp_ / "moved.bundle";
  Ref<WebRequest> request = FileRequest("/moved", target);
  // With a limit of 0 the 302 becomes the final answer. It is no 4xx or 5xx status, so it is
  // reported as a processing error and not a protocol error, and the code stays readable.
  request->setRedirectLimit(0);
  EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(request->responseCode(), 302);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "moved.bundle.download"));
}

TEST_F(DownloadHandlerTest, FileHandlerReportsAnUnwritableFolder) {
  // The server's answer is good here; the failure comes from the missing parent folder, which the
  // handler does not create.
  Ref<WebRequest> request = FileRequest("/bundle", temp_ / "no-such-folder" / "x.bundle");
  EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::DataProcessingError);
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_NE(request->error().find("Cannot create"), std::string::npos) << request->error();
}

TEST_F(DownloadHandlerTest, TextureHandlerDecodesOrRejects) {
  Ref<WebRequest> good = WebRequest::GetTexture(server_.Url("/image.png"));
  // GetTexture installs a texture handler itself, which the cast relies on. The raw pointer is
  // borrowed from the request, so good must stay alive while it is used.
  auto* handler = static_cast<DownloadHandlerTexture*>(good->downloadHandler());
  EXPECT_EQ(good->WaitForCompletion(), WebRequestResult::Success);
  ASSERT_NE(handler->texture(), nullptr);
  EXPECT_EQ(handler->texture()->width(), 3);
  EXPECT_EQ(handler->texture()->height(), 2);
  EXPECT_EQ(handler->texture()->GetPixel32(2, 1), Color32(10, 20, 30, 255));

  Ref<WebRequest> bad = MakeRef<WebRequest>(server_.Url("/not-an-image.png"), "GET");
  auto badHandler = MakeRef<DownloadHandlerTexture>();
  bad->setDownloadHandler(badHandler);
  EXPECT_EQ(bad->WaitForCompletion(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(badHandler->texture(), nullptr);
  EXPECT_EQ(bad->error(), "Cannot decode the downloaded image");

  // The status outranks the content: a 404 is reported as a protocol error, not as a failed decode
  // of its HTML page.
  Ref<WebRequest> missing = MakeRef<WebRequest>(server_.Url("/missing"), "GET");
  auto missingHandler = MakeRef<DownloadHandlerTexture>();
  missing->setDownloadHandler(missingHandler);
  EXPECT_EQ(missing->WaitForCompletion(), WebRequestResult::ProtocolError);
  EXPECT_EQ(missingHandler->texture(), nullptr);
}

TEST_F(DownloadHandlerTest, FileUrlsReadLocalFiles) {
  // The space in the name makes the path go through URL escaping and back before the file can be
  // opened.
  const auto file = temp_ / "with space.txt";
  ASSERT_TRUE(File::WriteAllText(file, "local bytes"));
  Ref<WebRequest> request = WebRequest::Get(LocalUrl::FileUrl(file.string()));
  EXPECT_EQ(request->WaitForCompletion(), WebRequestResult::Success);
  EXPECT_EQ(request->downloadHandler()->text(), "local bytes");

  // An absent local file is reported in the same way as a broken connection.
  Ref<WebRequest> missing = WebRequest::Get(LocalUrl::FileUrl((temp_ / "absent.txt").string()));
  EXPECT_EQ(missing->WaitForCompletion(), WebRequestResult::ConnectionError);
  EXPECT_TRUE(missing->isNetworkError());
}

TEST_F(DownloadHandlerTest, JarUrlsOfThePackageResolveIntoStreamingAssetsOnEveryPlatform) {
  const auto assets = temp_ / "StreamingAssets";
  std::filesystem::create_directories(assets / "lua");
  ASSERT_TRUE(File::WriteAllText(assets / "lua" / "luamap.bytes", "a.lua|0|3"));
  // This file really exists one level above the assets folder, so a path that climbed out would
  // find something to read.
  ASSERT_TRUE(File::WriteAllText(temp_ / "secret.txt", "outside"));
  Application::setDataPath("/data/app/com.corvane.demo/base.apk");
  Application::setStreamingAssetsPath(assets.string());
  const std::string prefix = "jar:file:///data/app/com.corvane.demo/base.apk!/assets/";
  EXPECT_EQ(LocalUrl::JarAssetsPrefix(), prefix);

  struct Case {
    std::string url;
    RuntimePlatform platform;
    WebRequestResult result;
  };
  // Escapes are decoded before the path is judged: %2F works as a separator, while %2E%2E is
  // refused just like a plain "..". A URL naming another package does not match the prefix and
  // fails, even though the entry it asks for exists here.
  const std::vector<Case> cases = {
      {prefix + "lua/luamap.bytes", RuntimePlatform::Android, WebRequestResult::Success},
      {prefix + "lua%2Fluamap.bytes", RuntimePlatform::Android, WebRequestResult::Success},
      // The desktop and iOS runs read the package pair through the same URL.
      {prefix + "lua/luamap.bytes", RuntimePlatform::LinuxPlayer, WebRequestResult::Success},
      {prefix + "lua/luamap.bytes", RuntimePlatform::IPhonePlayer, WebRequestResult::Success},
      {prefix + "../secret.txt", RuntimePlatform::Android, WebRequestResult::ConnectionError},  // leaves the folder
      {prefix + "%2E%2E/secret.txt", RuntimePlatform::LinuxPlayer, WebRequestResult::ConnectionError},
      {"jar:file:///other.apk!/assets/lua/luamap.bytes", RuntimePlatform::Android, WebRequestResult::ConnectionError},
      {"jar:file:///other.apk!/assets/lua/luamap.bytes", RuntimePlatform::LinuxPlayer,
       WebRequestResult::ConnectionError},
      {prefix + "lua/absent.bytes", RuntimePlatform::LinuxPlayer, WebRequestResult::ConnectionError},
  };
  for (const Case& c : cases) {
    // The platform is switched before the request is created, so the whole request runs under it.
    Application::SetEmulatedPlatform(c.platform);
    Ref<WebRequest> request = WebRequest::Get(c.url);
    EXPECT_EQ(request->WaitForCompletion(), c.result) << c.url;
    if (c.result == WebRequestResult::Success) {
      EXPECT_EQ(request->downloadHandler()->text(), "a.lua|0|3");
    } else {
      EXPECT_EQ(request->downloadHandler()->text(), "") << c.url;
    }
  }
}

}  // namespace
}  // namespace engine::webtest
