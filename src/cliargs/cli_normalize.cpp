/*
 * Turns command-line words into a list of options and absolute paths, a path preceded by "-n" and
 * "-c" items when its word ended in a line and column. normalize_cli_list drops blank words and
 * passes options through; normalize_cli_arg builds the possible readings of each other word, tests
 * them whole, and only then tries a caret position at the end. The environment and the existence
 * test come in as functions, and no state is kept between calls. Names stay raw bytes until
 * name_to_text makes the answer.
 */
#include "cliargs/cli_normalize.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <cstdlib>

#include "cliargs/cli_alphabetic.hpp"
#include "core/name_text.hpp"
#include "core/percent.hpp"
#include "core/utf8.hpp"

namespace tv {

namespace {

// The code points with Unicode's White_Space property. The zero-width space U+200B is not one of
// them, so trimming keeps it.
bool is_white_space(long cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Parentheses are allowed for names such as "ProgramFiles(x86)". A negative code point is refused,
// which makes all_name_chars reject the whole name.
bool is_name_char(long cp) {
  if (cp < 0) return false;
  if (cp < 0x80) {
    char c = static_cast<char>(cp);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '(' || c == ')' ||
           c == '-' || c == '.' || c == '_';
  }
  return g_unichar_isalnum(static_cast<gunichar>(cp)) || is_alphabetic_mark(cp);
}

bool all_name_chars(const std::string& name) {
  for (std::size_t i = 0; i < name.size();) {
    auto [cp, len] = code_point_at(name, i);
    if (!is_name_char(cp)) return false;
    i += len;
  }
  return true;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// True for an empty string, so callers check the length themselves.
bool all_digits(const std::string& s) {
  for (char c : s)
    if (!is_ascii_digit(c)) return false;
  return true;
}

std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string file_url_candidate(const std::string& rest) {
  std::string decoded = percent_decode(rest);
  if (!decoded.empty() && decoded[0] == '/') {
    bool drive_letter = decoded.size() >= 3 &&
                        ((decoded[1] >= 'a' && decoded[1] <= 'z') || (decoded[1] >= 'A' && decoded[1] <= 'Z')) &&
                        decoded[2] == ':';
    return drive_letter ? decoded.substr(1) : decoded;
  }
  const std::string localhost = "localhost/";
  std::string out = "/";
  if (decoded.compare(0, localhost.size(), localhost) == 0) return out.append(decoded, localhost.size());
  return out.append("/").append(decoded);
}

std::optional<unsigned long> short_number(const std::string& s) {
  // Nine digits at most keep the value below 1000000000, so stoul cannot overflow and throw.
  if (s.empty() || s.size() > 9 || !all_digits(s)) return std::nullopt;
  return std::stoul(s);
}

struct CaretForm {
  unsigned long line = 0;
  std::optional<unsigned long> column;
  std::string path;
};

// The ":line" or ":line:col" reading of one candidate, when it has one.
std::optional<CaretForm> caret_form(const std::string& text) {
  auto last = text.rfind(':');
  if (last == std::string::npos) return std::nullopt;
  auto n = short_number(text.substr(last + 1));
  if (!n) return std::nullopt;
  if (last > 0) {
    auto first = text.rfind(':', last - 1);
    if (first != std::string::npos) {
      auto line = short_number(text.substr(first + 1, last - first - 1));
      if (line && *line != 0 && first >= 2) return CaretForm{*line, *n, text.substr(0, first)};
    }
  }
  if (*n != 0 && last >= 2) return CaretForm{*n, std::nullopt, text.substr(0, last)};
  return std::nullopt;
}

// Order matters: the first candidate that exists wins.
void add_candidate(std::vector<std::string>& list, const std::string& c) {
  if (c.empty()) return;
  for (const auto& have : list)
    if (have == c) return;
  list.push_back(c);
}

}  // namespace

std::optional<std::string> env_var_lookup(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // A value that is not UTF-8 counts as unset, so expand_env_refs leaves the reference as typed.
  if (!value || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

bool path_exists(const std::string& path) {
  struct stat st;
  // stat follows links, so a dangling link does not exist, while a folder does.
  return ::stat(path.c_str(), &st) == 0;
}

std::string trim_space(const std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto [cp, len] = code_point_at(text, begin);
    if (!is_white_space(cp)) break;
    begin += len;
  }
  // Scan forward, remembering where the last non-space code point ended.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    auto [cp, len] = code_point_at(text, i);
    i += len;
    if (!is_white_space(cp)) end = i;
  }
  return text.substr(begin, end - begin);
}

bool is_cli_option(const std::string& raw) {
  std::string t = ascii_lower(raw);
  static const char* const fixed[] = {"/a", "/w", "/p", "-a", "-w", "-p", "/pt", "-pt"};
  for (const char* f : fixed)
    if (t == f) return true;
  // "-n12" is an option; a bare "-n" or "-nx" is treated as a file name.
  if (t.size() >= 3 && (t.compare(0, 2, "-n") == 0 || t.compare(0, 2, "-c") == 0)) return all_digits(t.substr(2));
  return false;
}

// Works on the text alone and never looks up links. With base "/home/u", "../x//y/" becomes
// "/home/x/y"; a ".." with nothing left to remove is dropped. The result stays relative only when
// both path and base are.
std::string absolutize_path(const std::string& path, const std::string& base) {
  std::string joined = !path.empty() && path[0] == '/' ? path : base.empty() ? path : base + "/" + path;
  bool absolute = !joined.empty() && joined[0] == '/';
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= joined.size()) {
    std::size_t slash = joined.find('/', i);
    if (slash == std::string::npos) slash = joined.size();
    std::string part = joined.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = slash + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  return out;
}

std::optional<std::string> percent_decoded_variant(const std::string& text) {
  if (text.find('%') == std::string::npos) return std::nullopt;
  std::string decoded = percent_decode(text);
  if (!is_valid_utf8(decoded) || decoded == text) return std::nullopt;
  return decoded;
}

// An unset name keeps its percent signs. When the text between two signs is no name, only the
// first is copied and the second may open a reference: with HOME=/home/u, "50% %HOME%" becomes
// "50% /home/u". Inserted values are not expanded again.
std::string expand_env_refs(const std::string& text, const EnvLookup& env) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find('%', i);
    if (open == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    out.append(text, i, open - i);
    std::size_t close = text.find('%', open + 1);
    if (close != std::string::npos) {
      std::string name = text.substr(open + 1, close - open - 1);
      if (!name.empty() && all_name_chars(name)) {
        auto value = env ? env(name) : std::nullopt;
        out += value ? *value : text.substr(open, close - open + 1);
        i = close + 1;
        continue;
      }
    }
    out.push_back('%');
    i = open + 1;
  }
  return out;
}

std::vector<std::string> normalize_cli_arg(const std::string& arg, const std::string& base, const EnvLookup& env,
                                           const ExistsTest& exists) {
  std::string core = trim_space(arg);
  std::size_t b = core.find_first_not_of('"');
  if (b == std::string::npos) {
    core.clear();
  } else {
    core = core.substr(b, core.find_last_not_of('"') - b + 1);
  }

  std::vector<std::string> candidates;
  if (core.size() >= 7 && ascii_lower(core.substr(0, 7)) == "file://") {
    candidates.push_back(file_url_candidate(core.substr(7)));
  } else {
    add_candidate(candidates, core);
    std::string expanded = expand_env_refs(core, env);
    add_candidate(candidates, expanded);
    if (auto v = percent_decoded_variant(expanded)) add_candidate(candidates, *v);
    if (auto v = percent_decoded_variant(core)) add_candidate(candidates, *v);
    // Reached only when nothing but quotes or space was given; the answer is then one empty item,
    // not an empty list.
    if (candidates.empty()) return {""};
  }

  // The candidates and the base are real names, bytes and all, so that the
  // existence tests look at the real files; only the answer is made text
  // (name_to_text, which the back end reads back to the same bytes).
  auto test = [&](const std::string& p) { return exists && exists(p); };
  std::vector<std::string> absolute;
  for (const auto& c : candidates) absolute.push_back(absolutize_path(c, base));
  for (const auto& a : absolute)
    if (test(a)) return {name_to_text(a)};

  for (const auto& c : candidates) {
    auto form = caret_form(c);
    if (!form) continue;
    std::string path = absolutize_path(form->path, base);
    if (!test(path)) continue;
    std::vector<std::string> out{"-n" + std::to_string(form->line)};
    if (form->column) out.push_back("-c" + std::to_string(*form->column));
    out.push_back(name_to_text(path));
    return out;
  }
  // Nothing exists, so the first reading that differs from the typed text is preferred: a missing
  // "a%20b.txt" is answered as the path of "a b.txt". The list holds at least one entry here.
  return {name_to_text(absolute.size() == 1 ? absolute[0] : absolute[1])};
}

std::vector<std::string> normalize_cli_list(const std::vector<std::string>& args, const std::string& base,
                                            const EnvLookup& env, const ExistsTest& exists) {
  std::vector<std::string> out;
  for (const auto& arg : args) {
    std::string trimmed = trim_space(arg);
    if (trimmed.empty()) continue;
    if (is_cli_option(trimmed)) {
      // Trimming served only the test; the option keeps its own spaces and case.
      out.push_back(name_to_text(arg));
      continue;
    }
    for (auto& piece : normalize_cli_arg(arg, base, env, exists)) out.push_back(std::move(piece));
  }
  return out;
}

std::vector<std::string> second_instance_args(const std::vector<std::string>& argv, const std::string& cwd,
                                              const EnvLookup& env, const ExistsTest& exists) {
  // Without this check, begin() + 1 would step past the end of an empty list. The first item, the
  // program's name, is skipped.
  if (argv.empty()) return {};
  return normalize_cli_list(std::vector<std::string>(argv.begin() + 1, argv.end()), cwd, env, exists);
}

std::vector<std::string> second_instance_args(const std::vector<std::string>& argv, const std::string& cwd) {
  return second_instance_args(argv, cwd, env_var_lookup, path_exists);
}

}  // namespace tv
