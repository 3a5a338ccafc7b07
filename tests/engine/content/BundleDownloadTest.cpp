#include "tests/engine/content/ContentFixture.h"

#include "engine/content/DownloadHandlerContentBundle.h"
#include "engine/web/WebRequest.h"

namespace contenttest {
namespace {

using engine::DownloadHandlerContentBundle;
using engine::Ref;
using engine::WebRequest;
using engine::WebRequestResult;

// A bundle fetched by a plain web request, outside the bundle cache.
class BundleDownloadTest : public ContentFixture {
 protected:
  struct Fetched {
    WebRequestResult result;
    Ref<DownloadHandlerContentBundle> handler;
  };
  Fetched Fetch(const std::string& name) {
    Ref<WebRequest> request = WebRequest::Get("http://127.0.0.1:" + std::to_string(port_) + "/" + name);
    Ref<DownloadHandlerContentBundle> handler(new DownloadHandlerContentBundle(name));
    request->setDownloadHandler(handler);
    const WebRequestResult result = request->WaitForCompletion();
    request->Dispose();
    return {result, handler};
  }
};

TEST_F(BundleDownloadTest, OpensTheBundleOnlyForAGoodTransferOfABundle) {
  Build(true);
  StartServer();
  const Fetched art = Fetch(ArtBundle().filename().string());
  ASSERT_EQ(art.result, WebRequestResult::Success) << art.handler->error();
  ASSERT_NE(art.handler->bundle(), nullptr);
  EXPECT_TRUE(art.handler->bundle()->Contains("art/hero.png"));
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(art.handler->bundle()->Read("art/level.scene.json", bytes, error)) << error;

  // Not a bundle: the transfer went well but the data is refused.
  const Fetched settings = Fetch("settings_" + hash_ + ".json");
  EXPECT_EQ(settings.result, WebRequestResult::DataProcessingError);
  EXPECT_EQ(settings.handler->bundle(), nullptr);
  EXPECT_NE(settings.handler->error().find("Cannot open the downloaded bundle"), std::string::npos);

  // An error body is never opened as a bundle.
  const Fetched missing = Fetch("nothing.bundle");
  EXPECT_EQ(missing.result, WebRequestResult::ProtocolError);
  EXPECT_EQ(missing.handler->bundle(), nullptr);
}

}  // namespace
}  // namespace contenttest
