// git_info: finds the repository that holds a file by looking for ".git"
// upwards, then asks git for the branch and for the file's text at HEAD.
// git is started with an argument list (never a shell), without any
// inherited GIT_* variable (an inherited GIT_DIR would override "-C"),
// without optional locks or the file-system monitor, and with a time limit
// per run. Anything that goes wrong answers no information, never an error.
#include "git/git_info.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "core/utf8.hpp"
#include "processes/child_process.hpp"
#include "findfiles/decode_text.hpp"

namespace tv {

namespace {

std::string parent_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return path.size() > 1 ? "/" : "";
  return path.substr(0, slash);
}

std::string join(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

// The nearest folder at or above the file's parent with an entry ".git"
// (a folder, or the file of a linked worktree; links followed).
std::optional<std::string> repository_root(const std::string& file) {
  std::string dir = parent_of(file);
  while (!dir.empty()) {
    struct stat st {};
    if (::stat(join(dir, ".git").c_str(), &st) == 0) return dir;
    if (dir == "/") break;
    dir = parent_of(dir);
  }
  return std::nullopt;
}

std::string canonical_or_plain(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? std::string(real.get()) : path;
}

// The file's path below the root, "/"-separated, or nothing.
std::optional<std::string> below(const std::string& root, const std::string& file) {
  std::string prefix = root == "/" ? "/" : root + "/";
  if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string rest = file.substr(prefix.size());
  // Repeated separators do not make empty components.
  std::string out;
  std::size_t start = 0;
  while (start <= rest.size()) {
    auto end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) {
      if (!out.empty()) out += '/';
      out.append(rest, start, end - start);
    }
    start = end + 1;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

bool is_git_variable(const std::string& name) { return name.rfind("GIT_", 0) == 0; }

struct Git {
  std::string root;
  GitRunLimits limits;
  std::vector<std::string> env;

  Git(std::string r, const GitRunLimits& l) : root(std::move(r)), limits(l), env(environment_without(is_git_variable)) {
    env.push_back("GIT_TERMINAL_PROMPT=0");
    env.push_back("GIT_PAGER=cat");
  }

  // The output of a run that exited with status 0, or nothing.
  std::optional<Bytes> run(std::vector<std::string> args, std::size_t limit) const {
    ChildSpec spec;
    spec.argv = {"git", "-C", root, "--no-optional-locks", "-c", "core.fsmonitor=false"};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.env = env;
    auto done = run_captured(spec, limit, limits.per_run);
    if (!done || done->end != Captured::End::exited || !done->status.success()) return std::nullopt;
    return std::move(done->output);
  }

  std::optional<std::string> run_text(std::vector<std::string> args) const {
    auto out = run(std::move(args), 64 * 1024);
    if (!out) return std::nullopt;
    return trim(lossy_utf8(std::string_view(reinterpret_cast<const char*>(out->data()), out->size())));
  }

  static std::string trim(std::string s) {
    const char* blank = " \t\n\r\f\v";
    auto first = s.find_first_not_of(blank);
    if (first == std::string::npos) return "";
    auto last = s.find_last_not_of(blank);
    return s.substr(first, last - first + 1);
  }
};

std::string to_lf(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

Json to_json(const GitInfo& info) {
  Json out = Json::object();
  out["branch"] = info.branch;
  out["head"] = info.head ? Json(*info.head) : Json();
  return out;
}

std::optional<GitInfo> git_info_for_path(const std::string& file, const GitRunLimits& limits) {
  auto root = repository_root(file);
  if (!root) return std::nullopt;
  Git git(*root, limits);

  auto branch = git.run_text({"rev-parse", "--abbrev-ref", "HEAD"});
  if (!branch) return std::nullopt;
  GitInfo info;
  info.branch = *branch;
  if (info.branch == "HEAD") {
    if (auto id = git.run_text({"rev-parse", "--short", "HEAD"})) info.branch = *id;
  }

  // The path below the root: canonical forms first, then the plain ones.
  // It goes to git as the bytes it has on disk.
  auto relative = below(canonical_or_plain(*root), canonical_or_plain(file));
  if (!relative) relative = below(*root, file);
  if (!relative) return std::nullopt;

  if (auto bytes = git.run({"show", "--no-textconv", "HEAD:" + *relative}, limits.head_bytes)) {
    info.head = to_lf(decode_text(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
  }
  return info;
}

Result<std::optional<GitInfo>> git_info(DriveState& drives, const std::string& drive,
                                        const std::vector<std::string>& path, const GitRunLimits& limits) {
  TV_TRY(std::string file, drives.resolve_drive_path(drive, path));
  return git_info_for_path(file, limits);
}

}  // namespace tv
