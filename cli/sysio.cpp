#include "cli/sysio.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace prombin::cli {

namespace {

// What OpenForReading returns for a folder where the system cannot open one.
constexpr int kFolder = -2;

// Reads at most this much per call, so growing the buffer never zero-fills far ahead.
constexpr std::size_t kReadPiece = std::size_t{4} << 20;

#ifdef _WIN32

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(size, 1)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back(); // the terminating zero
  return utf8;
}

int OpenForReading(const std::string& name) {
  const std::wstring wide = Wide(name);
  // A folder cannot be opened at all here; report it as POSIX's read() does.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return kFolder;
  }
  return ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

long ReadSome(int fd, std::uint8_t* buffer, std::size_t size) {
  return ::_read(fd, buffer, static_cast<unsigned>(size));
}

long WriteSome(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(std::min(size, std::size_t{1} << 30)));
}

void CloseFile(int fd) { ::_close(fd); }

std::size_t RegularFileSize(int fd) {
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return 0;
  return static_cast<std::size_t>(info.st_size);
}

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

#else

int OpenForReading(const std::string& name) { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC); }

long ReadSome(int fd, std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

long WriteSome(int fd, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t written = ::write(fd, data, std::min(size, std::size_t{1} << 30));
    if (written >= 0 || errno != EINTR) return static_cast<long>(written);
  }
}

void CloseFile(int fd) { ::close(fd); }

std::size_t RegularFileSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::size_t>(info.st_size);
}

constexpr int kStandardInput = STDIN_FILENO;
constexpr int kStandardOutput = STDOUT_FILENO;

#endif

} // namespace

TInputFile::TInputFile(const std::string& name) {
  if (name == "-") {
    fd_ = kStandardInput;
    return;
  }
  fd_ = OpenForReading(name);
  if (fd_ == kFolder) {
    fd_ = -1;
    folder_ = true;
  } else if (fd_ < 0) {
    error_ = errno;
  }
  owned_ = fd_ >= 0;
}

TInputFile::TInputFile(TInputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_),
      owned_(std::exchange(other.owned_, false)), folder_(other.folder_) {}

TInputFile::~TInputFile() {
  if (owned_ && fd_ >= 0) CloseFile(fd_);
}

std::size_t TInputFile::RegularSize() const { return folder_ ? 0 : RegularFileSize(fd_); }

TReadOutcome TInputFile::ReadAll(std::vector<std::uint8_t>& bytes, std::size_t limit) {
  if (folder_) {
    error_ = EISDIR;
    return TReadOutcome::roFailed;
  }
  const std::size_t start = bytes.size();
  const std::size_t hint = RegularSize();
  if (hint > limit) return TReadOutcome::roTooBig;
  const auto grow = [&](std::size_t capacity) {
    bytes.reserve(capacity);
    PreferLargePages(bytes.data(), bytes.capacity());
  };
  grow(start + hint + 1); // + 1: the read that finds the end needs room
  for (;;) {
    if (bytes.size() - start > limit) {
      bytes.resize(start);
      return TReadOutcome::roTooBig;
    }
    if (bytes.size() == bytes.capacity()) {
      grow(std::min(std::max(bytes.capacity() * 2, kReadPiece), start + limit + 1));
    }
    const std::size_t done = bytes.size();
    const std::size_t want = std::min(bytes.capacity() - done, kReadPiece);
    bytes.resize(done + want);
    const long got = ReadSome(fd_, bytes.data() + done, want);
    if (got < 0) {
      error_ = errno;
      bytes.resize(start);
      return TReadOutcome::roFailed;
    }
    bytes.resize(done + static_cast<std::size_t>(got));
    if (got == 0) return TReadOutcome::roRead;
  }
}

long TInputFile::ReadPiece(std::vector<std::uint8_t>& bytes, std::size_t most) {
  if (folder_) {
    error_ = EISDIR;
    return -1;
  }
  const std::size_t done = bytes.size();
  bytes.resize(done + most);
  const long got = ReadSome(fd_, bytes.data() + done, most);
  if (got < 0) error_ = errno;
  bytes.resize(done + static_cast<std::size_t>(std::max(got, 0L)));
  return got;
}

void PreferLargePages(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kPage = 4096;
  if (size < (std::size_t{4} << 20)) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE); // only advice
#else
  (void)data;
  (void)size;
#endif
}

std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  if (!arguments.empty() || argc == 0) return arguments;
#endif
  return std::vector<std::string>(argv, argv + argc);
}

void PrepareStandardStreams() {
#ifdef _WIN32
  ::_setmode(kStandardInput, _O_BINARY);
  ::_setmode(kStandardOutput, _O_BINARY);
  ::_setmode(2, _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#endif
}

bool StandardOutputIsTerminal() {
#ifdef _WIN32
  return ::_isatty(kStandardOutput) != 0;
#else
  return ::isatty(kStandardOutput) != 0;
#endif
}

int WriteStandardOutput(const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const long written = WriteSome(kStandardOutput, at, size);
    if (written < 0) return errno;
    at += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

std::string ErrorText(int error) {
  switch (error) {
  case ENOENT: return "arquivo ou pasta não encontrado";
  case EACCES:
  case EPERM: return "permissão negada";
  case EISDIR: return "é uma pasta";
  case ENOTDIR: return "uma parte do caminho não é uma pasta";
  case ENAMETOOLONG: return "nome longo demais";
#ifdef ELOOP
  case ELOOP: return "links simbólicos demais no caminho";
#endif
  case EMFILE:
  case ENFILE: return "arquivos abertos demais";
  case ENOSPC: return "sem espaço no dispositivo";
#ifdef EDQUOT
  case EDQUOT: return "cota de disco esgotada";
#endif
  case EFBIG: return "arquivo grande demais";
  case EROFS: return "sistema de arquivos só de leitura";
  case EIO: return "erro de entrada/saída";
  case EPIPE: return "o leitor do pipe foi fechado";
  case EBADF: return "descritor de arquivo inválido";
  default: return "erro do sistema " + std::to_string(error);
  }
}


#ifdef _WIN32

TPathKind PathKind(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::pkNothing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TPathKind::pkFolder : TPathKind::pkOther;
}

int PlaceNewFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING a name already taken is refused.
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  switch (GetLastError()) {
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS: return EEXIST;
  case ERROR_ACCESS_DENIED: return EACCES;
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND: return ENOENT;
  case ERROR_DISK_FULL: return ENOSPC;
  default: return EIO;
  }
}

bool RemoveFile(const std::string& name) { return DeleteFileW(Wide(name).c_str()) != 0; }

#else

TPathKind PathKind(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return TPathKind::pkNothing;
  return S_ISDIR(info.st_mode) ? TPathKind::pkFolder : TPathKind::pkOther;
}

namespace {

// A new name lives in its folder: flushed too, or a power cut could lose it.
int FlushFolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // EINVAL: a file system that has no folder to flush.
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

} // namespace

int PlaceNewFile(const std::string& from, const std::string& to) {
  // link() never replaces: it fails with EEXIST on any name already there.
  if (::link(from.c_str(), to.c_str()) == 0) {
    const int flushed = FlushFolderOf(to);
    ::unlink((flushed == 0 ? from : to).c_str());
    return flushed;
  }
  const int error = errno;
  if (error == EEXIST) return EEXIST;
#ifdef __linux__
  // File systems without hard links (FAT, some network ones) still rename without replacing.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    const int flushed = FlushFolderOf(to);
    if (flushed != 0) ::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, from.c_str(), RENAME_NOREPLACE);
    return flushed;
  }
  if (errno == EEXIST) return EEXIST;
#endif
  return error;
}

bool RemoveFile(const std::string& name) { return ::unlink(name.c_str()) == 0; }

#endif

} // namespace prombin::cli
