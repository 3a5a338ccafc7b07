/*
 * Formats log text and collects errors for sending in batches. Log and LogValue write straight to
 * the engine log, while LogError, also used by Assert and LogStackTrace, adds a line to
 * m_errorList. CheckReportError has to be called repeatedly, as it counts its calls to decide when
 * TakeErrorList hands the list to ErrorReportSender. The two main-thread variants go through
 * LoggerHelper instead.
 */
#include "host/luaservices/kaLogger.h"

#include <execinfo.h>
#include <malloc.h>

#include <chrono>
#include <ctime>

#include "engine/core/Debug.h"
#include "host/luaservices/ErrorReportSender.h"
#include "host/luaservices/LoggerHelper.h"

namespace {

std::string TextOf(const engine::Value& v) {
  if (const std::string* s = v.Get<std::string>()) return *s;
  return v.ToString();
}

std::string Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Without arguments the text skips Format, so braces in it stay as they are.
std::string Formatted(std::string_view s, std::span<const engine::Value> p) {
  return p.empty() ? std::string(s) : kaLogger::Format(s, p);
}

void Queue(LOG_TYPE type, std::string msg) {
  // Off the main thread the helper must already exist (boot creates it).
  LoggerHelper* helper = engine::Debug::IsMainThread() ? LoggerHelper::Instance() : LoggerHelper::instanceOrNull();
  // With no helper the message is dropped.
  if (helper != nullptr) helper->LogToMainThread(type, msg);
}

}  // namespace

// One pass over `s`; inserted text is not scanned again, so braces inside an argument stay
// literal. With the single argument 7, "{0} {1} {x}" becomes "7 {1} {x}".
std::string kaLogger::Format(std::string_view s, std::span<const engine::Value> p) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '{') {
      const std::size_t close = s.find('}', i);
      std::size_t index = 0;
      // Empty braces and a missing '}' are not placeholders; the '{' is then copied like other
      // characters.
      bool number = close != std::string_view::npos && close > i + 1;
      for (std::size_t k = i + 1; number && k < close; ++k) {
        number = s[k] >= '0' && s[k] <= '9';
        index = index * 10 + static_cast<std::size_t>(s[k] - '0');
      }
      if (number && index < p.size()) {
        out += TextOf(p[index]);
        i = close;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

void kaLogger::Log(std::string_view s, std::span<const engine::Value> p) {
  engine::Debug::Log(Now() + " -- " + Formatted(s, p));
}

void kaLogger::LogValue(const engine::Value& o) { engine::Debug::Log(TextOf(o)); }

void kaLogger::LogError(std::string_view s, std::span<const engine::Value> p) {
  const std::string message = Formatted(s, p);
  const engine::Value context[] = {clientVerstion, loginUid,    deviceModel + "/" + deviceUniqueIdentifier,
                                   localIP,        platName,    platChannel,
                                   sceneName,      DEBUG_BUILD_VER, message};
  std::string line = Format(
      "clientversion:{0} uid: {1} device:{2} ip:{3} platname:{4} platChannel:{5} scenename:{6} "
      "debug_build_ver:{7} \n {8} ",
      context);
  if (message.empty()) return;
  // At 200 lines the oldest goes first, so the list never grows past the limit here.
  if (m_errorList.size() >= kMaxErrorLines) m_errorList.pop_front();
  m_errorList.push_back(std::move(line));
}

void kaLogger::Assert(bool condition, std::string_view s, std::span<const engine::Value> p) {
  if (!condition) LogError("Assert failed! Message:\n" + std::string(s), p);
}

void kaLogger::LogStackTrace(std::string_view str) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, count);
  std::string text = std::string(str) + "\r\n";
  // Frame 0 is this function itself, so it is skipped.
  for (int i = 1; i < count; ++i) {
    // "module(method+offset) [address]": the module stands for the file name.
    const std::string symbol = symbols != nullptr ? symbols[i] : "?";
    const std::size_t open = symbol.find('(');
    const std::string file = symbol.substr(0, open);
    // "app(run+0x1a) [0x40]" gives file "app" and method "run+0x1a"; without a '(' the whole
    // symbol becomes the file.
    const std::string method = open == std::string::npos ? "" : symbol.substr(open + 1, symbol.find(')', open) - open - 1);
    text += file + " " + method + "\r\n";
  }
  // backtrace_symbols allocates the array and its strings as one block, so one free releases both.
  std::free(symbols);
  LogError(text);
}

void kaLogger::LogToMainThread(std::string_view s, std::span<const engine::Value> p) {
  // Formatting happens on the calling thread, so `p` need not outlive this call.
  Queue(LOG_TYPE::LOG, Formatted(s, p));
}

void kaLogger::LogErrorToMainThread(std::string_view s, std::span<const engine::Value> p) {
  Queue(LOG_TYPE::LOG_ERR, Formatted(s, p));
}

void kaLogger::CheckReportError() {
  ++counter;
  if (counter > 1000) counter = 0;
  // Every fifth count tries to send, unless an earlier batch is still waiting for its callback.
  if (counter % 5 == 0 && m_canTakeError) TakeErrorList();
}

void kaLogger::TakeErrorList() {
  if (m_errorList.empty()) return;
  // Cleared before Send so that the callback, even if run at once, has the last word. Until then
  // new errors gather in m_errorList.
  m_canTakeError = false;
  counter = 0;
  std::string text;
  for (const std::string& line : m_errorList) text += line + " | \n";
  m_errorList.clear();
  ErrorReportSender::Send(text, [] { m_canTakeError = true; });
}

std::string kaLogger::useMemory() {
  const struct mallinfo2 info = mallinfo2();
  // Heap blocks in use plus mmapped blocks, in whole MiB rounded down.
  return std::to_string((info.uordblks + info.hblkhd) / 1048576) + " mb";
}

void kaLogger::Reset() {
  m_errorList.clear();
  m_canTakeError = true;
  m_isInit = false;
  counter = 0;
  ErrorReportSender::Reset();
}
