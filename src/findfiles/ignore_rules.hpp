// Ignore files as git reads them: ".gitignore", ".ignore", the exclude file
// of a ".git" folder and the user's global excludes file. Matching is
// case-sensitive; the last matching line of a file decides, and a deeper
// file overrides one above it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// git's glob matcher. With `pathname`, `*` and `?` never match a slash and
// `**` between slashes matches any number of folders.
bool git_wildmatch(std::string_view pattern, std::string_view text, bool pathname);

enum class IgnoreVerdict { none, ignored, whitelisted };

class IgnoreFile {
 public:
  // Parses the text of an ignore file (lines, comments, negation, escapes).
  static IgnoreFile parse(std::string_view text);
  bool empty() const { return patterns_.empty(); }
  // `path` is relative to the folder the file applies to ("a/b.txt"); the
  // last matching line decides.
  IgnoreVerdict match(std::string_view path, bool is_dir) const;

 private:
  struct Pattern {
    std::string glob;  // without "!", a trailing "/" and a leading "/"
    bool negated = false;
    bool dir_only = false;
    bool basename = false;  // no slash: matches the last component at any depth
  };
  std::vector<Pattern> patterns_;
};

// The ignore rules in force in one walked folder: its own files and a link
// to the folder above. Folders without ignore files share their parent's.
struct IgnoreLevel {
  std::shared_ptr<const IgnoreLevel> parent;
  std::size_t base_len = 0;              // length of the folder's path below the start, with its "/"
  std::optional<IgnoreFile> dot_ignore;  // ".ignore"
  std::optional<IgnoreFile> gitignore;   // ".gitignore"
  std::optional<IgnoreFile> exclude;     // ".git/info/exclude"
  bool has_git = false;                  // the folder holds a ".git" folder
};

// Decides one entry, `path` relative to the walk's start. `.ignore` rules
// come first, then ".gitignore" (not across the root of a repository),
// then the repository's exclude file, then the global file.
bool is_ignored(const IgnoreLevel* level, const IgnoreFile* global, std::string_view path, bool is_dir);

// Where git finds the user's global excludes file: core.excludesFile of the
// system and global configuration, else $XDG_CONFIG_HOME/git/ignore, else
// ~/.config/git/ignore. `relative_to` anchors a relative configured path.
std::optional<std::string> global_excludes_path(const std::string& relative_to);

}  // namespace tv
