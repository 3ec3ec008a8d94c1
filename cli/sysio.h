#pragma once

// The few POSIX calls the commands make, with errno kept for the message.

#include <cstddef>
#include <string>

namespace prombin::cli {

class TFileHandle {
public:
  [[nodiscard]] static TFileHandle Open(const std::string& path);
  [[nodiscard]] static TFileHandle StandardInput();

  TFileHandle(TFileHandle&& other) noexcept;
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle();

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  // errno of the last failed call.
  [[nodiscard]] int Error() const { return error_; }
  // The size of a regular file, 0 for anything else; a hint for reserving.
  [[nodiscard]] std::size_t RegularSize() const;
  // Bytes read, 0 at the end, -1 on error.
  [[nodiscard]] long Read(void* buffer, std::size_t size);
  // True for a regular file whose position is known; remembers that position
  // as the start for ReadAgain.
  [[nodiscard]] bool CanReadAgain();
  // Like Read, at offset bytes from the start that CanReadAgain remembered,
  // without moving the position.
  [[nodiscard]] long ReadAgain(void* buffer, std::size_t size, std::size_t offset);
  void Close();

private:
  TFileHandle(int fd, int error, bool owned) : fd_(fd), error_(error), owned_(owned) {}

  int fd_;
  int error_;
  bool owned_;
  long long start_ = 0;
};

// Writes everything; returns 0 or the errno that stopped it.
[[nodiscard]] int WriteAll(int fd, const void* data, std::size_t size);

// A short Portuguese text for an errno value.
[[nodiscard]] std::string ErrorText(int error);

} // namespace prombin::cli
