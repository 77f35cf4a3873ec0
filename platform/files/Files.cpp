#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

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
  const std::string base = target.string() + ".tmp-" + std::to_string(::getpid()) + "-";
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

  // A replaced file keeps its permission bits; look before anything is written.
  struct stat existing {};
  const bool hadTarget = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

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

  if (hadTarget && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
    Log::Warning("[Files] Could not keep the permissions of " + target + ": " + ErrnoText(errno));
  }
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
