#include "core/binfile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace prombin {

namespace fs = std::filesystem;

namespace {

// Large writes in pieces the system takes whole on every platform.
constexpr std::size_t kChunk = std::size_t{1} << 30;

// Whatever stands at the path counts unless it is a directory; a link counts
// by its target, so a dangling link does not count.
bool FileStands(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

enum class CreateResult { created, nameTaken, failed };

#ifdef _WIN32

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                       static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), size);
  return wide;
}

class NewFile {
public:
  CreateResult Create(const std::string& path) {
    name_ = Wide(path);
    if (name_.empty()) return CreateResult::failed;
    // CREATE_NEW: never opens or empties something that is already there.
    handle_ = CreateFileW(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) return CreateResult::created;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::nameTaken
                                                                       : CreateResult::failed;
  }

  bool Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      DWORD written = 0;
      const DWORD piece = static_cast<DWORD>(std::min(size, kChunk));
      if (!WriteFile(handle_, data, piece, &written, nullptr) || written == 0) return false;
      data += written;
      size -= written;
    }
    return true;
  }

  bool FlushAndClose() {
    const bool flushed = FlushFileBuffers(handle_) != 0;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return flushed && closed;
  }

  void Remove() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
    }
    DeleteFileW(name_.c_str());
  }

private:
  std::wstring name_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

fs::path ToPath(const std::string& utf8) { return fs::path(Wide(utf8)); }

#else

class NewFile {
public:
  CreateResult Create(const std::string& path) {
    name_ = path;
    // O_EXCL: never opens or empties something already there, and never
    // follows a link, dangling or not.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return CreateResult::created;
    return errno == EEXIST ? CreateResult::nameTaken : CreateResult::failed;
  }

  bool Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, std::min(size, kChunk));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  bool FlushAndClose() {
    const bool flushed = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return flushed && closed && FlushFolder();
  }

  void Remove() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    ::unlink(name_.c_str());
  }

private:
  // The new name is written in the folder: flushed too, or a power cut right
  // after "saved" could lose it.
  bool FlushFolder() const {
    const std::string folder = fs::path(name_).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL: a file system that has no folder to flush.
    const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return flushed;
  }

  std::string name_;
  int fd_ = -1;
};

fs::path ToPath(const std::string& utf8) { return fs::path(utf8); }

#endif

using TNextPiece = std::function<std::span<const std::uint8_t>()>;

// The steps after the first existence test, common to the entry points.
TSaveOutcome WriteNewFile(const std::string& path, const fs::path& fsPath, const TNextPiece& next) {
  NewFile file;
  switch (file.Create(path)) {
  case CreateResult::created:
    break;
  case CreateResult::nameTaken:
    // Something appeared since the first test, or a link that leads nowhere.
    return FileStands(fsPath) ? TSaveOutcome::soExists : TSaveOutcome::soNotSaved;
  case CreateResult::failed:
    return TSaveOutcome::soNotSaved;
  }

  // A half-written image would be burnt as if whole: remove it instead.
  bool written = true;
  try {
    for (std::span<const std::uint8_t> piece = next(); written && !piece.empty(); piece = next()) {
      written = file.Write(piece.data(), piece.size());
    }
  } catch (...) {
    file.Remove();
    throw;
  }
  if (!written || !file.FlushAndClose()) {
    file.Remove();
    return TSaveOutcome::soNotSaved;
  }

  return FileStands(fsPath) ? TSaveOutcome::soSaved : TSaveOutcome::soNotSaved;
}

// The image as one piece.
TNextPiece Whole(const TBinImage& image) {
  return [&image, given = false]() mutable {
    if (given) return std::span<const std::uint8_t>();
    given = true;
    return std::span<const std::uint8_t>(image);
  };
}

} // namespace

TSaveOutcome SaveBinFile(const std::string& path, const TItemList& items) {
  const fs::path fsPath = ToPath(path);
  if (FileStands(fsPath)) {
    return TSaveOutcome::soExists;
  }
  // Every item is converted before anything is created, so a faulty one leaves no file.
  const TBinImage image = BuildBinImage(items);
  return WriteNewFile(path, fsPath, Whole(image));
}

TSaveOutcome SaveBinImage(const std::string& path, const TBinImage& image) {
  const fs::path fsPath = ToPath(path);
  if (FileStands(fsPath)) {
    return TSaveOutcome::soExists;
  }
  return WriteNewFile(path, fsPath, Whole(image));
}

TSaveOutcome SaveBinPieces(const std::string& path, const TNextPiece& next) {
  const fs::path fsPath = ToPath(path);
  if (FileStands(fsPath)) {
    return TSaveOutcome::soExists;
  }
  return WriteNewFile(path, fsPath, next);
}

} // namespace prombin
