#include "tools/user_tools.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/utf8.hpp"
#include "processes/child_process.hpp"

namespace tv {

namespace {

// Starts the program and leaves it running; a waiter reaps it at its end.
Status start_detached(ChildSpec spec) {
  spec.env = environment_without([](const std::string&) { return false; });
  spec.new_session = true;
  auto child = Child::start(spec);
  if (!child) return fail(child.message());
  child->let_go();
  return {};
}

}  // namespace

Status sys_run(DriveState& drives, const std::string& drive, const std::vector<std::string>& path,
               const std::string& line) {
  TV_TRY(std::string folder, drives.resolve_drive_path(drive, path));
  ChildSpec spec;
  spec.argv = {"/bin/sh", "-c", line};
  spec.program = "/bin/sh";
  spec.cwd = folder;
  Status started = start_detached(std::move(spec));
  if (!started) return fail("Cannot run \"" + lossy_utf8(line) + "\": " + started.message());
  return {};
}

Status sys_terminal(DriveState& drives, const std::string& drive, const std::vector<std::string>& path) {
  TV_TRY(std::string folder, drives.resolve_drive_path(drive, path));
  // Without the folder every terminal would fail to start, and the answer
  // would wrongly say that none is installed.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail("The working folder was not found.");
  for (const char* name : kTerminalPrograms) {
    // Only absolute PATH entries: an empty or "." entry would run a program
    // of that name lying in the document's folder.
    auto program = find_on_absolute_path(name);
    if (!program) continue;
    ChildSpec spec;
    spec.argv = {name};
    spec.program = *program;
    spec.cwd = folder;
    if (start_detached(std::move(spec))) return {};
  }
  return fail("No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).");
}

}  // namespace tv
