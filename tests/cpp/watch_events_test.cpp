// File watching end to end: watch_set through the command table, real
// inotify events, and "fs-changed" collected by a fake page.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "fsio_support.hpp"
#include "fsops/io_write.hpp"
#include "bridge/command_table.hpp"
#include "watch/watch_set.hpp"
#include "watch/watcher.hpp"
#include "watch/watch_commands.hpp"

using namespace tvtest;

namespace {

class FakePage : public tv::EventSink {
 public:
  void emit(const std::string& name, const tv::Json& payload) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(name + " " + payload.dump());
    cv_.notify_all();
  }
  // Waits (generously) until `event` has arrived `times` times in all.
  bool wait_for(const std::string& event, std::size_t times = 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return count_locked(event) >= times; });
  }
  std::size_t count(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_locked(event);
  }

 private:
  std::size_t count_locked(const std::string& event) const {
    return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event));
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
};

tv::Json file_json(const std::string& abs, const std::string& drive = "C") {
  tv::Json j = tv::Json::object();
  j["drive"] = drive;
  j["path"] = segs(abs);
  return j;
}

std::string changed(const std::string& abs, const std::string& drive = "C") {
  return "fs-changed " + file_json(abs, drive).dump();
}

void append(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::app);
  f << text;
}

struct Fixture {
  tv::CommandTable table;
  tv::AppState st;
  std::shared_ptr<FakePage> page = std::make_shared<FakePage>();
  TempDir t;
  int sentinel_writes = 0;

  Fixture() { tv::register_watch_commands(table); }

  std::string watch(const std::vector<tv::Json>& files) {
    auto r = answer(files);
    return r.ok() ? "ok" : r.message();
  }
  tv::Result<tv::Answer> answer(const std::vector<tv::Json>& files) {
    tv::Json list = tv::Json::array();
    for (const auto& f : files) list.push_back(f);
    tv::Json args = tv::Json::object();
    args["files"] = list;
    tv::Args a = tv::Args::named("watch_set", args);
    a.set_events(page);
    return table.find("watch_set")->handler(a, st);
  }
  // Events of one inotify instance arrive in order: once a change made after
  // `steps` has been reported, everything `steps` caused has been too.
  void settle(const std::string& sentinel) {
    append(sentinel, "s");
    ++sentinel_writes;
    ASSERT_TRUE(page->wait_for(changed(sentinel), static_cast<std::size_t>(sentinel_writes)));
  }
};

}  // namespace

TEST(Watch, SaveThroughRenameGivesOneEvent) {
  Fixture f;
  ::mkdir((f.t / "a").c_str(), 0755);
  std::string x = f.t / "a/x.txt", sentinel = f.t / "a/sentinel";
  put(x, "one");
  put(sentinel, "");
  ASSERT_EQ(f.watch({file_json(x), file_json(sentinel)}), "ok");

  put(f.t / "a/.x.txt.tmp", "two");
  ASSERT_EQ(::rename((f.t / "a/.x.txt.tmp").c_str(), x.c_str()), 0);
  f.settle(sentinel);
  EXPECT_EQ(f.page->count(changed(x)), 1u);

  // The chunked save: part file, flush, time, rename.
  tv::DriveState d(root_only());
  ASSERT_TRUE(
      tv::write_chunk(d, tv::WriteHdr{"C", segs(x), "w1", false, true, 1700000000123.0}, tv::Bytes(5000, 'z')).ok());
  f.settle(sentinel);
  EXPECT_EQ(f.page->count(changed(x)), 2u);
}

TEST(Watch, ReadingAndOtherFilesSendNothing) {
  Fixture f;
  ::mkdir((f.t / "a").c_str(), 0755);
  std::string x = f.t / "a/x.txt", y = f.t / "a/y.txt", sentinel = f.t / "a/sentinel";
  put(x, "one");
  put(y, "two");
  put(sentinel, "");
  // Lower-case drive letter: the event names the file exactly as it was sent.
  ASSERT_EQ(f.watch({file_json(x, "c"), file_json(y, "c"), file_json(sentinel)}), "ok");
  EXPECT_EQ(f.st.watched_dirs.with([](auto& s) { return s; }), std::set<std::string>{f.t / "a"});

  EXPECT_EQ(get(x), "one");
  put(f.t / "a/z.txt", "not watched");
  f.settle(sentinel);
  EXPECT_EQ(f.page->count(changed(x, "c")), 0u);
  EXPECT_EQ(f.page->count(changed(f.t / "a/z.txt")), 0u);

  append(x, "!");
  ASSERT_TRUE(f.page->wait_for(changed(x, "c")));
  ::unlink(y.c_str());
  ASSERT_TRUE(f.page->wait_for(changed(y, "c")));
}

TEST(Watch, ReplacingTheListMovesTheFolders) {
  Fixture f;
  ::mkdir((f.t / "a").c_str(), 0755);
  ::mkdir((f.t / "b").c_str(), 0755);
  std::string ax = f.t / "a/x", bx = f.t / "b/x";
  put(ax, "");
  put(bx, "");
  EXPECT_EQ(f.watch({}), "ok");
  EXPECT_EQ(f.st.watcher.with([](auto& w) { return w.get(); }), nullptr);  // nothing to watch yet

  // A drive nobody has is dropped; the rest is watched.
  ASSERT_EQ(f.watch({file_json(ax), file_json(f.t / "q", "Q")}), "ok");
  ASSERT_EQ(f.watch({file_json(bx)}), "ok");
  EXPECT_EQ(f.st.watched_dirs.with([](auto& s) { return s; }), std::set<std::string>{f.t / "b"});
  auto watcher = f.st.watcher.with([](auto& w) { return w; });
  ASSERT_NE(watcher, nullptr);
  EXPECT_EQ(watcher->folders(), std::set<std::string>{f.t / "b"});

  append(ax, "gone from the list");
  f.settle(bx);
  EXPECT_EQ(f.page->count(changed(ax)), 0u);

  // An empty list keeps the idle watcher.
  ASSERT_EQ(f.watch({}), "ok");
  EXPECT_TRUE(f.st.watched_dirs.with([](auto& s) { return s.empty(); }));
  EXPECT_EQ(f.st.watcher.with([](auto& w) { return w; }), watcher);
}

TEST(Watch, ADeletedAndRecreatedFolderIsWatchedAgain) {
  Fixture f;
  std::string dir = f.t / "a", x = f.t / "a/x";
  ::mkdir(dir.c_str(), 0755);
  put(x, "1");
  ASSERT_EQ(f.watch({file_json(x)}), "ok");

  std::filesystem::remove_all(dir);
  ASSERT_TRUE(f.page->wait_for(changed(x)));
  std::size_t before = f.page->count(changed(x));

  ::mkdir(dir.c_str(), 0755);
  put(x, "2");
  ASSERT_TRUE(f.page->wait_for(changed(x), before + 1));
  // And it keeps working after the hand-over.
  std::size_t now = f.page->count(changed(x));
  append(x, "3");
  ASSERT_TRUE(f.page->wait_for(changed(x), now + 1));
  EXPECT_EQ(f.st.watched_dirs.with([](auto& s) { return s; }), std::set<std::string>{dir});
}

TEST(Watch, TwoPathsOfOneFolderKeepTheirOwnWatch) {
  Fixture f;
  std::string real = f.t / "real", link = f.t / "link";
  ::mkdir(real.c_str(), 0755);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  put(real + "/x", "");
  put(real + "/y", "");
  // Both folders share one kernel watch; each file is reported under the
  // path it was opened with.
  ASSERT_EQ(f.watch({file_json(real + "/x"), file_json(link + "/y")}), "ok");
  append(real + "/y", "1");
  ASSERT_TRUE(f.page->wait_for(changed(link + "/y")));
  append(real + "/x", "1");
  ASSERT_TRUE(f.page->wait_for(changed(real + "/x")));

  // Dropping one path must not silence the other.
  ASSERT_EQ(f.watch({file_json(link + "/y")}), "ok");
  append(real + "/y", "2");
  ASSERT_TRUE(f.page->wait_for(changed(link + "/y"), 2));
  EXPECT_EQ(f.page->count(changed(real + "/x")), 1u);
}

// The answer names the files whose changes no event will tell of, so the
// page looks at those itself and at no others.
TEST(Watch, AnswersTheFilesItCannotVouchFor) {
  Fixture f;
  ::mkdir((f.t / "a").c_str(), 0755);
  std::string local = f.t / "a/x";
  put(local, "");
  const tv::Json kernel = file_json("/proc/sys/kernel/hostname"), nowhere = file_json(f.t / "q", "Q");
  auto r = f.answer({nowhere, file_json(local), kernel});
  ASSERT_TRUE(r.ok()) << r.message();
  const auto& body = std::get<tv::Json>(r->body);
  EXPECT_EQ(body.dump(), tv::Json({{"unwatched", tv::Json::array({nowhere, kernel})}}).dump());

  // All on local disks: nothing to look at.
  r = f.answer({file_json(local)});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(std::get<tv::Json>(r->body).dump(), R"({"unwatched":[]})");
}

TEST(Watch, FilesArgumentIsChecked) {
  Fixture f;
  EXPECT_EQ(f.watch({tv::Json("nope")}),
            "invalid args `files` for command `watch_set`: invalid type: string \"nope\", expected struct WatchedFile");
  tv::Json no_path = tv::Json::object();
  no_path["drive"] = "C";
  EXPECT_EQ(f.watch({no_path}), "invalid args `files` for command `watch_set`: missing field `path`");
}

TEST(Watch, CallbackMatchesEventsAgainstTheWatchedFiles) {
  tv::Locked<tv::WatchedFileMap> files;
  files.with([](tv::WatchedFileMap& m) {
    m["/a/x"] = tv::DrivePath{"c", {"a", "x"}};
    m["/a/y"] = tv::DrivePath{"C", {"a", "y"}};
  });
  tv::Locked<std::optional<tv::WatchEmit>> emitter;
  std::vector<std::string> sent;
  emitter.with([&](std::optional<tv::WatchEmit>& e) {
    e = [&sent](const tv::DrivePath& p) { sent.push_back(tv::to_json(p).dump()); };
  });
  const std::string x = R"({"drive":"c","path":["a","x"]})", y = R"({"drive":"C","path":["a","y"]})";
  struct Case {
    const char* name;
    tv::Result<tv::WatchEvent> event;
    std::vector<std::string> want;
  } cases[] = {
      {"error", tv::fail("queue broke"), {}},
      {"access", tv::WatchEvent{tv::WatchKind::access, {"/a/x"}}, {}},
      {"create", tv::WatchEvent{tv::WatchKind::create, {"/a/x"}}, {x}},
      {"modify", tv::WatchEvent{tv::WatchKind::modify, {"/a/y"}}, {y}},
      {"remove", tv::WatchEvent{tv::WatchKind::remove, {"/a/x"}}, {x}},
      {"other", tv::WatchEvent{tv::WatchKind::other, {"/a/x"}}, {x}},
      {"unwatched", tv::WatchEvent{tv::WatchKind::modify, {"/a/z"}}, {}},
      {"the kernel's queue overflowed: every watched file", tv::WatchEvent{tv::WatchKind::other, {}}, {x, y}},
      {"rename, both names, in event order", tv::WatchEvent{tv::WatchKind::rename, {"/a/y", "/a/z", "/a/x"}}, {y, x}},
  };
  for (auto& c : cases) {
    sent.clear();
    tv::on_watch_event(c.event, files, emitter);
    EXPECT_EQ(sent, c.want) << c.name;
  }

  // Without an emitter the hits are dropped (the old one is never called).
  auto alive = std::make_shared<int>(0);
  emitter.with([&](std::optional<tv::WatchEmit>& e) { e = [alive](const tv::DrivePath&) { ++*alive; }; });
  emitter.with([](std::optional<tv::WatchEmit>& e) { e.reset(); });
  tv::on_watch_event(tv::WatchEvent{tv::WatchKind::modify, {"/a/x"}}, files, emitter);
  EXPECT_EQ(*alive, 0);
}

// Two names that differ only in bytes that are not UTF-8: each is watched
// under its own text, and a change of one never speaks for the other.
TEST(Watch, NamesThatAreNotUtf8AreWatchedExactly) {
  Fixture f;
  ::mkdir((f.t / "a").c_str(), 0755);
  std::string ff = f.t / "a/x\xFF.txt", fe = f.t / "a/x\xFE.txt", sentinel = f.t / "a/sentinel";
  put(ff, "one");
  put(fe, "two");
  put(sentinel, "");
  tv::Json watched = file_json(f.t / "a");
  watched["path"].push_back(
      "x\xEF\xBF\xBD"
      "FF.txt");
  ASSERT_EQ(f.watch({watched, file_json(sentinel)}), "ok");

  append(fe, "!");
  f.settle(sentinel);
  std::string event = "fs-changed " + watched.dump();
  EXPECT_EQ(f.page->count(event), 0u);
  append(ff, "!");
  EXPECT_TRUE(f.page->wait_for(event));
}
