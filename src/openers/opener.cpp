/*
 * Opens a file, a folder or a web link through the desktop's own launcher programs. Paths and
 * links are checked by separate entry points, which then share desktop_open. That tries the
 * launchers one after another until one succeeds or outlasts its time limit, and the entry point
 * puts the target's name before any failure text.
 */
#include "openers/opener.hpp"

#include <sys/stat.h>

#include <cstdint>

#include "core/utf8.hpp"
#include "processes/child_process.hpp"

namespace tv {

namespace {

struct Launcher {
  const char* program;
  const char* lead;  // an argument before the target, or null
  bool double_dash;  // "--" before the target instead of the "./" rule
};

// Tried from the top, so the order is the order of preference.
constexpr Launcher kLaunchers[] = {
    {"xdg-open", nullptr, false}, {"gio", "open", false},       {"gnome-open", nullptr, false},
    {"kde-open6", nullptr, true}, {"kde-open5", nullptr, true}, {"kde-open", nullptr, true},
};

// For error texts only: words are joined unquoted, so an argument holding a space looks like two.
std::string command_line(const std::vector<std::string>& argv) {
  std::string out;
  for (const auto& a : argv) {
    if (!out.empty()) out += ' ';
    out += a;
  }
  return out;
}

// Decodes one code point of valid UTF-8 at s[i] and advances i.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
  auto b = static_cast<std::uint8_t>(s[i]);
  // The lead byte gives the length. For E2 80 A8, n is 3, the lead leaves 2, and two steps of six
  // bits make 0x2028.
  int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

// Unicode's White_Space property.
bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

// For "-a.txt" this gives "xdg-open ./-a.txt" but "kde-open -- -a.txt".
std::vector<std::vector<std::string>> launcher_commands(const std::string& target) {
  std::vector<std::vector<std::string>> out;
  for (const auto& l : kLaunchers) {
    std::vector<std::string> argv{l.program};
    if (l.lead) argv.push_back(l.lead);
    if (l.double_dash) {
      argv.push_back("--");
      argv.push_back(target);
    } else {
      // A target that looks like an option is made a relative path.
      argv.push_back(!target.empty() && target[0] == '-' ? "./" + target : target);
    }
    out.push_back(std::move(argv));
  }
  return out;
}

Status desktop_open(const std::string& target, const OpenerLimits& limits) {
  std::string last_run_failure;
  std::string last_start_failure;
  auto env = environment_without([](const std::string&) { return false; });
  for (auto& argv : launcher_commands(target)) {
    ChildSpec spec;
    spec.argv = argv;
    spec.env = env;
    auto child = Child::start(spec);
    if (!child) {
      last_start_failure = child.message();
      continue;
    }
    auto status = child->wait_until(std::chrono::steady_clock::now() + limits.per_launcher);
    // No status by the deadline means the launcher is still running, which counts as opened;
    // waiting on would hold up the caller.
    if (!status) {
      child->let_go();
      return {};
    }
    if (status->success()) return {};
    last_run_failure = "Launcher " + command_line(argv) + " failed with " + status->describe();
  }
  // A launcher that ran and failed tells more than one that could not start, so its message wins
  // even when a later one failed to start.
  return fail(!last_run_failure.empty() ? last_run_failure : last_start_failure);
}

bool is_openable_url(std::string_view url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  // Must come before the loop, because next_code_point takes the length from the lead byte
  // unchecked.
  if (!is_valid_utf8(url)) return false;
  for (std::size_t i = 0; i < url.size();) {
    if (url[i] == '"') return false;
    if (is_white_space(next_code_point(url, i))) return false;
  }
  return true;
}

Status sys_open(DriveState& drives, const std::string& drive, const std::vector<std::string>& path,
                const OpenerLimits& limits) {
  TV_TRY(std::string real, drives.resolve_drive_path(drive, path));
  // For messages only; the calls below need the path's exact bytes in real.
  std::string shown = lossy_utf8(real);
  // Only folders and plain files go to the desktop's handler: a device, a
  // socket or a pipe has no handler worth starting.
  struct stat st {};
  // stat follows symbolic links, so a link is judged by what it points to, and a dangling one
  // fails here.
  if (::stat(real.c_str(), &st) != 0) return fail("Cannot open " + shown + ": " + os_error_text(errno));
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
    return fail("Cannot open " + shown + ": not a file or folder");
  }
  Status opened = desktop_open(real, limits);
  if (!opened) return fail("Cannot open " + shown + ": " + opened.message());
  return {};
}

Status sys_open_url(const std::string& url, const OpenerLimits& limits) {
  if (!is_openable_url(url)) return fail("Only http(s) links can be opened");
  Status opened = desktop_open(url, limits);
  if (!opened) return fail("Cannot open " + url + ": " + opened.message());
  return {};
}

}  // namespace tv
