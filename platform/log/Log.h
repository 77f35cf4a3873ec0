// The engine log: one call per message with a component prefix in the text ("[Ad] ...").
// Listeners on the main thread get every message (messages from other threads are queued and
// handed over at the end of the frame); threaded listeners are called on the logging thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

enum class LogType { Log, Warning, Error, Exception };

struct LogEntry {
  LogType type = LogType::Log;
  std::string message;
  std::string stackTrace;
};

using LogListener = std::function<void(const LogEntry&)>;

class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  /// An exception caught by the caller; logged as an error with the exception's text.
  static void Exception(std::string_view message);
  static void Write(LogType type, std::string_view message);

  /// Whether messages of a type carry a stack trace (all do by default).
  static void SetStackTraceEnabled(LogType type, bool enabled);
  static bool StackTraceEnabled(LogType type);

  /// Main-thread listeners; the id removes one again.
  static int AddListener(LogListener listener);
  /// Listeners called on whatever thread logs; they must be thread-safe.
  static int AddThreadedListener(LogListener listener);
  static void RemoveListener(int id);

  /// The size at which the log file is moved to "<path>.1" (replacing the older one) and a new
  /// file begins, so the log never grows past about twice this on disk.
  static constexpr uint64_t kDefaultFileLimit = uint64_t{1} << 20;

  /// Mirrors messages into a file (appended); an empty path stops mirroring. A file already at
  /// the size limit is moved aside first; while writing, the file is moved aside whenever a
  /// message brings it to the limit.
  static bool OpenFile(const std::string& path);
  /// The size limit of the log file (0 for none); kDefaultFileLimit until changed, and again
  /// after Reset.
  static void SetFileLimit(uint64_t bytes);
  /// Whether messages are echoed to standard error.
  static void SetConsoleEcho(bool enabled);

  /// Folders whose paths messages name relatively: each occurrence of `folder` + "/" becomes
  /// `shownAs` (the data folder "", its cache "cache/"), so a report or an event never carries
  /// where on the device the player's files are. Longer folders are matched first.
  static void ShowFolderAs(const std::string& folder, const std::string& shownAs);

  /// Marks the calling thread as the main thread.
  static void BindMainThread();
  static bool OnMainThread();
  /// Hands messages logged from other threads to the main-thread listeners.
  static void DeliverPending();
  /// Drops every listener and the file; for a fresh engine.
  static void Reset();
};

}  // namespace Platform
