/*
 * Runs the binary in a forked child whose output and error streams share one pipe, and reads that
 * pipe until it closes or the deadline passes. The child is then reaped and its exit code taken.
 */
#include "run_ruvo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace ruvo::testing {

RuvoResult RunRuvo(const std::vector<std::string>& args, int timeoutSeconds) {
  RuvoResult result;
  int fds[2];
  // The pipe ends close at exec, while the dup2 copies stay open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  std::vector<std::string> argv{RUVO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // These pointers lead into `argv`, which must not change before exec.
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[4096];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // After a timeout or an interrupted wait, the time left is worked out again.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed at the deadline did not exit, so exitCode stays -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace ruvo::testing
