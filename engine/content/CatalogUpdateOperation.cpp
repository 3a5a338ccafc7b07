/*
 * Looks for newer versions of the catalogs that have a remote hash, and stores and installs those
 * it finds. The constructor sends all hash requests at once; each Step then moves every check as
 * far as its finished transfers allow, from the hash to the catalog with its signature, then to
 * verifying, storing and installing. ids gathers the locators that were replaced, and stays empty
 * when all was up to date. The first failure ends the operation and aborts the transfers still
 * running, but catalogs installed before it are not taken back here.
 */
#include "engine/content/CatalogUpdateOperation.h"

#include "engine/content/CatalogReader.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSignatureVerifier.h"
#include "engine/content/Hash128.h"
#include "engine/web/DownloadHandlerBuffer.h"

namespace engine {

namespace {

std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string TransferError(const WebRequest& request) {
  // The name of the result stands in when the request carries no error text.
  return request.url() + ": " + (request.error().empty() ? WebRequestResultName(request.result()) : request.error());
}

Ref<WebRequest> Send(const std::string& url, int timeout) {
  Ref<WebRequest> request = WebRequest::Get(url);
  request->setTimeout(timeout);
  request->SendWebRequest();
  return request;
}

}  // namespace

CatalogUpdateOperation::CatalogUpdateOperation() : ContentOperation("CheckForCatalogUpdates") {
  ContentSystem& content = ContentSystem::instance();
  for (const ContentSystem::CatalogRecord& record : content.catalogs()) {
    // A catalog without a remote hash is left out. If that leaves no checks, the first Step
    // succeeds at once.
    if (record.remoteHash.empty()) continue;
    Check check;
    check.record = record;
    check.hashRequest = Send(record.remoteHash, content.webRequestTimeout());
    checks_.push_back(std::move(check));
  }
}

void CatalogUpdateOperation::AbortAll() {
  for (Check& check : checks_) {
    // How many requests exist depends on how far the check got, so each may still be unset.
    if (check.hashRequest && !check.hashRequest->isDone()) check.hashRequest->Abort();
    if (check.catalogRequest && !check.catalogRequest->isDone()) check.catalogRequest->Abort();
    if (check.signatureRequest && !check.signatureRequest->isDone()) check.signatureRequest->Abort();
  }
}

// False (after failing the operation) when this catalog's check failed.
bool CatalogUpdateOperation::Advance(Check& check) {
  ContentSystem& content = ContentSystem::instance();
  if (check.done) return true;
  // No catalog request yet means the check is still at the hash stage. Returning true while
  // waiting only says that nothing failed; check.done tells whether it is finished.
  if (!check.catalogRequest) {
    if (!check.hashRequest->isDone()) return true;
    if (check.hashRequest->result() != WebRequestResult::Success) {
      FailCatalog("catalog hash " + TransferError(*check.hashRequest));
      return false;
    }
    check.remoteHash = Trim(check.hashRequest->downloadHandler()->text());
    if (!Hash128::Parse(check.remoteHash).isValid()) {
      FailCatalog("catalog hash " + check.record.remoteHash + ": not a hash");
      return false;
    }
    // Brought to the form ToString gives, so the cache and the messages use one spelling however
    // the server wrote it.
    check.remoteHash = Hash128::Parse(check.remoteHash).ToString();
    const auto stored = content.catalogCache().StoredHash(check.record.stem);
    if (stored && Hash128::Parse(*stored) == Hash128::Parse(check.remoteHash)) {
      // Up to date: finished without a download and without an entry in ids.
      check.done = true;
      return true;
    }
    check.catalogRequest = Send(check.record.remoteCatalog, content.webRequestTimeout());
    // Fetched once and kept in the check, so the request for the signature and its later
    // verification go by the same verifier.
    check.verifier = content.contentVerifier();
    if (check.verifier != nullptr) {
      check.signatureRequest =
          Send(ContentSignatureVerifier::SignatureIdFor(check.record.remoteHash), content.webRequestTimeout());
    }
    return true;
  }
  // Both transfers must have ended, since the catalog is not used before its signature can be
  // checked.
  if (!check.catalogRequest->isDone() || (check.signatureRequest && !check.signatureRequest->isDone())) return true;
  if (check.catalogRequest->result() != WebRequestResult::Success) {
    FailCatalog("catalog " + TransferError(*check.catalogRequest));
    return false;
  }
  // The cast relies on WebRequest::Get attaching a DownloadHandlerBuffer.
  auto* buffer = static_cast<DownloadHandlerBuffer*>(check.catalogRequest->downloadHandler());
  std::string text;
  std::string error;
  if (!CatalogReader::ReadBytes(buffer->TakeData(), check.record.remoteCatalog, text, error)) {
    FailCatalog(error);
    return false;
  }
  // The hash covers the catalog text, not the downloaded bytes, so it is compared after a bundle
  // has been unpacked. This also catches a catalog that changed on the server between the two
  // requests.
  if (Hash128::Compute(text) != Hash128::Parse(check.remoteHash)) {
    FailCatalog("catalog " + check.record.remoteCatalog + " does not match its hash " + check.remoteHash);
    return false;
  }
  std::optional<std::string> signature;
  if (check.signatureRequest) {
    if (!TakeSignature(check, signature)) return false;
    if (!check.verifier->CheckCatalog(check.record.remoteCatalog, text, signature, check.signatureRequest->url(),
                                      error)) {
      FailCatalog(error);
      return false;
    }
  }
  ContentCatalog catalog;
  // Parsed before storing, so a text that cannot be used does not replace the copy in the cache.
  if (!ContentCatalog::Parse(text, catalog, error)) {
    FailCatalog(check.record.remoteCatalog + ": " + error);
    return false;
  }
  // Stored before installing: if the copy cannot be written, the running locator stays as it is.
  if (!content.catalogCache().Store(check.record.stem, text, check.remoteHash, signature.value_or(""))) {
    FailCatalog("cannot store catalog copy " + check.record.stem);
    return false;
  }
  content.InstallLocator(std::move(catalog).BuildLocator([&](std::string_view raw) { return content.ExpandVariables(raw); }));
  ids.push_back(check.record.locatorId);
  check.done = true;
  return true;
}

bool CatalogUpdateOperation::TakeSignature(Check& check, std::optional<std::string>& signature) {
  const WebRequest& request = *check.signatureRequest;
  if (request.result() == WebRequestResult::Success) {
    signature = request.downloadHandler()->text();
    return true;
  }
  // Not found is a missing signature (CheckCatalog says so); anything else
  // is a failed transfer and says why.
  if (request.responseCode() == 404 || request.responseCode() == 410) return true;
  FailCatalog("catalog signature " + TransferError(request));
  return false;
}

void CatalogUpdateOperation::Step() {
  if (isDone()) return;
  bool allDone = true;
  for (Check& check : checks_) {
    if (!Advance(check)) {
      // Advance has already failed the operation; what is left is to stop the other checks'
      // transfers.
      AbortAll();
      return;
    }
    allDone = allDone && check.done;
  }
  if (allDone) Succeed();
}

}  // namespace engine
