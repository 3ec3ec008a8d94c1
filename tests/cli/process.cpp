#include "tests/cli/process.h"

#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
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

HANDLE Inherited(const fs::path& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Spawn(const std::string& program, const std::vector<std::string>& args, const TProcessIo& io,
          const fs::path& inPath, const fs::path& outPath, const fs::path& errPath) {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE feed = INVALID_HANDLE_VALUE;
  if (io.piped) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&in, &feed, &inherit, 0)) return -1;
    SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0);
  } else {
    in = Inherited(inPath, false);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = Inherited(outPath, true);
  startup.hStdError = Inherited(errPath, true);
  std::wstring command = Quoted(fs::path(program).wstring());
  for (const std::string& arg : args) command += L" " + Quoted(fs::path(std::u8string(arg.begin(), arg.end())).wstring());
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      io.folder.c_str(), &startup, &process);
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  if (io.piped) {
    // The program may stop reading early; a failed write then is no failure of the test.
    DWORD written = 0;
    if (started && io.input && !io.input->empty()) {
      ::WriteFile(feed, io.input->data(), static_cast<DWORD>(io.input->size()), &written, nullptr);
    }
    CloseHandle(feed);
  }
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

#else

void FeedPipe(int fd, const std::string& input) {
  // The program may stop reading early; a write error then is no failure of the test.
  ::signal(SIGPIPE, SIG_IGN);
  const char* at = input.data();
  std::size_t left = input.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, at, left);
    if (written <= 0) break;
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  ::close(fd);
}

int Spawn(const std::string& program, const std::vector<std::string>& args, const TProcessIo& io,
          const fs::path& inPath, const fs::path& outPath, const fs::path& errPath) {
  int pipeEnds[2] = {-1, -1};
  if (io.piped && ::pipe(pipeEnds) != 0) return -1;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    if (io.piped) ::close(pipeEnds[1]);
    const int in = io.piped ? pipeEnds[0] : ::open(inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const rlimit limit{io.addressLimit.value_or(RLIM_INFINITY), io.addressLimit.value_or(RLIM_INFINITY)};
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(io.folder.c_str()) != 0 ||
        (io.addressLimit && ::setrlimit(RLIMIT_AS, &limit) != 0)) {
      ::_exit(127);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (io.piped) {
    ::close(pipeEnds[0]);
    FeedPipe(pipeEnds[1], io.input.value_or(""));
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
  run.code = Spawn(program, args, io, inPath, outPath, errPath);
  if (io.stdoutPath.empty()) run.out = ReadAll(outPath);
  run.err = ReadAll(errPath);
  std::error_code ignored;
  fs::remove(io.folder / ".stdout", ignored);
  fs::remove(errPath, ignored);
  fs::remove(io.folder / ".stdin", ignored);
  return run;
}

} // namespace prombin::test
