// Reading a tool's input and replacing its output safely, for the command-line tools: the output is
// written to a temporary file created exclusively, with a unique name, in the output's directory, given
// the existing file's mode and then renamed over the output (a file with several hard links is
// rewritten in place instead). An output that is not a regular file is never replaced: a FIFO or a
// character device is written in place, anything else (a symbolic link, a directory) is refused. On
// Windows the same holds with the system's counterparts: a device or pipe is written in place, a
// reparse point refused, the temporary file is created with CREATE_NEW and moved over the output with
// MoveFileEx, keeping the existing attributes.
#include "officecomp/tools/FileIO.h"


#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace officecomp::tools {

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

#ifdef _WIN32
// The reason for a Win32 error, in the words the POSIX build uses for the same cases.
std::string Reason(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_NETPATH: return Reason(ENOENT);
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION: return Reason(EACCES);
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS: return Reason(EEXIST);
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL: return Reason(ENOSPC);
  case ERROR_WRITE_PROTECT: return Reason(EROFS);
  default: return "system error " + std::to_string(error);
  }
}

// Closes a handle when it goes out of scope.
class THandle {
public:
  explicit THandle(HANDLE h) : FHandle(h) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() { Close(); }
  HANDLE Get() const { return FHandle; }
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  bool Close() {
    bool ok = !Valid() || ::CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
    return ok;
  }

private:
  HANDLE FHandle;
};

// Reads all of h; false with the last error set on a read error (a closed pipe is the end).
bool ReadAll(HANDLE h, std::string& data) {
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h, buffer, sizeof buffer, &n, nullptr)) return ::GetLastError() == ERROR_BROKEN_PIPE;
    if (n == 0) return true;
    data.append(buffer, n);
  }
}

bool WriteAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30)), n = 0;
    if (!::WriteFile(h, data.data(), chunk, &n, nullptr)) return false;
    data.remove_prefix(n);
  }
  return true;
}

std::optional<std::string> ReadInput(const std::string& path, std::string& error) {
  std::string data;
  if (path == "-") {
    if (!ReadAll(::GetStdHandle(STD_INPUT_HANDLE), data)) {
      error = Reason(::GetLastError());
      return std::nullopt;
    }
    return data;
  }
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = Reason(EISDIR);
    return std::nullopt;
  }
  THandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || !ReadAll(file.Get(), data)) {
    error = Reason(::GetLastError());
    return std::nullopt;
  }
  return data;
}

std::size_t LastSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

// A regular file with more than one name is rewritten in place, so that every name keeps seeing it:
// under an exclusive lock, with the old bytes put back when the new ones cannot all be written.
std::string WriteHardLinked(HANDLE h, const std::string& data) {
  OVERLAPPED whole{};
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
    return Reason(::GetLastError());
  std::string old;
  DWORD error = ReadAll(h, old) ? 0 : ::GetLastError();
  auto replace = [&](std::string_view bytes) {
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(h) && WriteAll(h, bytes) &&
           ::FlushFileBuffers(h);
  };
  if (error == 0 && !replace(data)) {
    error = ::GetLastError();
    replace(old);
  }
  ::UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  return error == 0 ? std::string() : Reason(error);
}

// Writes `data` to the output path: "-" is standard output, a device or pipe is written in place, a
// regular file or a new path is replaced through a temporary file created exclusively (CREATE_NEW) and
// moved over the output. Returns the reason on failure, empty on success; nothing is left behind on
// failure.
std::string WriteOutput(const std::string& path, const std::string& data, std::string_view Tool) {
  if (path == "-") {
    if (!WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), data)) return Reason(::GetLastError());
    return {};
  }
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) return Reason(::GetLastError());
  if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return "is a symbolic link (give the file it points to)";
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Reason(EISDIR);
  if (exists) {
    THandle existing(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!existing.Valid()) return Reason(::GetLastError());
    if (::GetFileType(existing.Get()) != FILE_TYPE_DISK) {
      if (!WriteAll(existing.Get(), data)) return Reason(::GetLastError());
      return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(existing.Get(), &info)) return Reason(::GetLastError());
    if (info.nNumberOfLinks > 1) return WriteHardLinked(existing.Get(), data);
  }

  const std::size_t separator = LastSeparator(path);
  const std::string prefix =
      (separator == std::string::npos ? std::string() : path.substr(0, separator + 1)) + "." +
      path.substr(separator == std::string::npos ? 0 : separator + 1) + "." + std::string(Tool) + "-";
  std::random_device entropy;
  std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy() ^ ::GetCurrentProcessId());
  // The existing file's attributes that describe it rather than its state (not read-only, which would
  // refuse the replacement anyway).
  DWORD kept = exists ? attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
                      : 0;
  if (kept == 0) kept = FILE_ATTRIBUTE_NORMAL;
  std::string temporary;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    temporary = prefix + suffix;
    h = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kept, nullptr);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return Reason(::GetLastError());
  }
  if (h == INVALID_HANDLE_VALUE) return Reason(EEXIST);
  THandle file(h);
  auto fail = [&](DWORD error) {
    file.Close();
    ::DeleteFileA(temporary.c_str());
    return Reason(error);
  };
  if (!WriteAll(file.Get(), data) || !::FlushFileBuffers(file.Get())) return fail(::GetLastError());
  if (!file.Close()) return fail(::GetLastError());
  if (!::MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(::GetLastError());
  return {};
}
#else
// Reads all of fd; false with errno set on a read error.
bool ReadAll(int fd, std::string& data) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

// The input's bytes, or the system's reason why they cannot be read.
std::optional<std::string> ReadInput(const std::string& path, std::string& error) {
  std::string data;
  if (path == "-") {
    if (!ReadAll(STDIN_FILENO, data)) {
      error = Reason(errno);
      return std::nullopt;
    }
    return data;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason(errno);
    return std::nullopt;
  }
  bool ok = ReadAll(fd, data);
  int readError = errno;
  ::close(fd);
  if (!ok) {
    error = Reason(readError);
    return std::nullopt;
  }
  return data;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// A regular file with more than one name is rewritten in place, so that every name keeps seeing it:
// under an exclusive lock, with the old bytes put back when the new ones cannot all be written.
std::string WriteHardLinked(const std::string& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  std::string old;
  int error = 0;
  if (::flock(fd, LOCK_EX) != 0 || !ReadAll(fd, old)) error = errno;
  auto replace = [&](std::string_view bytes) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && ::ftruncate(fd, 0) == 0 && WriteAll(fd, bytes) &&
           ::fsync(fd) == 0;
  };
  if (error == 0 && !replace(data)) {
    error = errno;
    replace(old);
  }
  ::close(fd);
  return error == 0 ? std::string() : Reason(error);
}

// Writes `data` to the output path: "-" is standard output, a FIFO or character device is written in
// place, a regular file or a new path is replaced through an exclusive temporary file. Returns the
// system's reason on failure, empty on success; nothing is left behind on failure.
std::string WriteOutput(const std::string& path, const std::string& data, std::string_view Tool) {
  if (path == "-") {
    if (!WriteAll(STDOUT_FILENO, data)) return Reason(errno);
    return {};
  }
  struct stat existing {};
  bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return Reason(errno);
  if (exists && S_ISLNK(existing.st_mode)) return "is a symbolic link (give the file it points to)";
  if (exists && S_ISDIR(existing.st_mode)) return Reason(EISDIR);
  if (exists && (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode))) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Reason(errno);
    bool ok = WriteAll(fd, data);
    int error = errno;
    ::close(fd);
    return ok ? std::string() : Reason(error);
  }
  if (exists && !S_ISREG(existing.st_mode)) return "is not a regular file";
  if (exists && existing.st_nlink > 1) return WriteHardLinked(path, data);

  const std::string directory = DirectoryOf(path);
  const std::string prefix = directory + "/." + BaseNameOf(path) + "." + std::string(Tool) + "-";
  std::random_device entropy;
  std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy() ^
                         static_cast<std::uint64_t>(::getpid()));
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    temporary = prefix + suffix;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return Reason(errno);
  }
  if (fd < 0) return Reason(EEXIST);

  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return Reason(error);
  };
  mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
  if (exists && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) mode &= ~static_cast<mode_t>(06000);
  if (::fchmod(fd, mode) != 0) return fail(errno);
  if (!WriteAll(fd, data)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return Reason(error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return Reason(error);
  }
  return {};
}

#endif

} // namespace

std::optional<std::string> ReadToolInput(const std::string& Path, std::string& Error) {
  return ReadInput(Path, Error);
}

std::string WriteToolOutput(const std::string& Path, const std::string& Data, std::string_view Tool) {
  return WriteOutput(Path, Data, Tool);
}

} // namespace officecomp::tools
