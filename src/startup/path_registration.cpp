/*
 * Links the running program into the user's bin folder and appends a marked PATH block to the
 * shell start-up files found in the home folder. The program path and home come from the
 * environment record, so a caller can supply its own. The work goes in a fixed order (folder,
 * link, files) and stops at the first error, leaving finished steps in place. Each step first
 * checks whether its result is already there, which lets a later run pick up where an earlier one
 * stopped.
 */
#include "startup/path_registration.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "core/paths.hpp"
#include "core/utf8.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

namespace {

std::string error_text(int error_number) { return std::generic_category().message(error_number); }

// readlink adds no terminator and cuts a long target without an error. A completely filled buffer
// may therefore be a cut one, so the size doubles (256, 512, ...) until the result leaves room to
// spare.
Result<std::string> read_link_text(const std::string& path) {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return fail(error_text(errno));
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

Result<std::string> read_whole(const std::string& path) {
  UniqueFd fd = open_fd(path, O_RDONLY);
  if (!fd) return fail(error_text(errno));
  std::string text;
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      // A signal that interrupts the read is no failure; the same chunk is asked for again.
      if (errno == EINTR) continue;
      return fail(error_text(errno));
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

// Adds the text at the end of the file without ever rewriting what is
// already there, so a failure half-way cannot cut the user's file.
int append_text(const std::string& path, const std::string& text) {
  // Without O_CREAT in these flags, a file that vanished since it was listed is an error and is
  // not made anew.
  UniqueFd fd = open_fd(path, O_WRONLY | O_APPEND);
  if (!fd) return errno;
  if (int e = write_all(fd.get(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) return e;
  // EINVAL and EROFS mean that this kind of file cannot be synchronised, not that the data was
  // lost, so they don't fail the step.
  if (int e = fsync_fd(fd.get()); e && e != EINVAL && e != EROFS) return e;
  // Some file systems report a failed write only on closing, so this result counts too.
  return fd.close_checked();
}

// Steps 3 and 4 share the report; each answers an error or nothing.
Status ensure_link(const std::string& link, const std::string& program, PathRegistrationReport& report) {
  struct stat st {};
  // lstat looks at the link itself, so a link whose target is gone still counts as present and
  // gets replaced.
  bool present = ::lstat(link.c_str(), &st) == 0;
  if (present && !S_ISLNK(st.st_mode)) {
    report.notes.push_back(link + " exists and is not a Torvane symlink; left untouched");
    return {};
  }
  if (present) {
    auto target = read_link_text(link);
    // Compares the text stored in the link, without resolving it. A link to any other target is
    // removed first, since symlink fails with EEXIST on an existing name.
    if (target.ok() && paths_equal(*target, program)) return {};
    ::unlink(link.c_str());
  }
  if (::symlink(program.c_str(), link.c_str()) != 0) return fail(cannot_create_error(link, errno));
  report.notes.push_back("linked " + link + " -> " + program);
  report.changed = true;
  return {};
}

Status ensure_block(const std::string& file, PathRegistrationReport& report) {
  auto text = read_whole(file);
  if (!text.ok()) return fail(cannot_update_error(file, text.message()));
  if (!is_valid_utf8(*text)) return fail(cannot_update_error(file, "the file is not valid UTF-8 text"));
  // Only the opening marker is looked for, anywhere in the file, so a block the user has edited is
  // kept. Changing that marker's text would add a second block to files that hold the old one.
  if (text->find(kPathBlockOpen) != std::string::npos) return {};
  std::string tail;
  // If the last line has no line end, the block would otherwise start on that line and become part
  // of it.
  if (!text->empty() && text->back() != '\n') tail += '\n';
  tail += std::string(kPathBlockOpen) + "\n" + kPathBlockExport + "\n" + kPathBlockClose + "\n";
  if (int e = append_text(file, tail)) return fail(cannot_update_error(file, error_text(e)));
  report.notes.push_back("added ~/.local/bin to " + file);
  report.changed = true;
  return {};
}

Result<std::string> proc_self_exe() {
  auto target = read_link_text("/proc/self/exe");
  if (!target.ok()) return fail("Cannot find the program path: " + target.message());
  return target;
}

}  // namespace

PathRegistrationEnv PathRegistrationEnv::from_process() {
  PathRegistrationEnv env;
  // An unset HOME leaves the field without a value, which home_dir later turns into an error.
  if (const char* home = std::getenv("HOME")) env.home = home;
  env.program_path = proc_self_exe;
  return env;
}

Result<std::string> home_dir(const PathRegistrationEnv& env) {
  // An empty or relative HOME would put the link and the edits wherever the
  // program happened to start; treat it as no home folder.
  if (!env.home || env.home->empty() || (*env.home)[0] != '/') return fail("Cannot find the home folder");
  return *env.home;
}

Result<std::string> local_bin_dir(const PathRegistrationEnv& env) {
  TV_TRY(std::string home, home_dir(env));
  return home + "/.local/bin";
}

std::vector<std::string> shell_rc_files(const std::string& home) {
  std::vector<std::string> out;
  for (const char* name : {".zshrc", ".zprofile", ".bash_profile", ".bashrc", ".profile"}) {
    std::string path = home + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(path);
  }
  return out;
}

bool paths_equal(const std::string& a, const std::string& b) { return path_components(a) == path_components(b); }

std::string cannot_create_error(const std::string& path, int error_number) {
  return "Cannot create " + path + ": " + error_text(error_number);
}

std::string cannot_update_error(const std::string& path, const std::string& reason) {
  return "Cannot update " + path + ": " + reason;
}

Result<PathRegistrationReport> register_on_path(const PathRegistrationEnv& env) {
  // Calling an empty std::function would throw, so this case is answered as an ordinary error.
  if (!env.program_path) return fail("Cannot find the program path: unknown");
  TV_TRY(std::string program, env.program_path());
  auto slash = program.rfind('/');
  // Refuses a bare name such as "torvane" and a path made only of slashes.
  if (slash == std::string::npos || program.find_first_not_of('/') == std::string::npos)
    return fail("The program has no directory");

  PathRegistrationReport report;
  TV_TRY(std::string bin, local_bin_dir(env));
  if (int e = make_dirs(bin)) return fail(cannot_create_error(bin, e));
  // A failure here returns before any start-up file has been touched.
  TV_CHECK(ensure_link(bin + "/torvane", program, report));

  TV_TRY(std::string home, home_dir(env));
  // An error in one file ends the loop; the files before it keep their new block and are skipped
  // by the next run.
  for (const auto& file : shell_rc_files(home)) TV_CHECK(ensure_block(file, report));
  return report;
}

Result<PathRegistrationReport> register_on_path() { return register_on_path(PathRegistrationEnv::from_process()); }

}  // namespace tv
