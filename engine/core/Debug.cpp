/*
 * Passes each log line through Write, which sends it to stderr, to the live captures and then to
 * the application's log events. A line from the main thread reaches logMessageReceived at once,
 * while one from another thread waits in a queue until DeliverQueued runs. Captures and queue have
 * separate locks, and event handlers are called with neither held, so they may log themselves. A
 * per-thread depth counter limits how far such nested logging goes.
 */
#include "engine/core/Debug.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "engine/core/Application.h"

namespace engine {
namespace {

struct QueuedLine {
  LogType type;
  std::string message;
};

// Never destroyed: threads may log while statics are torn down.
struct LogState {
  std::atomic<bool> console{true};
  // Starts as whichever thread first touches the log state and holds until SetMainThread replaces
  // it.
  std::thread::id mainThread = std::this_thread::get_id();
  std::mutex captureLock;
  // Not owned: each Capture adds itself on construction and removes itself on destruction, under
  // captureLock.
  std::vector<Debug::Capture*> captures;
  // Lines from other threads waiting for the main thread; swapped out whole
  // by DeliverQueued so the lock is held only for the swap.
  std::mutex queueLock;
  std::vector<QueuedLine> queue;
};

LogState& State() {
  static LogState* state = new LogState();
  return *state;
}

// Handlers that log would otherwise recurse without end.
thread_local int dispatchDepth = 0;
// With a handler that logs on every call, the Writes at depths 0 to 3 are dispatched; the fifth,
// at depth 4, reaches only the console and the captures.
constexpr int kMaxDispatchDepth = 4;

// Handlers get this shared empty string as their stack trace argument, as no trace is collected
// here.
const std::string& EmptyStackTrace() {
  static const std::string* empty = new std::string();
  return *empty;
}

void WriteConsole(LogType type, const std::string& message) {
  std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), message.c_str());
}

}  // namespace

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }
void Debug::LogException(const std::exception& exception) { Write(LogType::Exception, exception.what()); }
void Debug::LogException(std::string_view message) { Write(LogType::Exception, message); }

// A failed condition is only logged; the caller carries on.
void Debug::Assert(bool condition, std::string_view message) {
  if (!condition) Write(LogType::Assert, message);
}

// A macro because va_start has to be used inside the variadic function itself.
#define ENGINE_LOG_FORMATTED(type)        \
  std::va_list args;                      \
  va_start(args, format);                 \
  std::string text = FormatV(format, args); \
  va_end(args);                           \
  Write(type, text)

void Debug::LogFormat(const char* format, ...) { ENGINE_LOG_FORMATTED(LogType::Log); }
void Debug::LogWarningFormat(const char* format, ...) { ENGINE_LOG_FORMATTED(LogType::Warning); }
void Debug::LogErrorFormat(const char* format, ...) { ENGINE_LOG_FORMATTED(LogType::Error); }

#undef ENGINE_LOG_FORMATTED

std::string Debug::Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

std::string Debug::FormatV(const char* format, std::va_list args) {
  std::va_list copy;
  // The measuring pass uses up a va_list, so it works on a copy and leaves args for the second
  // pass. After that the caller may only call va_end on args.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // Covers both an empty result and a negative length, which reports a formatting error.
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  // For "%d/%d" with 3 and 10 the length is 4, and the size passed is 5 to make room for the
  // terminator, which falls on the string's own.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

void Debug::Write(LogType type, std::string_view message) {
  LogState& state = State();
  // A string_view need not be null-terminated, while the console output needs a C string and the
  // queue needs its own text.
  const std::string text(message);
  if (state.console.load(std::memory_order_relaxed)) WriteConsole(type, text);
  {
    // Holding captureLock keeps a capture from being destroyed in the middle of Record, because
    // its destructor takes the same lock. Record then takes the capture's own lock, so the order
    // is always captureLock first.
    std::lock_guard<std::mutex> guard(state.captureLock);
    for (Capture* capture : state.captures) capture->Record(type, text);
  }
  if (dispatchDepth >= kMaxDispatchDepth) return;
  ++dispatchDepth;
  Application::logMessageReceivedThreaded().Invoke(text, EmptyStackTrace(), type);
  if (IsMainThread()) {
    Application::logMessageReceived().Invoke(text, EmptyStackTrace(), type);
  } else {
    std::lock_guard<std::mutex> guard(state.queueLock);
    state.queue.push_back(QueuedLine{type, text});
  }
  --dispatchDepth;
}

void Debug::DeliverQueued() {
  LogState& state = State();
  std::vector<QueuedLine> lines;
  {
    std::lock_guard<std::mutex> guard(state.queueLock);
    if (state.queue.empty()) return;
    lines.swap(state.queue);
  }
  // Counts as one dispatch level, so lines logged by these handlers are nested ones. Only
  // logMessageReceived is raised, since Write already raised the threaded event on the logging
  // thread.
  ++dispatchDepth;
  for (const QueuedLine& line : lines) {
    Application::logMessageReceived().Invoke(line.message, EmptyStackTrace(), line.type);
  }
  --dispatchDepth;
}

void Debug::SetConsoleOutput(bool enabled) { State().console.store(enabled, std::memory_order_relaxed); }
bool Debug::consoleOutput() { return State().console.load(std::memory_order_relaxed); }

// Call this before other threads log: the id is written without a lock, and IsMainThread reads it
// from whichever thread asks.
void Debug::SetMainThread() { State().mainThread = std::this_thread::get_id(); }
bool Debug::IsMainThread() { return std::this_thread::get_id() == State().mainThread; }

Debug::Capture::Capture() {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.captureLock);
  state.captures.push_back(this);
}

Debug::Capture::~Capture() {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.captureLock);
  state.captures.erase(std::remove(state.captures.begin(), state.captures.end(), this),
                       state.captures.end());
}

void Debug::Capture::Record(LogType type, std::string_view message) {
  std::lock_guard<std::mutex> guard(lock_);
  lines_.push_back(Line{type, std::string(message)});
}

// Returns a copy, because other threads may append as soon as the lock is released.
std::vector<Debug::Line> Debug::Capture::lines() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lines_;
}

// An empty text is found in every line, so this then asks whether a line of that type exists.
bool Debug::Capture::Contains(std::string_view text, LogType type) const {
  std::lock_guard<std::mutex> guard(lock_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
    return line.type == type && line.message.find(text) != std::string::npos;
  });
}

bool Debug::Capture::Contains(std::string_view text) const {
  std::lock_guard<std::mutex> guard(lock_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& line) { return line.message.find(text) != std::string::npos; });
}

int Debug::Capture::Count(LogType type) const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.type == type; }));
}

void Debug::Capture::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  lines_.clear();
}

}  // namespace engine
