// Idle CPU of window programs beside each other, in one run: each command
// in turn is started alone, left 2 s to settle, then its CPU time is sampled
// over the measuring period from /proc (utime+stime, and schedstat's
// nanoseconds, which the 10 ms clock ticks of utime+stime are too coarse
// beside). One at a time: on two cores, programs that wake 200 times a
// second evict each other's caches and inflate each other's cost.
//
//   window_idle SECONDS ROUNDS 'COMMAND' ['COMMAND' ...]
//
// Rounds alternate the commands; the median round is reported. A command is
// split on spaces and run as is ("env QT_NO_GLIB=1 prog" works, env replaces
// itself). The first command is the reference for the ratios.

#include <algorithm>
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
  for (std::string word; split >> word;)
    words.push_back(word);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    std::_Exit(127);
  }
  return pid;
}

// CPU time of one command over the period, as a share of one core.
struct Usage {
  double ticksShare = 0;
  double nsShare = 0;
};

Usage Measure(const std::string& command, double seconds) {
  const pid_t pid = Start(command);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const Sample before = Read(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const Sample after = Read(pid);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  return {(after.ticks - before.ticks) / hz / wall, (after.ns - before.ns) / 1e9 / wall};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SECONDS ROUNDS 'COMMAND' ['COMMAND' ...]\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  const int rounds = std::max(1, std::atoi(argv[2]));
  const std::size_t count = static_cast<std::size_t>(argc - 3);
  std::vector<std::vector<double>> ticks(count), ns(count);
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < count; ++i) {
      const Usage usage = Measure(argv[i + 3], seconds);
      ticks[i].push_back(usage.ticksShare);
      ns[i].push_back(usage.nsShare);
    }

  std::printf("%-50s %14s %14s %8s\n", "command", "utime+stime %", "schedstat %", "ratio");
  const double reference = Median(ns[0]);
  for (std::size_t i = 0; i < count; ++i) {
    const double share = Median(ns[i]);
    std::printf("%-50s %14.2f %14.3f %8.2f\n", argv[i + 3], 100.0 * Median(ticks[i]), 100.0 * share,
                reference > 0 ? share / reference : 0.0);
  }
  return 0;
}
