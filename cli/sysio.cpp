#include "cli/sysio.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prombin::cli {

TFileHandle TFileHandle::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return TFileHandle(fd, fd < 0 ? errno : 0, true);
}

TFileHandle TFileHandle::StandardInput() { return TFileHandle(STDIN_FILENO, 0, false); }

TFileHandle::TFileHandle(TFileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), owned_(other.owned_),
      start_(other.start_) {}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    owned_ = other.owned_;
    start_ = other.start_;
  }
  return *this;
}

TFileHandle::~TFileHandle() { Close(); }

std::size_t TFileHandle::RegularSize() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::size_t>(info.st_size);
}

long TFileHandle::Read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      error_ = errno;
      return -1;
    }
  }
}

bool TFileHandle::CanReadAgain() {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return false;
  start_ = at;
  return true;
}

long TFileHandle::ReadAgain(void* buffer, std::size_t size, std::size_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(start_ + offset));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      error_ = errno;
      return -1;
    }
  }
}

void TFileHandle::Close() {
  if (fd_ >= 0 && owned_) ::close(fd_);
  fd_ = -1;
}

int WriteAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, at, std::min(size, std::size_t{1} << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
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
  case ELOOP: return "links simbólicos demais no caminho";
  case EMFILE:
  case ENFILE: return "arquivos abertos demais";
  case ENOSPC: return "sem espaço no dispositivo";
  case EDQUOT: return "cota de disco esgotada";
  case EFBIG: return "arquivo grande demais";
  case EROFS: return "sistema de arquivos só de leitura";
  case EIO: return "erro de entrada/saída";
  case EPIPE: return "o leitor do pipe foi fechado";
  case EBADF: return "descritor de arquivo inválido";
  default: return "erro do sistema " + std::to_string(error);
  }
}

} // namespace prombin::cli
