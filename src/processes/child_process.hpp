// Starting a helper program (git, a desktop launcher, a language server, a
// user's command) and waiting for it with a time limit. The child gets only
// descriptors 0 to 2, runs in a process group of its own so that stopping it
// also stops what it started, and is always reaped: nothing is left behind
// as a zombie.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "fsops/io_fd.hpp"
#include "core/os_error.hpp"

namespace tv {

struct ChildSpec {
  std::vector<std::string> argv;  // argv[0] is looked up on the PATH unless `program` is given
  std::string program;            // the file to run, as it stands (no PATH search)
  std::vector<std::string> env;   // the child's whole environment, "NAME=value"
  bool capture_stdout = false;    // else standard output goes to the null device
  bool pipe_stdin = false;        // else standard input comes from the null device
  std::string cwd;                // the child's working folder; empty: this process's
  bool new_session = false;       // a session of its own (no controlling terminal), not only a group
};

// The program a name stands for, searched only in the absolute folders of
// `path_list` (a PATH value): an empty or relative entry would find a
// program in whatever folder the editor stands in. A name with a "/" is
// taken as it is. Failure is the system's error text (not found, or found
// but not executable).
Result<std::string> find_on_absolute_path(const std::string& name, const std::string& path_list);
// The same with this process's PATH (the system's default list when unset).
Result<std::string> find_on_absolute_path(const std::string& name);

// The current environment without the variables for which `drop` is true.
std::vector<std::string> environment_without(bool (*drop)(const std::string& name));

// How a child ended, as waitpid reports it.
struct ExitStatus {
  int raw = 0;
  bool success() const;
  std::string describe() const;  // "exit status 2", "signal 9"
};

class Child {
 public:
  // Starts the program; a failure to start is the system's error text.
  static Result<Child> start(const ChildSpec& spec);

  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Stops and reaps a child that is still running.
  ~Child();

  pid_t pid() const { return pid_; }
  // The read end of the child's standard output (capture_stdout only).
  UniqueFd& output() { return out_; }
  // The write end of the child's standard input (pipe_stdin only).
  UniqueFd& input() { return in_; }

  // Waits for the child to end until the deadline; nothing when it still runs.
  std::optional<ExitStatus> wait_until(std::chrono::steady_clock::time_point deadline);
  // Kills the child's process group and reaps the child.
  void stop();
  // Stops waiting: the child keeps running and is reaped in the background
  // when it ends.
  void let_go();

 private:
  Child() = default;
  pid_t pid_ = -1;
  bool reaped_ = true;
  UniqueFd out_;
  UniqueFd in_;
  UniqueFd pidfd_;
};

// What a captured run gave.
struct Captured {
  enum class End { exited, too_much, timed_out } end = End::exited;
  ExitStatus status;
  Bytes output;
};

// Runs the child to its end, collecting its standard output up to `limit`
// bytes. More output than that, or a run still alive at the deadline,
// stops the child at once (output closed, process group killed, reaped).
Result<Captured> run_captured(const ChildSpec& spec, std::size_t limit, std::chrono::milliseconds time_limit);

}  // namespace tv
