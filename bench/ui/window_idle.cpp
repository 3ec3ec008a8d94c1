// Idle CPU of window programs side by side, in one run: each command is
// started, left 2 s to settle, then its CPU time is sampled over the
// measuring period from /proc (utime+stime, and schedstat's nanoseconds,
// which the 10 ms clock ticks of utime+stime are too coarse beside).
//
//   window_idle SECONDS 'COMMAND' ['COMMAND' ...]
//
// A command is split on spaces and run as is ("env QT_NO_GLIB=1 prog" works,
// env replaces itself). The first command is the reference for the ratios.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample {
  double ticks = 0; // utime + stime
  double ns = 0;    // schedstat run time
};

Sample Read(pid_t pid) {
  Sample sample;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the command name in parentheses; utime and stime are 14 and 15.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int index = 3; rest >> field; ++index) {
    if (index == 14 || index == 15) sample.ticks += std::stod(field);
    if (index == 15) break;
  }
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  sched >> sample.ns;
  return sample;
}

pid_t Start(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream split(command);
  for (std::string word; split >> word;) words.push_back(word);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    std::_Exit(127);
  }
  return pid;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SECONDS 'COMMAND' ['COMMAND' ...]\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  std::vector<pid_t> pids;
  for (int i = 2; i < argc; ++i) pids.push_back(Start(argv[i]));
  std::this_thread::sleep_for(std::chrono::seconds(2));

  std::vector<Sample> before;
  for (pid_t pid : pids) before.push_back(Read(pid));
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  std::vector<Sample> after;
  for (pid_t pid : pids) after.push_back(Read(pid));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  double referenceNs = 0;
  std::printf("%-60s %14s %14s %8s\n", "command", "utime+stime %", "schedstat %", "ratio");
  for (std::size_t i = 0; i < pids.size(); ++i) {
    const double ticks = after[i].ticks - before[i].ticks;
    const double ns = after[i].ns - before[i].ns;
    if (i == 0) referenceNs = ns;
    std::printf("%-60s %14.2f %14.3f %8.2f\n", argv[i + 2], 100.0 * ticks / hz / wall,
                100.0 * ns / 1e9 / wall, referenceNs > 0 ? ns / referenceNs : 0.0);
    kill(pids[i], SIGTERM);
    waitpid(pids[i], nullptr, 0);
  }
  return 0;
}
