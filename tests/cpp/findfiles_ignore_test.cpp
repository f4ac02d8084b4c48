// The walk's ignore rules against git itself: each scenario builds a
// repository, asks `git check-ignore` which of its files git ignores, and
// expects the walk to answer exactly the others.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <set>

#include "findfiles/find_candidates.hpp"
#include "fstree_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::string>;

// One repository with its own home folder. The name becomes a folder name below the test tree,
// next to "<name>-home" and "<name>.list", so it must be unique within a test and fit for a shell
// command in single quotes.
struct Scenario {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // path below the repository -> content
  std::vector<std::pair<std::string, std::string>> home;   // path below HOME -> content
  bool xdg = false;                                        // XDG_CONFIG_HOME points into HOME/xdg
};

// Runs git as a child process and the walk in this process over the same tree. The walk sees this
// process's environment, so tests change HOME and its companions here, and the fixture puts the
// old values back afterwards.
class IgnoreRules : public fstree_test::TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "GIT_CONFIG_NOSYSTEM", "GIT_CONFIG_GLOBAL"}) {
      const char* old = ::getenv(v);
      // The value is copied because a later setenv may invalidate getenv's pointer. nullopt
      // records that the variable was unset, which TearDown must tell apart from set but empty.
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [k, v] : saved_) {
      if (v) ::setenv(k.c_str(), v->c_str(), 1);
      else ::unsetenv(k.c_str());
    }
    TempTree::TearDown();
  }

  // Answers the command's standard output, or an empty string if it can't be started. The exit
  // status is dropped: check-ignore exits with 1 merely because no path is ignored.
  static std::string sh(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::size_t n = ::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
  }
  static std::set<std::string> lines(const std::string& text) {
    std::set<std::string> out;
    std::stringstream ss(text);
    std::string l;
    while (std::getline(ss, l))
      if (!l.empty()) out.insert(l);
    return out;
  }
  void put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    write(path, bytes);
  }

  // Builds the scenario; answers {what git leaves, what the walk answers},
  // and sets `total_` to the number of files in the tree.
  std::pair<Files, Files> compare(const Scenario& s, bool init_repo = true) {
    // The home folder lies beside the repository, so its configuration and ignore files never show
    // up among the files compared.
    std::string repo = at(s.name), home = at(s.name + "-home");
    fs::create_directories(repo);
    fs::create_directories(home);
    // The settings are needed twice: in this prefix for the git command, and through setenv for
    // the walk.
    std::string env = "HOME='" + home + "' GIT_CONFIG_NOSYSTEM=1 ";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    ::unsetenv("GIT_CONFIG_GLOBAL");
    if (s.xdg) {
      env += "XDG_CONFIG_HOME='" + home + "/xdg' ";
      ::setenv("XDG_CONFIG_HOME", (home + "/xdg").c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    // env handles its -u options before the assignments that follow, so inherited values are gone
    // first and an xdg scenario can still set XDG_CONFIG_HOME again.
    std::string git = "cd '" + repo + "' && env -u XDG_CONFIG_HOME -u GIT_CONFIG_GLOBAL " + env + "git ";
    // The repository is set up before the scenario's files are written, because one scenario
    // brings its own .git/info/exclude.
    if (init_repo) sh(git + "init -q . 2>&1");
    for (const auto& [p, c] : s.files) put(repo + "/" + p, c);
    for (const auto& [p, c] : s.home) put(home + "/" + p, c);

    std::set<std::string> all;
    for (auto it = fs::recursive_directory_iterator(repo); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path().filename() == ".git") {
        // This has to happen before the loop's ++it, which would otherwise step into .git; the
        // continue still runs that increment.
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) all.insert(fs::relative(it->path(), repo).string());
    }
    total_ = all.size();
    std::string list = at(s.name + ".list");
    std::string joined;
    for (const auto& f : all) joined += f + "\n";
    write(list, joined);
    // The paths are relative to the repository, where the command has changed to. --no-index makes
    // git judge by the rules alone, whether or not a file is tracked. Output is split at newlines
    // only, so the name "trail " keeps its space.
    std::set<std::string> ignored = lines(sh(git + "check-ignore --no-index --stdin < '" + list + "'"));
    Files expected;
    for (const auto& f : all)
      if (!ignored.count(f)) expected.push_back(f);

    tv::FindCandidatesRequest r;
    r.drive = "C";
    r.path = seg(s.name);
    r.filters = "*";
    // Matches the listing above, which leaves .git out as well.
    r.exclude = ".git";
    r.gitignore = true;
    r.op = 1;
    // A failed walk leaves `got` empty, which shows up as a mismatch as soon as git leaves any
    // file.
    auto res = tv::fs_find_candidates(st_, r);
    Files got;
    if (res.ok()) {
      for (const auto& f : res->files) {
        std::string p;
        // Results carry the segments from the drive's root, so the walked folder's own segments
        // are skipped: what remains of {..., "sub", "b.log"} becomes "sub/b.log".
        for (std::size_t i = r.path.size(); i < f.size(); ++i) p += (p.empty() ? "" : "/") + f[i];
        got.push_back(p);
      }
    }
    // `expected` is already sorted because it comes from a std::set; sorting here takes the walk's
    // own order out of the comparison.
    std::sort(got.begin(), got.end());
    return {expected, got};
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::size_t total_ = 0;
};

TEST_F(IgnoreRules, AgreeWithGitCheckIgnore) {
  const std::string x = "x\n";
  // In "dir-only-and-negation" the last matching rule wins, so "!tmp/" frees tmp/a.
  // "!logs/important" has no effect, because the folder logs is itself ignored and nothing below
  // an ignored folder can be brought back; cache/keep is lost in the same way.
  const std::vector<Scenario> scenarios = {
      {"nested",
       {{".gitignore", "*.log\n!keep.log\n# a comment\n\nbuild/\n/top.txt\n"},
        {"a.log", x},
        {"keep.log", x},
        {"top.txt", x},
        {"build/out.c", x},
        {"sub/.gitignore", "!b.log\n*.tmp\nkeep.log\n"},
        {"sub/b.log", x},
        {"sub/c.log", x},
        {"sub/keep.log", x},
        {"sub/top.txt", x},
        {"sub/d.tmp", x},
        {"sub/build/y.c", x},
        {"other/build", x},
        {"sub/deeper/e.tmp", x},
        {"sub/deeper/f.log", x}},
       {}},
      {"anchored-and-stars",
       {{".gitignore",
         "docs/**/gen\n**/deep.txt\na/**/z.txt\nfoo/*\nfile[0-9].txt\n?x.md\n\\#hash\ntrail\\ \n"
         "lib/*.o\n/Only\n"},
        {"docs/gen/a", x},
        {"docs/x/y/gen/b", x},
        {"docs/genx/c", x},
        {"q/r/deep.txt", x},
        {"deep.txt", x},
        {"a/z.txt", x},
        {"a/b/c/z.txt", x},
        {"b/a/z.txt", x},
        {"foo/bar", x},
        {"foo/sub/baz", x},
        {"sub/foo/bar", x},
        {"file1.txt", x},
        {"filex.txt", x},
        {"ax.md", x},
        {"abx.md", x},
        {"#hash", x},
        {"trail ", x},
        {"trail", x},
        {"lib/a.o", x},
        {"lib/x/b.o", x},
        {"x/lib/c.o", x},
        {"Only", x},
        {"only", x},
        {"sub/Only", x},
        {"Case.LOG", x}},
       {}},
      {"dir-only-and-negation",
       {{".gitignore", "tmp/\n!tmp/\nlogs\n!logs/important\ncache/\n!cache/keep\n*.txt\n!/root.txt\n"},
        {"tmp/a", x},
        {"logs/important", x},
        {"logs/other", x},
        {"cache/keep", x},
        {"x/tmp", x},
        {"root.txt", x},
        {"sub/root.txt", x}},
       {}},
      {"info-exclude",
       {{".git/info/exclude", "secret*\n/anchored\n"},
        {".gitignore", "!secret-ok\n"},
        {"secret.txt", x},
        {"sub/secret2", x},
        {"secret-ok", x},
        {"anchored", x},
        {"sub/anchored", x},
        {"plain", x}},
       {}},
      {"global-excludes-file",
       {{"a.bak", x}, {"sub/b.bak", x}, {"c.txt", x}, {".gitignore", "!keep.bak\n"}, {"keep.bak", x}},
       {{".gitconfig", "[user]\n\tname = T\n[core]\n\texcludesFile = ~/my-ignore # where\n"},
        {"my-ignore", "*.bak\n"}}},
      {"global-excludes-in-xdg-config",
       {{"a.swp", x}, {"b.txt", x}},
       {{"xdg/git/config",
         "[core]\n  excludesfile = \""
         "~/quoted ignore\"\n"},
        {"quoted ignore", "*.swp\n"}},
       true},
      {"xdg-default",
       {{"a.orig", x}, {"b.rej", x}, {"c.txt", x}},
       {{"xdg/git/ignore", "*.orig\n"}, {".config/git/ignore", "*.rej\n"}},
       true},
      {"home-config-default",
       {{"a.orig", x}, {"b.rej", x}, {"c.txt", x}},
       {{"xdg/git/ignore", "*.orig\n"}, {".config/git/ignore", "*.rej\n"}},
       false},
  };
  for (const auto& s : scenarios) {
    auto [git, walk] = compare(s);
    EXPECT_EQ(walk, git) << s.name;
    // Guards against an empty comparison: if git is absent or fails, nothing counts as ignored,
    // and a walk that ignores nothing would agree with it.
    EXPECT_LT(git.size(), total_) << s.name << ": git ignores nothing here";
  }
}

TEST_F(IgnoreRules, RulesOutsideARepositoryAndDotIgnore) {
  put(at("plain/.gitignore"), "gone/\n*.log\n");
  // .ignore outranks the .gitignore in the same folder, so this line brings back wanted.log in
  // spite of "*.log".
  put(at("plain/.ignore"), "!wanted.log\n");
  put(at("plain/gone/a.txt"), "x");
  put(at("plain/wanted.log"), "x");
  put(at("plain/other.log"), "x");
  put(at("plain/kept.txt"), "x");
  ::setenv("HOME", at("nohome").c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");

  tv::FindCandidatesRequest r;
  r.drive = "C";
  r.path = seg("plain");
  r.filters = "*.txt;*.log";
  r.gitignore = true;
  auto res = tv::fs_find_candidates(st_, r);
  ASSERT_TRUE(res.ok());
  std::vector<std::string> names;
  for (const auto& f : res->files) names.push_back(f.back());
  // No sorting here, so the order of the results is checked too. The filters keep the two ignore
  // files themselves out.
  EXPECT_EQ(names, (Files{"kept.txt", "wanted.log"}));

  // A .gitignore above the walked folder is never read; without the
  // option no ignore file counts.
  put(at("plain/sub/inner.log"), "x");
  r.path = seg("plain/sub");
  EXPECT_EQ(tv::fs_find_candidates(st_, r)->files.size(), 1u);
  r.path = seg("plain");
  r.gitignore = false;
  // The five are gone/a.txt, wanted.log, other.log, kept.txt and the new sub/inner.log.
  EXPECT_EQ(tv::fs_find_candidates(st_, r)->files.size(), 5u);
}

}  // namespace
