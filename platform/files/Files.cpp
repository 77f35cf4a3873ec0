#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <vector>

#include "platform/log/Log.h"

namespace Platform::Files {
namespace {

std::atomic<bool> g_flushToDisk{true};

int Flush(int fd) {
  return g_flushToDisk.load(std::memory_order_relaxed) ? ::fsync(fd) : 0;
}

std::string ErrnoText(int code) {
  return std::error_code(code, std::generic_category()).message();
}

// Hands a failure to the caller, or to the log when the caller did not ask for it, so that no
// failed write goes unnoticed.
bool Fail(std::string* error, std::string reason) {
  if (error != nullptr) {
    *error = std::move(reason);
  } else {
    Log::Warning("[Files] " + reason);
  }
  return false;
}

// What a temporary file's name has between the target's name and "<pid>-<n>".
constexpr std::string_view kTemporaryMark = ".tmp-";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Closes now and reports the result: some file systems only report write errors here.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Opens a new file next to the target under a name no one else uses. O_EXCL makes a clash with
// another process (or a leftover from a crash) visible, and the next name is tried.
int CreateTemporary(const std::filesystem::path& target, std::string& tempPath, int& errorCode) {
  static std::atomic<unsigned> counter{0};
  const std::string base =
      target.string() + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = base + std::to_string(counter.fetch_add(1));
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
      return fd;
    errorCode = errno;
    if (errorCode != EEXIST && errorCode != EINTR)
      break;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes, int& errorCode) {
  // Writes can be short (signals, a file size limit reached half-way); the next write then
  // reports the reason.
  constexpr size_t kChunk = size_t{1} << 30;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), kChunk));
    if (written < 0) {
      if (errno == EINTR)
        continue;
      errorCode = errno;
      return false;
    }
    if (written == 0) {
      errorCode = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The pid of the writer when `name` is one of our temporary files' names, else none.
std::optional<pid_t> TemporaryWriter(std::string_view name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0)
    return std::nullopt;
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size())
    return std::nullopt;
  const bool digits = std::all_of(rest.begin(), rest.end(),
                                  [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
  if (!digits || rest.find('-', dash + 1) != std::string_view::npos)
    return std::nullopt;
  pid_t pid = 0;
  const auto parsed = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (parsed.ec != std::errc() || parsed.ptr != rest.data() + dash || pid <= 0)
    return std::nullopt;
  return pid;
}

// The program name of a process as /proc gives it (the same for every run of one program),
// or none when there is no such process.
std::optional<std::string> ProgramOf(const std::string& pid) {
  return ReadFile("/proc/" + pid + "/comm");
}

}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    const int code = errno;
    if (error != nullptr)
      *error = "Could not open " + path.string() + ": " + ErrnoText(code);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error != nullptr)
      *error = path.string() + " is not a regular file";
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[64 * 1024];
  while (true) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR)
        continue;
      const int code = errno;
      if (error != nullptr)
        *error = "Could not read " + path.string() + ": " + ErrnoText(code);
      return std::nullopt;
    }
    if (count == 0)
      break;
    bytes.append(buffer, static_cast<size_t>(count));
  }
  return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error) {
  const std::string target = path.string();
  if (!path.has_filename())
    return Fail(error, "Could not write \"" + target + "\": no file name");
  std::filesystem::path folder = path.parent_path();
  if (folder.empty())
    folder = ".";

  std::string tempPath;
  int code = 0;
  FileDescriptor fd(CreateTemporary(path, tempPath, code));
  if (!fd.valid()) {
    return Fail(error, "Could not write " + target +
                           ": creating a temporary file failed: " + ErrnoText(code));
  }
  auto abandon = [&](const char* step, int failure) {
    if (fd.valid())
      fd.Close();
    ::unlink(tempPath.c_str());
    return Fail(error,
                "Could not write " + target + ": " + step + " failed: " + ErrnoText(failure));
  };

  if (!WriteAll(fd.get(), bytes, code))
    return abandon("writing", code);
  if (Flush(fd.get()) != 0)
    return abandon("flushing", errno);
  if (fd.Close() != 0)
    return abandon("closing", errno);
  if (::rename(tempPath.c_str(), target.c_str()) != 0)
    return abandon("replacing", errno);

  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() || Flush(dir.get()) != 0) {
    Log::Warning("[Files] Wrote " + target +
                 " but could not flush its folder: " + ErrnoText(errno));
  }
  return true;
}

size_t RemoveStaleTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const std::optional<std::string> ours = ProgramOf("self");
  if (!ours) {
    Log::Warning("[Files] Cannot look up processes; temporary files in " + folder.string() +
                 " are left alone");
    return 0;
  }
  const pid_t self = ::getpid();
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->symlink_status(typeError).type() != fs::file_type::regular)
      continue;
    const std::optional<pid_t> writer = TemporaryWriter(it->path().filename().native());
    if (!writer)
      continue;
    // A live pid of another program is a reused pid: its writer is gone all the same.
    if (*writer != self && ProgramOf(std::to_string(*writer)) == ours)
      continue;
    stale.push_back(it->path());
  }
  if (ec && ec != std::errc::no_such_file_or_directory)
    Log::Warning("[Files] Could not look through " + folder.string() + ": " + ec.message());

  std::vector<std::string> removed;
  for (const fs::path& path : stale) {
    std::error_code removeError;
    if (fs::remove(path, removeError)) {
      removed.push_back(path.lexically_relative(folder).string());
    } else if (removeError) {
      Log::Warning("[Files] Could not remove the stale temporary file " + path.string() + ": " +
                   removeError.message());
    }
  }
  if (!removed.empty()) {
    std::string list;
    for (const std::string& name : removed)
      list += (list.empty() ? "" : ", ") + name;
    Log::Info("[Files] Removed " + std::to_string(removed.size()) +
              " temporary files left by writers that stopped, from " + folder.string() + ": " +
              list);
  }
  return removed.size();
}

void SetFlushToDisk(bool flush) {
  g_flushToDisk.store(flush, std::memory_order_relaxed);
}

bool EnsureDirectory(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  std::error_code statError;
  if (std::filesystem::is_directory(path, statError))
    return true;
  if (!ec)
    ec = statError;
  const std::string reason =
      ec ? ec.message() : std::string("a file that is not a folder is in the way");
  return Fail(error, "Could not create the folder " + path.string() + ": " + reason);
}

}  // namespace Platform::Files
