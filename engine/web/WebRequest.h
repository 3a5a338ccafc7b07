#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/web/CertificateHandler.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequestResult.h"

namespace engine {

class WebRequestAsyncOperation;
class WebTransfer;

// One HTTP(S) or file request. Configure it, SendWebRequest() once, then
// watch isDone()/result() each frame, co_await the returned operation, or
// WaitForCompletion(). Transfers run on one curl multi handle advanced on the
// main thread by WebSystem (each frame, and inside blocking waits).
//
// Outcome: exactly one terminal result per sent request, raised through
// completed() once, from a pump (a frame or a blocking wait) or Abort(),
// never inside SendWebRequest itself.
//
// URLs: http://, https://, file://, and the package's own
// "jar:file://" + Application::dataPath() + "!/assets/" + name, which reads
// name from Application::streamingAssetsPath() on every platform. Redirects are followed up to
// redirectLimit() and only to http or https.
class WebRequest : public Object {
  ENGINE_OBJECT(WebRequest, Object)

 public:
  static constexpr int kDefaultRedirectLimit = 10;

  WebRequest();
  WebRequest(std::string url, std::string method);
  ~WebRequest() override;

  // GET with a memory handler.
  static Ref<WebRequest> Get(std::string url);
  // GET with a texture handler (PNG or JPEG).
  static Ref<WebRequest> GetTexture(std::string url, bool readable = true);
  // POST of form fields (application/x-www-form-urlencoded), memory handler.
  static Ref<WebRequest> Post(std::string url, const WebForm& form);
  // POST of a raw body with its content type, memory handler.
  static Ref<WebRequest> Post(std::string url, std::string body, std::string contentType);

  // --- settings (before SendWebRequest) ---
  const std::string& url() const noexcept { return url_; }
  void setUrl(std::string url);
  const std::string& method() const noexcept { return method_; }
  void setMethod(std::string method);
  // Whole-transfer limit in seconds; 0 means none.
  int timeout() const noexcept { return timeout_; }
  void setTimeout(int seconds);
  // Seconds without a received byte that end the transfer with "Transfer
  // stalled" (a connection error); 0 means none.
  int stallTimeout() const noexcept { return stallTimeout_; }
  void setStallTimeout(int seconds);
  // Send "Expect: 100-continue" with a request body and wait for the
  // server's go-ahead (true by default); false sends the body at once.
  bool useHttpContinue() const noexcept { return useHttpContinue_; }
  void setUseHttpContinue(bool use);
  // Redirects followed at most; 0 follows none (a redirect status then
  // becomes the response). Negative values count as 0.
  int redirectLimit() const noexcept { return redirectLimit_; }
  void setRedirectLimit(int limit);

  void SetRequestHeader(std::string_view name, std::string_view value);
  // Empty when not set.
  std::string GetRequestHeader(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& requestHeaders() const noexcept { return requestHeaders_; }

  void SetUploadData(std::vector<std::uint8_t> body, std::string contentType);
  const std::vector<std::uint8_t>& uploadData() const noexcept { return upload_; }

  DownloadHandler* downloadHandler() const noexcept { return downloadHandler_.get(); }
  void setDownloadHandler(Ref<DownloadHandler> handler);
  CertificateHandler* certificateHandler() const noexcept { return certificateHandler_.get(); }
  void setCertificateHandler(Ref<CertificateHandler> handler);

  // --- running ---
  // Starts the transfer; a second call returns the same operation.
  WebRequestAsyncOperation* SendWebRequest();
  // Pumps transfers on this thread until this request is done (sending it
  // first if needed) and answers its result.
  WebRequestResult WaitForCompletion();
  // Stops a running transfer: ConnectionError "Request aborted", raised at
  // once. From inside a download handler's callback the transfer stops at
  // curl's next callback instead (still one outcome).
  void Abort();
  // Aborts if running and drops the handlers.
  void Dispose();

  // --- results ---
  bool isSent() const noexcept { return sent_; }
  bool isDone() const noexcept { return result_ != WebRequestResult::InProgress; }
  WebRequestResult result() const noexcept { return result_; }
  // Network side failed, or the handler rejected the data: nothing usable
  // arrived. Together with isHttpError this is "the request failed".
  bool isNetworkError() const noexcept {
    return result_ == WebRequestResult::ConnectionError || result_ == WebRequestResult::DataProcessingError;
  }
  // The server answered with status >= 400.
  bool isHttpError() const noexcept { return result_ == WebRequestResult::ProtocolError; }
  // Error text; empty when the request has none (in progress or success).
  const std::string& error() const noexcept { return error_; }
  // Last HTTP status (0 for file:// and before a response).
  long responseCode() const noexcept { return responseCode_; }
  // Case-insensitive; empty when absent. Headers of the final response only.
  std::string GetResponseHeader(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& responseHeaders() const noexcept { return responseHeaders_; }

  // 0..1 of the announced length; 0 while unknown; 1 once done.
  float downloadProgress() const noexcept;
  std::uint64_t downloadedBytes() const noexcept { return downloaded_; }
  // Announced body length of the final response; -1 unknown.
  std::int64_t contentLength() const noexcept { return contentLength_; }
  float uploadProgress() const noexcept;
  std::uint64_t uploadedBytes() const noexcept { return uploaded_; }

  // Raised once with the terminal result.
  Event<WebRequest*>& completed() { return completed_; }

 private:
  friend class WebTransfer;
  friend class WebSystem;

  // Finishes the request once: lets the handler complete, stores the
  // outcome, raises completed and completes the operation.
  void Finish(WebRequestResult result, std::string error);

  std::string url_;
  std::string method_ = "GET";
  int timeout_ = 0;
  int stallTimeout_ = 0;
  bool useHttpContinue_ = true;
  int redirectLimit_ = kDefaultRedirectLimit;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  std::vector<std::uint8_t> upload_;
  Ref<DownloadHandler> downloadHandler_;
  Ref<CertificateHandler> certificateHandler_;

  bool sent_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  std::string error_;
  long responseCode_ = 0;
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
  std::uint64_t downloaded_ = 0;
  std::int64_t contentLength_ = -1;
  std::uint64_t uploaded_ = 0;
  Event<WebRequest*> completed_;
  Ref<WebRequestAsyncOperation> operation_;
  std::unique_ptr<WebTransfer> transfer_;
};

}  // namespace engine
