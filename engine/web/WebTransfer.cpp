/*
 * Runs one request on a curl easy handle and turns what curl reports into a single result.
 * Configure translates the request's settings into curl options and must succeed before the handle
 * can run. While curl works, header lines refill the request's header list, the first body bytes
 * trigger StartResponse, and each block then goes to the download handler. A callback can't finish
 * the request itself: it sets a flag and makes curl stop. Done reads those flags once curl has
 * ended, picks the outcome and passes it through Finish to the handler and then the request.
 */
#include "engine/web/WebTransfer.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <algorithm>
#include <span>

#include "engine/web/LocalUrl.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRequestAsyncOperation.h"

namespace engine {
namespace {

// Big enough that a loopback transfer is not bound by callback overhead,
// small enough that many transfers cost little memory.
constexpr long kReceiveBuffer = 256 * 1024;

bool HasCaseInsensitive(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
    // Sizes are compared first because strncasecmp looks at only name.size() characters: without
    // that, "Expect-CT" would count as "Expect".
    return header.first.size() == name.size() && strncasecmp(header.first.data(), name.data(), name.size()) == 0;
  });
}

std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Line ends are cut at the back only, where curl leaves them: " text/html\r\n" becomes
  // "text/html".
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// Reads certificates one after another, so a bundle of three in one string adds all three and
// returns 3. Text without a certificate returns 0.
int AddPemToStore(X509_STORE* store, const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return 0;
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    // A certificate already present is fine (the same CA trusted twice).
    X509_STORE_add_cert(store, cert);
    // The store holds its own reference, so ours is released here.
    X509_free(cert);
    ++added;
  }
  // The loop ends on a failed read, which leaves an entry in OpenSSL's error queue. Left there, a
  // later TLS call on this thread could take it for its own failure.
  ERR_clear_error();
  BIO_free(bio);
  return added;
}

int SslHandlerIndex() {
  // The slot number is requested once per process, because OnSslContext and VerifyWithHandler must
  // use the same one to find the handler.
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// OpenSSL's verdict first; the handler may only turn an accepted leaf down.
int VerifyWithHandler(int preverified, X509_STORE_CTX* store) {
  // OpenSSL calls this for the certificates of the chain, with the server's own at depth 0. A
  // failed check is returned as it is, so the handler is never asked about it and can't overrule
  // it.
  if (preverified == 0 || X509_STORE_CTX_get_error_depth(store) != 0) return preverified;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  const auto* handler =
      ssl != nullptr ? static_cast<const CertificateHandler*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), SslHandlerIndex()))
                     : nullptr;
  X509* leaf = X509_STORE_CTX_get_current_cert(store);
  if (handler == nullptr || leaf == nullptr) return preverified;
  unsigned char* der = nullptr;
  // With a null pointer going in, i2d_X509 allocates the buffer itself, hence the OPENSSL_free
  // below. If encoding fails, the certificate is refused.
  const int length = i2d_X509(leaf, &der);
  if (length <= 0) return 0;
  const bool accepted = handler->AcceptCertificate({der, static_cast<std::size_t>(length)});
  OPENSSL_free(der);
  // Records a reason for the refusal, since OpenSSL had found no error up to this point.
  if (!accepted) X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return accepted ? 1 : 0;
}

}  // namespace

WebTransfer::WebTransfer(WebRequest* request) : request_(request) {}

WebTransfer::~WebTransfer() {
  // The easy handle goes first: curl doesn't copy the header list, so the list has to outlive the
  // handle using it.
  if (easy_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (headers_ != nullptr) curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

// On false, a handle that was already created stays in easy_ and is freed by the destructor.
bool WebTransfer::Configure(std::string& error) {
  resolvedUrl_ = request_->url_;
  if (LocalUrl::IsJarUrl(resolvedUrl_)) {
    const auto path = LocalUrl::ResolveJarUrl(resolvedUrl_);
    if (!path) {
      error = "Cannot resolve the package file of " + request_->url_;
      return false;
    }
    resolvedUrl_ = LocalUrl::FileUrl(*path);
  }
  // Remembered for Done, which applies the status check to non-file transfers only.
  isFile_ = resolvedUrl_.size() >= 7 && strncasecmp(resolvedUrl_.c_str(), "file://", 7) == 0;

  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    error = "Cannot create the transfer";
    return false;
  }
  easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  // curl keeps this pointer and writes to it during the transfer, so the buffer is a member and
  // not a local.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_.data());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  // curl doesn't parse the URL at this point; a malformed one shows up later as
  // CURLE_URL_MALFORMAT in NetworkErrorText.
  if (curl_easy_setopt(easy, CURLOPT_URL, resolvedUrl_.c_str()) != CURLE_OK) {
    error = "Invalid URL " + request_->url_;
    return false;
  }
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server must not be able to send us to a local file.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");

  const int redirects = request_->redirectLimit_;
  // With a limit of 0, a 302 is the final response, and as it is below 400 Done reports it as
  // Success.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, redirects > 0 ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(redirects, 0)));
  if (request_->timeout_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(request_->timeout_));
  if (request_->stallTimeout_ > 0) {
    // Under one byte a second for that long: nothing is coming any more.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A stall ends with the same curl code as the whole-transfer timeout; StalledOut tells them
    // apart afterwards.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request_->stallTimeout_));
  }

  // Certificate checks stay on; extra roots are added, never checks removed.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // A handler may add roots or reject more, so its connections are checked
  // in our SSL context callback and kept apart from everyone else's.
  const bool ownPolicy = !CertificateHandler::globalTrustedCertificates().empty() || request_->certificateHandler_;
  if (ownPolicy) {
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &WebTransfer::OnSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    // The trust differs from other requests': no shared CA store, sessions
    // or connections, so a request without these roots never rides on a
    // connection they validated.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    // Both directions are needed: this one keeps the connection from being pooled afterwards, the
    // next keeps this request from picking up a pooled one.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  }

  const std::string& method = request_->method_;
  const auto& body = request_->upload_;
  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else {
      // Replaces only the verb. The POSTFIELDS options below still supply the body, so a PUT sends
      // its upload data the way a POST does.
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // curl reads the body from upload_ without copying it, so that vector must not change until
    // the transfer ends. An empty body passes "" because a null pointer would make curl ask a read
    // callback for data.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
  }

  curl_slist* list = nullptr;
  for (const auto& [name, value] : request_->requestHeaders_) {
    list = curl_slist_append(list, (name + ": " + value).c_str());
  }
  const bool hasBody = !body.empty() && method != "GET" && method != "HEAD";
  // An Expect header set by the caller wins. Otherwise "Expect:" with no value tells curl to leave
  // the header out.
  if (hasBody && !HasCaseInsensitive(request_->requestHeaders_, "Expect")) {
    // curl decides by body size otherwise; the switch decides here.
    list = curl_slist_append(list, request_->useHttpContinue_ ? "Expect: 100-continue" : "Expect:");
  }
  headers_ = list;
  if (list != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebTransfer::OnWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebTransfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebTransfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  // curl calls OnProgress only while this is 0; without it, upload counts and aborts between data
  // blocks would be lost.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  return true;
}

std::size_t WebTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<WebTransfer*>(self);
  WebRequest* request = transfer->request_;
  // curl passes one header line at a time without a terminating zero, so its length comes from
  // size * count.
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response (interim 100, a redirect, the final one) starts over.
    request->responseHeaders_.clear();
    transfer->statusLine_ = Trim(line);
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    request->responseHeaders_.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return size * count;
}

// Called from the first OnWrite, or from Done when no body came. The flag is set before the
// handler is asked, so OnResponseStart runs at most once per transfer, even if it refuses.
bool WebTransfer::StartResponse() {
  responseStarted_ = true;
  CURL* easy = static_cast<CURL*>(easy_);
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  curl_off_t length = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  request_->responseCode_ = code;
  request_->contentLength_ = length;
  request_->downloaded_ = 0;
  DownloadHandler* handler = request_->downloadHandler_.get();
  if (handler == nullptr) return true;
  DownloadHandler::Response response;
  response.code = code;
  response.contentLength = length;
  response.isError = code >= 400;
  response.headers = &request_->responseHeaders_;
  if (!handler->OnResponseStart(response)) {
    handlerRejected_ = true;
    return false;
  }
  return true;
}

std::size_t WebTransfer::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<WebTransfer*>(self);
  WebRequest* request = transfer->request_;
  const std::size_t bytes = size * count;
  // Catches an abort requested during an earlier callback. Returning the error ends the transfer,
  // and Done then sees the flag.
  if (transfer->abortRequested_) return CURL_WRITEFUNC_ERROR;
  if (!transfer->responseStarted_ && !transfer->StartResponse()) return CURL_WRITEFUNC_ERROR;
  // Counted before OnData, so the handler already sees this block in the request's progress.
  // Without a handler the bytes are counted and dropped.
  request->downloaded_ += bytes;
  if (DownloadHandler* handler = request->downloadHandler_.get()) {
    if (!handler->OnData({reinterpret_cast<const std::uint8_t*>(data), bytes})) {
      transfer->handlerRejected_ = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  if (request->operation_) request->operation_->Update(request->downloadProgress());
  return bytes;
}

int WebTransfer::OnProgress(void* self, std::int64_t, std::int64_t, std::int64_t ulTotal, std::int64_t ulNow) {
  auto* transfer = static_cast<WebTransfer*>(self);
  (void)ulTotal;
  transfer->request_->uploaded_ = static_cast<std::uint64_t>(std::max<std::int64_t>(ulNow, 0));
  // curl also calls this while no data flows, so an abort takes effect on a silent connection too;
  // a nonzero value stops the transfer.
  return transfer->abortRequested_ ? 1 : 0;
}

int WebTransfer::OnSslContext(void*, void* sslContext, void* self) {
  auto* transfer = static_cast<WebTransfer*>(self);
  auto* context = static_cast<SSL_CTX*>(sslContext);
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  if (store == nullptr) return CURLE_SSL_CERTPROBLEM;
  // These roots join the ones already in this context's store instead of replacing them.
  for (const std::string& pem : CertificateHandler::globalTrustedCertificates()) AddPemToStore(store, pem);
  if (const CertificateHandler* handler = transfer->request_->certificateHandler_.get()) {
    for (const std::string& pem : handler->trustedCertificates()) AddPemToStore(store, pem);
    // Each connection gets its own context, so the handler rides on it.
    SSL_CTX_set_ex_data(context, SslHandlerIndex(), const_cast<CertificateHandler*>(handler));
    // SSL_VERIFY_PEER keeps a failed check fatal to the handshake. With global roots but no
    // handler, the existing verification settings stay as they are.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &VerifyWithHandler);
  }
  return CURLE_OK;
}

std::string WebTransfer::NetworkErrorText(int curlCode) const {
  const auto code = static_cast<CURLcode>(curlCode);
  std::string text;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: text = "Cannot resolve destination host"; break;
    case CURLE_COULDNT_CONNECT: text = "Cannot connect to destination host"; break;
    case CURLE_OPERATION_TIMEDOUT:
      text = StalledOut() ? "Transfer stalled: no data for " + std::to_string(request_->stallTimeout_) + " seconds"
                          : "Request timeout";
      break;
    case CURLE_TOO_MANY_REDIRECTS: text = "Redirect limit exceeded"; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: text = "Unable to complete SSL connection: certificate rejected"; break;
    case CURLE_SSL_CONNECT_ERROR: text = "Unable to complete SSL connection"; break;
    case CURLE_FILE_COULDNT_READ_FILE: text = "Cannot read the local file"; break;
    case CURLE_UNSUPPORTED_PROTOCOL: text = "Unsupported protocol"; break;
    case CURLE_URL_MALFORMAT: text = "Malformed URL"; break;
    case CURLE_GOT_NOTHING: text = "Received no data in response"; break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: text = "Connection lost"; break;
    default: text = curl_easy_strerror(code); break;
  }
  // curl's own detail, if it left one, follows the short text in parentheses.
  if (errorBuffer_[0] != '\0') {
    text += " (";
    text += errorBuffer_.data();
    text += ")";
  }
  return text;
}

bool WebTransfer::StalledOut() const {
  if (request_->stallTimeout_ <= 0) return false;
  if (request_->timeout_ <= 0) return true;
  // Both limits set: the whole-transfer one ends a transfer at its length.
  curl_off_t elapsed = 0;
  curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_TOTAL_TIME_T, &elapsed);
  // With timeout 30 and stall limit 10, an end at 12 s gives 12000000 < 30000000, a stall; an end
  // at 30 s or later is the whole-transfer timeout. The cast comes before the multiplication
  // because an int would overflow from 2148 seconds.
  return elapsed < static_cast<curl_off_t>(request_->timeout_) * 1000000;
}

void WebTransfer::Done(int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  DownloadHandler* handler = request_->downloadHandler_.get();
  // The status is known even when no body arrived (redirect limit, cut).
  long status = 0;
  curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
  if (status != 0) request_->responseCode_ = status;
  // The order matters: aborts and handler refusals also make curl return an error code, so they
  // are tested before the code or they would read as network failures.
  if (abortRequested_) {
    Aborted();
    return;
  }
  if (handlerRejected_) {
    Finish(static_cast<int>(WebRequestResult::DataProcessingError),
           handler != nullptr && !handler->error().empty() ? handler->error() : "Download handler failed");
    return;
  }
  if (code != CURLE_OK) {
    Finish(static_cast<int>(WebRequestResult::ConnectionError), NetworkErrorText(curlCode));
    return;
  }
  // A body-less answer (204, a HEAD, an empty error page) still starts once.
  if (!responseStarted_ && !StartResponse()) {
    Finish(static_cast<int>(WebRequestResult::DataProcessingError),
           handler != nullptr && !handler->error().empty() ? handler->error() : "Download handler failed");
    return;
  }
  status = request_->responseCode_;
  if (!isFile_ && status >= 400) {
    // The status line as received, such as "HTTP/1.1 404 Not Found", is the error text.
    std::string text = statusLine_.empty() ? "HTTP/1.1 " + std::to_string(status) : statusLine_;
    Finish(static_cast<int>(WebRequestResult::ProtocolError), std::move(text));
    return;
  }
  Finish(static_cast<int>(WebRequestResult::Success), {});
}

// Goes through Finish like any other end, so the handler still gets its Complete call.
void WebTransfer::Aborted() { Finish(static_cast<int>(WebRequestResult::ConnectionError), "Request aborted"); }

void WebTransfer::Finish(int result, std::string error) {
  auto outcome = static_cast<WebRequestResult>(result);
  if (DownloadHandler* handler = request_->downloadHandler_.get()) {
    // The handler is told about failures as well, but its answer can only turn a Success into
    // DataProcessingError; an earlier error and its text are kept.
    const bool ok = handler->Complete(outcome == WebRequestResult::Success);
    if (!ok && outcome == WebRequestResult::Success) {
      outcome = WebRequestResult::DataProcessingError;
      error = handler->error().empty() ? "Download handler failed" : handler->error();
    }
  }
  // Comes last because the request owns this object and raises its completion from here.
  request_->Finish(outcome, std::move(error));
}

}  // namespace engine
