// Start-up to the window shown, alternating the commands run after run:
// the time from fork until the program prints "shown" (shown_probe.cpp).
//
//   window_startup RUNS 'COMMAND' ['COMMAND' ...]
//
// The first command is the reference for the ratios.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Seconds until the command prints its first line, or a negative value.
double TimeToShown(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream split(command);
  for (std::string word; split >> word;)
    words.push_back(word);
  int out[2];
  if (pipe(out) != 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  close(out[1]);
  char c = 0;
  const bool shown = read(out[0], &c, 1) == 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return shown ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS 'COMMAND' ['COMMAND' ...]\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<std::vector<double>> times(static_cast<std::size_t>(argc - 2));
  for (int run = 0; run < runs; ++run)
    for (std::size_t i = 0; i < times.size(); ++i) {
      const double seconds = TimeToShown(argv[i + 2]);
      if (seconds < 0) {
        std::fprintf(stderr, "%s never showed its window\n", argv[i + 2]);
        return 1;
      }
      times[i].push_back(seconds);
    }
  double reference = 0;
  std::printf("%-60s %10s %10s %8s\n", "command", "median ms", "min ms", "ratio");
  for (std::size_t i = 0; i < times.size(); ++i) {
    std::vector<double>& t = times[i];
    std::sort(t.begin(), t.end());
    const double median = t[t.size() / 2];
    if (i == 0) reference = median;
    std::printf("%-60s %10.1f %10.1f %8.2f\n", argv[i + 2], 1e3 * median, 1e3 * t.front(),
                median / reference);
  }
  return 0;
}
