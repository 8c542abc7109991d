/*
 * Runs the commands a benchmark is compared with and ends the process with status 1 when one
 * fails. Shell commands go through std::system, while RunDirect spawns the program itself and
 * waits for it. Failed runs end in Fail, which prints the command. ShellQuoted keeps a text one
 * word, both for the shell and in RunDirect's message.
 */
#include "peer_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace yomiku::bench {

namespace {

// status is printed undecoded: on Linux a command that exits with 1 shows as 256, while a failed
// spawn shows its error number.
[[noreturn]] void Fail(const char* benchmark, int status, const std::string& command) {
  std::fprintf(stderr, "%s: the peer failed (status %d): %s\n", benchmark, status, command.c_str());
  std::exit(1);
}

}  // namespace

std::string ShellQuoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  for (const char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so this closes the quote, adds an escaped one
      // and opens it again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

void RequirePeers(const char* benchmark, std::initializer_list<const char*> tools) {
  for (const char* tool : tools) {
    const std::string command = "command -v " + ShellQuoted(tool) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "%s: the peer %s is not installed (scripts/bench.sh installs it)\n",
                   benchmark, tool);
      std::exit(1);
    }
  }
}

void CheckPeer(const char* benchmark, const std::string& command) {
  // Quoted as a whole, so that the outer shell hands the command's own quotes and pipes to bash
  // untouched.
  const std::string checked = "bash -c " + ShellQuoted("set -o pipefail; " + command);
  if (const int status = std::system(checked.c_str()); status != 0) {
    Fail(benchmark, status, command);
  }
}

void RunPeer(const char* benchmark, const std::string& command) {
  if (const int status = std::system(command.c_str()); status != 0) {
    Fail(benchmark, status, command);
  }
}

void RunDirect(const char* benchmark, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  std::string command;
  for (const std::string& arg : argv) {
    // The pointers borrow from argv, which outlives the wait below.
    args.push_back(const_cast<char*>(arg.c_str()));
    command += (command.empty() ? "" : " ") + ShellQuoted(arg);
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened in the child alone; this process keeps its own stdout.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) Fail(benchmark, status, command);
  // A child ended by a signal has not exited, so it counts as failed too.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fail(benchmark, status, command);
  }
}

}  // namespace yomiku::bench
