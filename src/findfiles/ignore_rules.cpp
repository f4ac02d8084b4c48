/*
 * Turns ignore files into lists of globs and decides with them whether a walked entry is left out.
 * IgnoreFile::parse strips each line down to a glob and three flags, and match runs the globs from
 * the last to the first through a recursive wildcard matcher. is_ignored climbs from the entry's
 * folder to the walk's start, collects one verdict per kind of file and then ranks the kinds.
 * Apart from that, global_excludes_path reads git's configuration and answers only a path; loading
 * that file is left to the caller.
 */
#include "findfiles/ignore_rules.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tv {

namespace {

// The failures differ in what an enclosing star may still try. After no_match it tries a later
// start in the text; abort_all says no later start can help; abort_to_starstar says a single star
// ran into a slash, so only a star that crosses slashes may go on.
enum class Wild { match, no_match, abort_all, abort_to_starstar };

bool glob_special(char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

// Character class at p[i] == '['; sets `i` past its closing bracket.
// Answers abort_all for a class that never closes.
Wild match_class(std::string_view p, std::size_t& i, unsigned char t, bool pathname) {
  // Reading past the end gives 0, which the loop below takes as a class that never closes.
  auto at = [&](std::size_t k) -> unsigned char { return k < p.size() ? static_cast<unsigned char>(p[k]) : 0; };
  unsigned char pc = at(++i);
  if (pc == '^') pc = '!';
  bool negated = pc == '!';
  if (negated) pc = at(++i);
  unsigned char prev = 0;
  bool matched = false;
  // The closing bracket is tested only after the first round, so a "]" in first place is an
  // ordinary member: "[]a]" matches "]" or "a".
  do {
    if (!pc) return Wild::abort_all;
    if (pc == '\\') {
      pc = at(++i);
      if (!pc) return Wild::abort_all;
      if (t == pc) matched = true;
    } else if (pc == '-' && prev && at(i + 1) && at(i + 1) != ']') {
      // `prev` is the lower bound of the range and the next character, perhaps escaped, the upper
      // one. A "-" in first or last place has no such pair and falls through to the literal case.
      pc = at(++i);
      if (pc == '\\') {
        pc = at(++i);
        if (!pc) return Wild::abort_all;
      }
      if (t <= pc && t >= prev) matched = true;
      // This leaves `prev` at 0, so the end of one range cannot begin another: "[a-c-e]" means a
      // to c, "-" and "e".
      pc = 0;
    } else if (pc == '[' && at(i + 1) == ':') {
      std::size_t s = i + 2, e = s;
      while (at(e) && at(e) != ']') ++e;
      if (!at(e)) return Wild::abort_all;
      if (e == s || at(e - 1) != ':') {
        // No ":]": an ordinary "[" inside the class.
        if (t == '[') matched = true;
        pc = '[';
        prev = pc;
        // `continue` jumps to the loop's condition and skips the step at the bottom, so the next
        // character must be fetched here.
        pc = at(++i);
        continue;
      }
      std::string_view name = p.substr(s, e - s - 1);
      // Now on the "]" of ":]", which the step at the bottom passes, so it does not end the outer
      // class. In "[[:digit:]]" s is 3 and e is 9, which gives the name "digit".
      i = e;
      int c = t < 0x80 ? t : 0x80;  // classes hold ASCII only
      if (name == "alnum") matched |= std::isalnum(c) != 0;
      else if (name == "alpha") matched |= std::isalpha(c) != 0;
      else if (name == "blank") matched |= c == ' ' || c == '\t';
      else if (name == "cntrl") matched |= std::iscntrl(c) != 0;
      else if (name == "digit") matched |= std::isdigit(c) != 0;
      else if (name == "graph") matched |= std::isgraph(c) != 0;
      else if (name == "lower") matched |= std::islower(c) != 0;
      else if (name == "print") matched |= std::isprint(c) != 0;
      else if (name == "punct") matched |= std::ispunct(c) != 0;
      else if (name == "space") matched |= std::isspace(c) != 0;
      else if (name == "upper") matched |= std::isupper(c) != 0;
      else if (name == "xdigit") matched |= std::isxdigit(c) != 0;
      else return Wild::abort_all;
      pc = 0;
    } else if (t == pc) {
      matched = true;
    }
    prev = pc;
    pc = at(++i);
  } while (pc != ']');
  // With `pathname` a slash is refused even by a negated class, so "[!a]" cannot cross into
  // another folder.
  if (matched == negated || (pathname && t == '/')) return Wild::no_match;
  return Wild::match;
}

// Matches p from pi against t from ti. Literals, "?" and classes advance both by one in the loop;
// a star calls the function again for each start it tries, so several stars can make it backtrack.
Wild wild(std::string_view p, std::size_t pi, std::string_view t, std::size_t ti, bool pathname) {
  auto pat = [&](std::size_t k) -> unsigned char { return k < p.size() ? static_cast<unsigned char>(p[k]) : 0; };
  auto txt = [&](std::size_t k) -> unsigned char { return k < t.size() ? static_cast<unsigned char>(t[k]) : 0; };
  for (; pi < p.size(); ++pi, ++ti) {
    unsigned char pc = pat(pi), tc = txt(ti);
    // The text is used up while the pattern still wants a character. A later start leaves even
    // less text, so enclosing stars stop as well.
    if (ti >= t.size() && pc != '*') return Wild::abort_all;
    switch (pc) {
      case '\\': pc = pat(++pi); [[fallthrough]];
      default:
        if (tc != pc) return Wild::no_match;
        continue;
      case '?':
        if (pathname && tc == '/') return Wild::no_match;
        continue;
      case '[': {
        Wild r = match_class(p, pi, tc, pathname);
        if (r != Wild::match) return r;
        continue;
      }
      case '*': {
        bool match_slash;
        if (pat(++pi) == '*') {
          std::size_t before = pi - 1;  // the first star
          while (pat(++pi) == '*') {
          }
          bool starts_segment = before == 0 || p[before - 1] == '/';
          bool ends_segment = pi >= p.size() || pat(pi) == '/' || (pat(pi) == '\\' && pat(pi + 1) == '/');
          if (starts_segment && ends_segment) {
            // "**/" may also match no folder at all.
            if (pat(pi) == '/' && wild(p, pi + 1, t, ti, pathname) == Wild::match) return Wild::match;
            match_slash = true;
          } else {
            match_slash = !pathname;
          }
        } else {
          match_slash = !pathname;
        }
        if (pi >= p.size()) {
          if (!match_slash && t.find('/', ti) != std::string_view::npos) return Wild::no_match;
          return Wild::match;
        }
        // A star that cannot cross slashes has just one place to end here, the next slash, so no
        // starts need trying.
        if (!match_slash && pat(pi) == '/') {
          std::size_t slash = t.find('/', ti);
          if (slash == std::string_view::npos) return Wild::no_match;
          // Both stand on a slash now; the loop's step passes them together.
          ti = slash;
          continue;
        }
        for (;;) {
          if (ti >= t.size()) break;
          if (!glob_special(static_cast<char>(pat(pi)))) {
            // A literal after the star: skip to its next occurrence.
            unsigned char want = pat(pi);
            while (ti < t.size() && (match_slash || txt(ti) != '/')) {
              if (txt(ti) == want) break;
              ++ti;
            }
            // Without this literal ahead no start can succeed. For a single star the search also
            // ended at a slash, which it may not pass.
            if (ti >= t.size() || txt(ti) != want) return Wild::no_match;
          }
          Wild r = wild(p, pi, t, ti, pathname);
          if (r != Wild::no_match) {
            // A match or abort_all is final for either kind of star. abort_to_starstar is final
            // only for a single star; one that crosses slashes ignores it and tries the next
            // start.
            if (!match_slash || r != Wild::abort_to_starstar) return r;
          } else if (!match_slash && txt(ti) == '/') {
            // To go on, this star would have to swallow the slash, so the decision passes to an
            // outer star that may.
            return Wild::abort_to_starstar;
          }
          ++ti;
        }
        return Wild::abort_all;
      }
    }
  }
  // Text left over is only no_match, so an outer star can try again: "*a" on "aba" fails at the
  // first a, then matches at the last.
  return ti < t.size() ? Wild::no_match : Wild::match;
}

// Trailing blanks go unless a backslash keeps them.
std::string_view trim_trailing_spaces(std::string_view s) {
  std::size_t end = s.size();
  std::size_t last_space = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ') {
      if (last_space == std::string_view::npos) last_space = i;
    } else if (s[i] == '\\') {
      // The escaped character is passed unseen, so of two spaces after a backslash the first stays
      // and the second is trimmed. Only spaces are trimmed, not tabs.
      ++i;
      if (i >= s.size()) return s;
      last_space = std::string_view::npos;
    } else {
      last_space = std::string_view::npos;
    }
  }
  if (last_space != std::string_view::npos) end = last_space;
  return s.substr(0, end);
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool env_true(const char* name) {
  std::string v = env(name);
  for (auto& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return v == "1" || v == "true" || v == "yes" || v == "on";
}

std::string lower_ascii(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One git configuration file, searched for core.excludesFile; the last
// value in the file wins. Includes are not followed.
void read_config_value(const std::string& file, std::optional<std::string>& value) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened leaves `value` as an earlier file set it.
  if (!in) return;
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  std::string section;
  std::size_t i = 0, n = text.size();
  auto skip_blank = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
  };
  auto skip_line = [&] {
    while (i < n && text[i] != '\n') ++i;
    if (i < n) ++i;
  };
  while (i < n) {
    skip_blank();
    if (i >= n) break;
    char c = text[i];
    if (c == '\n') {
      ++i;
      continue;
    }
    if (c == '#' || c == ';') {
      skip_line();
      continue;
    }
    if (c == '[') {
      std::size_t close = text.find(']', i);
      // A section header that never closes ends the reading; a value found before it stays.
      if (close == std::string::npos) return;
      std::string head = text.substr(i + 1, close - i - 1);
      std::size_t space = head.find_first_of(" \t");
      std::string name = space == std::string::npos ? head : head.substr(0, space);
      std::size_t dot = name.find('.');
      section = lower_ascii(dot == std::string::npos ? name : name.substr(0, dot));
      // A subsection makes it another section than "core".
      if (space != std::string::npos || dot != std::string::npos) section += ".sub";
      // Reading goes on behind the bracket, so a key on the same line as its header is found.
      i = close + 1;
      continue;
    }
    std::size_t key_start = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-')) ++i;
    std::string key = lower_ascii(text.substr(key_start, i - key_start));
    if (key.empty()) {
      skip_line();
      continue;
    }
    skip_blank();
    std::string val;
    if (i < n && text[i] == '=') {
      ++i;
      skip_blank();
      bool quoted = false;
      // Blanks outside quotes are only counted and written once another character follows. That
      // drops them at the end of a value and before a comment; a tab inside a value becomes a
      // space.
      std::size_t pending_space = 0;
      while (i < n) {
        char ch = text[i];
        if (ch == '\n' && !quoted) break;
        if (!quoted && (ch == '#' || ch == ';')) {
          skip_line();
          // Steps back onto the line end, because the skip_line after the value would otherwise
          // swallow the following line too.
          --i;
          break;
        }
        if (ch == '"') {
          quoted = !quoted;
          ++i;
          continue;
        }
        if (ch == '\\' && i + 1 < n) {
          char e = text[i + 1];
          i += 2;
          // A backslash before the line end joins the next line to the value.
          if (e == '\n') continue;
          val.append(pending_space, ' ');
          pending_space = 0;
          val.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e == 'b' ? '\b' : e);
          continue;
        }
        if (!quoted && (ch == ' ' || ch == '\t' || ch == '\r')) {
          ++pending_space;
          ++i;
          continue;
        }
        val.append(pending_space, ' ');
        pending_space = 0;
        val.push_back(ch);
        ++i;
      }
    }
    // A key without "=" or with nothing after it still sets an empty string. That overrides
    // earlier files, and global_excludes_path then answers none instead of a default path.
    if (section == "core" && key == "excludesfile") value = val;
    skip_line();
  }
}

}  // namespace

bool git_wildmatch(std::string_view pattern, std::string_view text, bool pathname) {
  return wild(pattern, 0, text, 0, pathname) == Wild::match;
}

IgnoreFile IgnoreFile::parse(std::string_view text) {
  IgnoreFile file;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Tested before any unescaping: "\#a" keeps its backslash, is no comment, and the matcher
    // later reads it as a literal "#". The same holds for "\!a".
    if (line.empty() || line[0] == '#') continue;
    line = trim_trailing_spaces(line);
    Pattern p;
    if (!line.empty() && line[0] == '!') {
      p.negated = true;
      line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '/') {
      p.dir_only = true;
      line.remove_suffix(1);
    }
    // A line of only "/" or "!" has nothing left by now and is dropped.
    if (line.empty()) continue;
    // Asked after the trailing slash is gone but before the leading one goes: "build/" matches at
    // any depth, while "/build" stays tied to the file's own folder.
    p.basename = line.find('/') == std::string_view::npos;
    if (!p.basename && line[0] == '/') line.remove_prefix(1);
    p.glob = std::string(line);
    file.patterns_.push_back(std::move(p));
  }
  return file;
}

IgnoreVerdict IgnoreFile::match(std::string_view path, bool is_dir) const {
  std::size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Going backwards, the first hit is the last matching line, so the search can stop there.
  for (auto it = patterns_.rbegin(); it != patterns_.rend(); ++it) {
    if (it->dir_only && !is_dir) continue;
    bool hit = it->basename ? git_wildmatch(it->glob, base, false) : git_wildmatch(it->glob, path, true);
    if (hit) return it->negated ? IgnoreVerdict::whitelisted : IgnoreVerdict::ignored;
  }
  return IgnoreVerdict::none;
}

// Tests only the entry itself, not the folders above it: the line "build" does not hit "build/x".
// The walk must therefore not enter a folder that is ignored.
bool is_ignored(const IgnoreLevel* level, const IgnoreFile* global, std::string_view path, bool is_dir) {
  IgnoreVerdict dot = IgnoreVerdict::none, gi = IgnoreVerdict::none, ex = IgnoreVerdict::none;
  bool saw_git = false;
  std::size_t repo_base = 0;
  bool repo_found = false;
  for (const IgnoreLevel* l = level; l; l = l->parent.get()) {
    // Each file's patterns are relative to its own folder, so that folder's prefix is cut off
    // first.
    std::string_view sub = path.substr(l->base_len);
    if (dot == IgnoreVerdict::none && l->dot_ignore) dot = l->dot_ignore->match(sub, is_dir);
    if (!saw_git) {
      if (gi == IgnoreVerdict::none && l->gitignore) gi = l->gitignore->match(sub, is_dir);
      if (ex == IgnoreVerdict::none && l->exclude) ex = l->exclude->match(sub, is_dir);
    }
    if (l->has_git && !repo_found) {
      repo_found = true;
      repo_base = l->base_len;
    }
    // Set after this level's files were asked, so the repository root's own rules still count and
    // those above it do not. ".ignore" files are asked all the way up.
    saw_git = saw_git || l->has_git;
  }
  IgnoreVerdict v = dot;
  if (v == IgnoreVerdict::none) v = gi;
  if (v == IgnoreVerdict::none) v = ex;
  // The global file is matched from the nearest repository root: with a base of 4 for "p/r/",
  // "p/r/a.o" is tested as "a.o". Without a repository the whole path is used.
  if (v == IgnoreVerdict::none && global) v = global->match(path.substr(repo_base), is_dir);
  return v == IgnoreVerdict::ignored;
}

std::optional<std::string> global_excludes_path(const std::string& relative_to) {
  std::string home = env("HOME");
  std::string xdg = env("XDG_CONFIG_HOME");
  std::optional<std::string> value;
  // Each later read overwrites `value`, so the order of the reads is the order of precedence,
  // system first and ~/.gitconfig last.
  if (!env_true("GIT_CONFIG_NOSYSTEM")) {
    std::string system = env("GIT_CONFIG_SYSTEM");
    read_config_value(system.empty() ? "/etc/gitconfig" : system, value);
  }
  // Being set is enough to replace both user files; set but empty, no user file is read at all.
  if (const char* global = std::getenv("GIT_CONFIG_GLOBAL")) {
    if (*global) read_config_value(global, value);
  } else {
    if (!xdg.empty()) read_config_value(xdg + "/git/config", value);
    else if (!home.empty()) read_config_value(home + "/.config/git/config", value);
    if (!home.empty()) read_config_value(home + "/.gitconfig", value);
  }
  if (value) {
    std::string v = *value;
    if (v.empty()) return std::nullopt;
    if (v.rfind("~/", 0) == 0) {
      if (home.empty()) return std::nullopt;
      // substr(1) keeps the slash: "~/x" with the home "/h" gives "/h/x".
      return home + v.substr(1);
    }
    // Forms such as "~name/x" are not resolved and give no path.
    if (v[0] == '~') return std::nullopt;
    if (v[0] != '/') return relative_to + "/" + v;
    return v;
  }
  if (!xdg.empty()) return xdg + "/git/ignore";
  if (!home.empty()) return home + "/.config/git/ignore";
  return std::nullopt;
}

}  // namespace tv
