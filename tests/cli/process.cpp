#include "tests/cli/process.h"

#include <fstream>
#include <utility>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace prombin::test {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

fs::path NewTempFolder(const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 rng(seed());
  for (;;) {
    const fs::path folder = fs::temp_directory_path() / (prefix + std::to_string(rng() % 1000000000));
    if (fs::create_directory(folder)) return folder;
  }
}

namespace {

// A start that failed for want of a resource the machine will have again soon
// (a busy system's process or memory limit, a program file still being
// written) is tried again, this many times, a little later each time.
constexpr int kStartTries = 20;

#ifdef _WIN32

std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  // The C runtime's rules: backslashes count only before a quote.
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::string Failure(const std::string& step, DWORD error) {
  return "the test's process runner: " + step + " failed (Windows error " +
         std::to_string(error) + ")";
}

class THandle {
public:
  THandle() = default;
  explicit THandle(HANDLE handle) : handle_(handle) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() { Close(); }
  HANDLE Get() const { return handle_; }
  HANDLE* Out() { return &handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  void Close() {
    if (Valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

HANDLE Inherited(const fs::path& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The errors after which a new try may start the program. Wine answers
// ERROR_INTERNAL_ERROR now and then when many processes start at once.
bool Passing(DWORD error) {
  return error == ERROR_INTERNAL_ERROR || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED || error == ERROR_NOT_ENOUGH_MEMORY ||
         error == ERROR_OUTOFMEMORY || error == ERROR_NO_SYSTEM_RESOURCES ||
         error == ERROR_COMMITMENT_LIMIT;
}

// One try. false, with why in failure, when the program did not start.
bool SpawnOnce(const std::string& program, const std::vector<std::string>& args,
               const TProcessIo& io, const fs::path& inPath, const fs::path& outPath,
               const fs::path& errPath, int& code, std::string& failure, bool& again) {
  again = false;
  THandle in;
  THandle feed;
  if (io.piped) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(in.Out(), feed.Out(), &inherit, 0)) {
      failure = Failure("CreatePipe", GetLastError());
      return false;
    }
    SetHandleInformation(feed.Get(), HANDLE_FLAG_INHERIT, 0);
  } else {
    *in.Out() = Inherited(inPath, false);
  }
  THandle out(Inherited(outPath, true));
  THandle err(Inherited(errPath, true));
  const std::pair<const THandle*, const char*> ends[] = {
      {&in, "standard input"}, {&out, "standard output"}, {&err, "standard error"}};
  for (const auto& [handle, name] : ends) {
    if (!handle->Valid()) {
      const DWORD error = GetLastError();
      again = Passing(error);
      failure = Failure(std::string("opening the ") + name, error);
      return false;
    }
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.Get();
  startup.hStdOutput = out.Get();
  startup.hStdError = err.Get();
  std::wstring command = Quoted(fs::path(program).wstring());
  for (const std::string& arg : args) command += L" " + Quoted(fs::path(std::u8string(arg.begin(), arg.end())).wstring());
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      io.folder.c_str(), &startup, &process)) {
    const DWORD error = GetLastError();
    again = Passing(error);
    failure = Failure("CreateProcessW", error);
    return false;
  }
  THandle thread(process.hThread);
  THandle child(process.hProcess);
  in.Close();
  out.Close();
  err.Close();
  if (io.piped) {
    // The program may stop reading early; a failed write then is no failure of the test.
    DWORD written = 0;
    if (io.input && !io.input->empty()) {
      ::WriteFile(feed.Get(), io.input->data(), static_cast<DWORD>(io.input->size()), &written,
                  nullptr);
    }
    feed.Close();
  }
  // The program runs: only its end gives the code.
  DWORD exitCode = 0;
  if (WaitForSingleObject(child.Get(), INFINITE) != WAIT_OBJECT_0) {
    failure = Failure("WaitForSingleObject", GetLastError());
    return false;
  }
  if (!GetExitCodeProcess(child.Get(), &exitCode)) {
    failure = Failure("GetExitCodeProcess", GetLastError());
    return false;
  }
  code = static_cast<int>(exitCode);
  return true;
}

int Spawn(const std::string& program, const std::vector<std::string>& args, const TProcessIo& io,
          const fs::path& inPath, const fs::path& outPath, const fs::path& errPath,
          std::string& failure) {
  for (int attempt = 1;; ++attempt) {
    int code = -1;
    bool again = false;
    if (SpawnOnce(program, args, io, inPath, outPath, errPath, code, failure, again)) {
      failure.clear();
      return code;
    }
    if (!again || attempt == kStartTries) return -1;
    Sleep(static_cast<DWORD>(10 * attempt));
  }
}

#else

std::string Failure(const std::string& step, int error) {
  return "the test's process runner: " + step + " failed: " + std::strerror(error);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Closes the descriptors of one try however it ends.
struct TFds {
  int in = -1, out = -1, err = -1, feed = -1, report = -1;
  ~TFds() {
    for (int* fd : {&in, &out, &err, &feed, &report}) CloseFd(*fd);
  }
};

bool Passing(int error) {
  // ETXTBSY: the program file is still open for writing (being linked).
  return error == EAGAIN || error == ENOMEM || error == ETXTBSY || error == EINTR ||
         error == EMFILE || error == ENFILE;
}

pid_t WaitFor(pid_t pid, int& status) {
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, 0);
    if (done >= 0 || errno != EINTR) return done;
  }
}

void FeedPipe(int& fd, const std::string& input) {
  // The program may stop reading early; a write error then is no failure of the test.
  const char* at = input.data();
  std::size_t left = input.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  CloseFd(fd);
}

// What the child tells the parent when it could not become the program.
struct TChildFailure {
  int step;
  int error;
};

constexpr const char* kChildSteps[] = {"dup2", "chdir", "setrlimit", "execv"};

// In the child, between fork and exec: system calls only.
[[noreturn]] void BecomeProgram(const TFds& fds, const TProcessIo& io, char* const* argv) {
  const auto fail = [&](int step) {
    const TChildFailure failure{step, errno};
    [[maybe_unused]] const ssize_t written = ::write(fds.report, &failure, sizeof failure);
    ::_exit(127);
  };
  // SIGPIPE is ignored in the runner; the program gets the default.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &standard, nullptr);
  if (::dup2(fds.in, 0) < 0 || ::dup2(fds.out, 1) < 0 || ::dup2(fds.err, 2) < 0) fail(0);
  if (::chdir(io.folder.c_str()) != 0) fail(1);
  if (io.addressLimit) {
    const rlimit limit{*io.addressLimit, *io.addressLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) fail(2);
  }
  ::execv(argv[0], argv);
  fail(3);
  ::_exit(127);
}

// One try. false, with why in failure, when the program did not start.
bool SpawnOnce(char* const* argv, const TProcessIo& io, const fs::path& inPath,
               const fs::path& outPath, const fs::path& errPath, int& code,
               std::string& failure, bool& again) {
  again = false;
  TFds fds;
  const auto failed = [&](const std::string& step, int error) {
    again = Passing(error);
    failure = Failure(step, error);
    return false;
  };
  // Every descriptor is the runner's own (close-on-exec) until dup2 in the child.
  int ends[2] = {-1, -1};
  if (io.piped) {
    if (::pipe2(ends, O_CLOEXEC) != 0) return failed("pipe", errno);
    fds.in = ends[0];
    fds.feed = ends[1];
  } else if ((fds.in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    return failed("opening " + inPath.string(), errno);
  }
  if ((fds.out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) < 0) {
    return failed("opening " + outPath.string(), errno);
  }
  if ((fds.err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) < 0) {
    return failed("opening " + errPath.string(), errno);
  }
  // Closed by a successful exec: an empty read means the program runs.
  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) return failed("pipe", errno);
  fds.report = report[1];
  int reportRead = report[0];

  const pid_t pid = ::fork();
  if (pid == 0) BecomeProgram(fds, io, argv);
  const int forkError = errno;
  CloseFd(fds.report);
  if (pid < 0) {
    CloseFd(reportRead);
    return failed("fork", forkError);
  }
  CloseFd(fds.in);
  CloseFd(fds.out);
  CloseFd(fds.err);
  TChildFailure child{};
  ssize_t got;
  while ((got = ::read(reportRead, &child, sizeof child)) < 0 && errno == EINTR) {
  }
  const int readError = errno;
  CloseFd(reportRead);
  if (got != 0) {
    int status = 0;
    WaitFor(pid, status);
    if (got < 0) return failed("reading the child's report", readError);
    if (got != sizeof child || child.step < 0 || child.step > 3) {
      return failed("reading the child's report", EIO);
    }
    return failed(kChildSteps[child.step] + std::string(" ") + argv[0], child.error);
  }
  if (io.piped) FeedPipe(fds.feed, io.input.value_or(""));
  // The program runs: only its end gives the code.
  int status = 0;
  if (WaitFor(pid, status) != pid) {
    // Only when the child is no longer ours to wait for (SIGCHLD ignored): no retry.
    failure = Failure("waitpid", errno);
    return false;
  }
  code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

int Spawn(const std::string& program, const std::vector<std::string>& args, const TProcessIo& io,
          const fs::path& inPath, const fs::path& outPath, const fs::path& errPath,
          std::string& failure) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The runner survives a program that stops reading its pipe.
  ::signal(SIGPIPE, SIG_IGN);
  for (int attempt = 1;; ++attempt) {
    int code = -1;
    bool again = false;
    if (SpawnOnce(argv.data(), io, inPath, outPath, errPath, code, failure, again)) {
      failure.clear();
      return code;
    }
    if (!again || attempt == kStartTries) return -1;
    ::usleep(static_cast<useconds_t>(10'000 * attempt));
  }
}

#endif

} // namespace

TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                const TProcessIo& io) {
#ifdef _WIN32
  const fs::path empty = "NUL";
#else
  const fs::path empty = "/dev/null";
#endif
  const fs::path inPath = io.input && !io.piped ? io.folder / ".stdin" : empty;
  if (io.input && !io.piped) WriteAll(inPath, *io.input);
  const fs::path outPath = io.stdoutPath.empty() ? io.folder / ".stdout" : io.stdoutPath;
  const fs::path errPath = io.folder / ".stderr";

  TRun run;
  std::string failure;
  run.code = Spawn(program, args, io, inPath, outPath, errPath, failure);
  if (io.stdoutPath.empty()) run.out = ReadAll(outPath);
  run.err = ReadAll(errPath);
  // Never a bare -1: a test that fails here says what kept the program from running.
  if (!failure.empty()) run.err += failure + "\n";
  std::error_code ignored;
  fs::remove(io.folder / ".stdout", ignored);
  fs::remove(errPath, ignored);
  fs::remove(io.folder / ".stdin", ignored);
  return run;
}

} // namespace prombin::test
