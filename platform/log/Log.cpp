/*
 * Turns each message into an entry, with known folder paths replaced and a stack trace when its
 * type asks for one, then passes it to standard error, the log file and the listeners. One
 * process-wide state behind one mutex holds the settings, the listeners and the queue. Listeners
 * are called with the mutex released. Entries logged off the main thread wait in the queue until
 * DeliverPending hands them to the main-thread listeners.
 */
#include "platform/log/Log.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace Platform {
namespace {

struct Listener {
  int id;
  bool threaded;
  LogListener fn;
};

// Guarded by its mutex, which is not recursive: helpers that take the state by reference expect it
// held and must not call back into Log.
struct LogState {
  std::mutex mutex;
  std::vector<Listener> listeners;
  int nextId = 1;
  std::deque<LogEntry> pending;
  std::ofstream file;
  std::string filePath;
  // Counted from the bytes written, starting at the size OpenFile found, so no message costs a
  // file system query.
  uint64_t fileSize = 0;
  uint64_t fileLimit = Log::kDefaultFileLimit;
  // The size at which the file is next moved aside; further on after a move failed.
  uint64_t rotateAt = Log::kDefaultFileLimit;
  bool echo = true;
  // Indexed by the numeric value of LogType; a new type needs a longer array here and in Reset.
  std::array<bool, 4> traces{true, true, true, true};
  // Folder + "/" and what it is shown as, longest first.
  std::vector<std::pair<std::string, std::string>> shownFolders;
  // The thread that first touches the state counts as the main one until BindMainThread or Reset
  // says otherwise.
  std::thread::id mainThread = std::this_thread::get_id();
};

LogState& State() {
  // Built on first use, so logging already works while other static objects are being constructed.
  static LogState state;
  return state;
}

const char* Tag(LogType type) {
  switch (type) {
    case LogType::Log:
      return "I";
    case LogType::Warning:
      return "W";
    case LogType::Error:
      return "E";
    case LogType::Exception:
      return "X";
  }
  return "?";
}

/// One frame as "module+0xoffset" (and the symbol when the module exports one): the module's
/// file name only, so a trace never carries the folder the game was built or installed in,
/// and an offset into the module that addr2line takes as it stands.
std::string DescribeFrame(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
    return "?";
  const std::string_view path = info.dli_fname;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  std::string frame(path.substr(path.find_last_of('/') + 1));
  // An address 0x7f10001a20 in a module loaded at 0x7f10000000 gives +0x1a20.
  const auto offset =
      reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  std::array<char, 24> hex{};
  std::snprintf(hex.data(), hex.size(), "+0x%" PRIxPTR, offset);
  frame += hex.data();
  if (info.dli_sname != nullptr) {
    frame += " (";
    frame += info.dli_sname;
    frame += ')';
  }
  return frame;
}

std::string CaptureStackTrace() {
  // At most 24 frames are captured, so a trace has up to 21 lines, the innermost call first.
  std::array<void*, 24> frames{};
  const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  std::string trace;
  // Skip the logger's own frames.
  for (int i = 3; i < count; ++i) {
    trace += DescribeFrame(frames[static_cast<size_t>(i)]);
    trace += '\n';
  }
  return trace;
}

// Moves the log file to "<path>.1" (the one before that goes) and starts an empty one. Called
// with the lock held, so a failure is told on standard error, not through the log.
void RotateFile(LogState& s) {
  if (s.file.is_open())
    s.file.close();
  // The error_code form reports a failed move here instead of throwing out of a logging call.
  std::error_code ec;
  std::filesystem::rename(s.filePath, s.filePath + ".1", ec);
  if (ec) {
    std::cerr << "[W] [Log] Could not move " << s.filePath << " aside (" << ec.message()
              << "); it grows on\n";
    s.file.open(s.filePath, std::ios::app);
    // Puts the next try one whole limit further on: a move that fails at 1 MiB is tried again at 2
    // MiB, not on the next message.
    s.rotateAt = s.fileSize + s.fileLimit;
    return;
  }
  s.file.open(s.filePath, std::ios::trunc);
  s.fileSize = 0;
  s.rotateAt = s.fileLimit;
}

void WriteToFile(LogState& s, const LogEntry& entry) {
  std::string line = std::string("[") + Tag(entry.type) + "] ";
  line += entry.message;
  line += '\n';
  s.file << line;
  // Plain messages may stay in the stream's buffer; warnings and worse are pushed out at once, so
  // they are not lost if the process dies next.
  if (entry.type != LogType::Log)
    s.file.flush();
  // The tag and the newline count too: a message of 10 bytes adds 15.
  s.fileSize += line.size();
  if (s.fileLimit > 0 && s.fileSize >= s.rotateAt)
    RotateFile(s);
}

void Dispatch(const LogEntry& entry, bool mainThread) {
  // Copies of the listeners are called after the lock is released, so one may log, add or remove
  // listeners without a deadlock.
  std::vector<LogListener> direct;
  {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo)
      std::cerr << '[' << Tag(entry.type) << "] " << entry.message << '\n';
    if (s.file.is_open())
      WriteToFile(s, entry);
    for (const Listener& l : s.listeners) {
      if (l.threaded)
        direct.push_back(l.fn);
    }
    if (mainThread) {
      for (const Listener& l : s.listeners) {
        if (!l.threaded)
          direct.push_back(l.fn);
      }
    } else {
      // Queued even when no main-thread listener exists yet; one added before the next
      // DeliverPending still gets it.
      s.pending.push_back(entry);
    }
  }
  for (const LogListener& fn : direct)
    fn(entry);
}

}  // namespace

void Log::Info(std::string_view message) {
  Write(LogType::Log, message);
}
void Log::Warning(std::string_view message) {
  Write(LogType::Warning, message);
}
void Log::Error(std::string_view message) {
  Write(LogType::Error, message);
}
void Log::Exception(std::string_view message) {
  Write(LogType::Exception, message);
}

namespace {

std::string WithFoldersShown(std::string_view message) {
  std::string text(message);
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  for (const auto& [folder, shownAs] : s.shownFolders) {
    // The search goes on behind the inserted text, so a replacement that contains the folder
    // itself is not replaced again and the loop ends.
    for (size_t at = text.find(folder); at != std::string::npos;
         at = text.find(folder, at + shownAs.size())) {
      text.replace(at, folder.size(), shownAs);
    }
  }
  return text;
}

}  // namespace

void Log::ShowFolderAs(const std::string& folder, const std::string& shownAs) {
  if (folder.empty())
    return;
  std::string key = folder;
  // Trailing slashes are cut and one is put back, so "/data/app" and "/data/app//" give the same
  // key, "/data/app/", which does not match inside "/data/apple".
  while (key.size() > 1 && key.back() == '/')
    key.pop_back();
  key += '/';
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.shownFolders, [&](const auto& entry) { return entry.first == key; });
  s.shownFolders.emplace_back(std::move(key), shownAs);
  // With "/data/app/" first, a path in "/data/app/cache/" would lose its beginning before the
  // longer folder could match.
  std::stable_sort(s.shownFolders.begin(), s.shownFolders.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void Log::Write(LogType type, std::string_view message) {
  LogEntry entry{type, WithFoldersShown(message), {}};
  // Taken here, on the logging thread, since a queued entry is delivered from another stack.
  if (StackTraceEnabled(type))
    entry.stackTrace = CaptureStackTrace();
  Dispatch(entry, OnMainThread());
}

void Log::SetStackTraceEnabled(LogType type, bool enabled) {
  std::lock_guard lock(State().mutex);
  State().traces[static_cast<size_t>(type)] = enabled;
}

bool Log::StackTraceEnabled(LogType type) {
  std::lock_guard lock(State().mutex);
  return State().traces[static_cast<size_t>(type)];
}

static int AddListenerImpl(LogListener listener, bool threaded) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Ids count up and Reset does not restart them, so an id kept from before a Reset cannot remove
  // a newer listener.
  const int id = s.nextId++;
  s.listeners.push_back({id, threaded, std::move(listener)});
  return id;
}

int Log::AddListener(LogListener listener) {
  return AddListenerImpl(std::move(listener), false);
}
int Log::AddThreadedListener(LogListener listener) {
  return AddListenerImpl(std::move(listener), true);
}

void Log::RemoveListener(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // An unknown id is ignored. A copy already taken by a dispatch on another thread may still run
  // after this returns.
  std::erase_if(s.listeners, [id](const Listener& l) { return l.id == id; });
}

bool Log::OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open())
    s.file.close();
  s.filePath = path;
  if (path.empty())
    return true;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // A file that does not exist yet makes file_size fail, which counts as empty.
  s.fileSize = ec ? 0 : size;
  s.rotateAt = s.fileLimit;
  if (s.fileLimit > 0 && s.fileSize >= s.rotateAt) {
    RotateFile(s);
  } else {
    s.file.open(path, std::ios::app);
  }
  return s.file.is_open();
}

void Log::SetFileLimit(uint64_t bytes) {
  std::lock_guard lock(State().mutex);
  State().fileLimit = bytes;
  // Applies from the next written line: with 150 bytes in the file and a new limit of 100, that
  // line moves the file aside.
  State().rotateAt = bytes;
}

void Log::SetConsoleEcho(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().echo = enabled;
}

void Log::BindMainThread() {
  std::lock_guard lock(State().mutex);
  State().mainThread = std::this_thread::get_id();
}

bool Log::OnMainThread() {
  std::lock_guard lock(State().mutex);
  return State().mainThread == std::this_thread::get_id();
}

void Log::DeliverPending() {
  LogState& s = State();
  {
    // Most frames log nothing: the containers below are not built for them.
    std::lock_guard lock(s.mutex);
    if (s.pending.empty())
      return;
  }
  std::deque<LogEntry> entries;
  std::vector<LogListener> listeners;
  {
    std::lock_guard lock(s.mutex);
    // Entries queued while the listeners run land in the emptied queue and wait for the next call.
    entries.swap(s.pending);
    for (const Listener& l : s.listeners) {
      if (!l.threaded)
        listeners.push_back(l.fn);
    }
  }
  for (const LogEntry& e : entries) {
    for (const LogListener& fn : listeners)
      fn(e);
  }
}

// The console echo setting is kept as it was, and the calling thread becomes the main thread.
void Log::Reset() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.listeners.clear();
  s.pending.clear();
  if (s.file.is_open())
    s.file.close();
  s.filePath.clear();
  s.fileLimit = kDefaultFileLimit;
  s.rotateAt = kDefaultFileLimit;
  s.traces = {true, true, true, true};
  s.shownFolders.clear();
  s.mainThread = std::this_thread::get_id();
}

}  // namespace Platform
