// The language-server bridge against a scripted fake server: the frames it
// reads, the commands it refuses to start, whole frames from concurrent
// writers, a server that never reads, and nothing left behind by a stop, a
// replacement or the exit.
#include <fcntl.h>
#include <signal.h>

#include <atomic>
#include <set>

#include "bridge/command_table.hpp"
#include "lsp/lsp_bridge.hpp"
#include "lsp/server_commands.hpp"
#include "lsp_support.hpp"
#include "startup/command_families.hpp"

using namespace lsptest;
using tv::Json;

namespace {

// Runs the bridge against real child processes. Each test writes a scenario into a folder of its
// own, starts the fake server there as pylsp, and compares three things: the texts a recording
// sink collected, the status each call answered, and what /proc and waitpid say of the processes.
// Server output reaches the sink while the test goes on, so tests poll with eventually before they
// compare, and check without polling where a call must have finished its work on return. The
// servers live in the AppState's map under their ids, and the teardown stops whatever a test left
// there.
class Lsp : public FakeServers {
 protected:
  // Tests may leave servers running, also when an ASSERT returns early, and rely on this call to
  // end them. It comes before the base class puts the old PATH back.
  void TearDown() override {
    tv::stop_language_servers(st_);
    FakeServers::TearDown();
  }
  // The default command is found through the PATH that FakeServers sets, so it runs the fake
  // script. The folder given as cwd decides which scenario that script plays.
  tv::Status start(std::uint32_t id, const std::string& cwd, std::shared_ptr<RecordingSink> sink,
                   std::vector<std::string> cmd = {"pylsp"}) {
    return tv::lsp_start(st_, id, cmd, cwd, tv::Channel(sink));
  }
  // Copies the shared pointer out of the map, so the server object outlives the lookup even if its
  // entry is removed afterwards. An unknown id gives null, and the tests use the result unchecked,
  // so call it only after a successful start and before the stop.
  std::shared_ptr<tv::LspServer> server(std::uint32_t id) {
    return st_.lsp_servers.with([&](auto& map) -> std::shared_ptr<tv::LspServer> {
      auto it = map.find(id);
      return it == map.end() ? nullptr : it->second;
    });
  }
  // Counts map entries, not running processes: a server that exited by itself is still counted
  // until it is stopped or replaced.
  std::size_t registered() {
    return st_.lsp_servers.with([](auto& map) { return map.size(); });
  }
  tv::AppState st_;
};

const std::string kBody17 = R"({"jsonrpc":"2.0"})";  // 17 bytes

TEST_F(Lsp, FramesFromTheServer) {
  // The headers below spell out 17 by hand. If the constant changes, the test fails here instead
  // of as a puzzling framing error.
  ASSERT_EQ(kBody17.size(), 17u);
  std::string good = frame(R"({"id":1})");
  // 8190 letters and two quotes make 8192 bytes. The next body is one byte longer, so the pair
  // sits on both sides of 8 KiB.
  std::string big8192 = "\"" + std::string(8190, 'a') + "\"";
  std::string big8193 = "\"" + std::string(8191, 'b') + "\"";
  // "X-Pad: " takes 7 bytes, so the line is exactly 8192 bytes without its line end. That length
  // is accepted below, and the same line with one more p ends the stream.
  std::string pad8192 = "X-Pad: " + std::string(8192 - 7, 'p');
  // Bodies of 1 MiB and more are read into a memory file a piece at a time:
  // characters of two to four bytes cut by those pieces and by the
  // server's writes, an invalid byte and a character cut short far in,
  // and the sizes on either side of where that way starts.
  std::string mixed = "\"";
  while (mixed.size() < 3 * 1024 * 1024) mixed += "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  // The repeated unit is 11 bytes long (2 + 2 + 3 + 4). A write of 65521 bytes leaves a remainder
  // of 5 when divided by 11, so each write begins 5 bytes further into the unit, and over 3 MiB
  // the cuts fall at every position, inside each of the multi-byte characters too.
  mixed += "\"";
  const std::string mb(1024 * 1024, 'a');
  // 0xFF cannot occur in UTF-8. It is replaced by U+FFFD, the three bytes EF BF BD, and the text
  // on both sides must come through unchanged.
  const std::string bad = "\"" + mb + "\xFF" + mb + "\"";
  const std::string bad_fixed = "\"" + mb + "\xEF\xBF\xBD" + mb + "\"";
  // E2 82 begins a three-byte character whose last byte is missing. The expected text has two
  // replacement characters, one for each stray byte and not one for the whole sequence, the same
  // as for the small body cut short below.
  const std::string cut = "\"" + mb + "\xE2\x82\"";
  const std::string cut_fixed = "\"" + mb + "\xEF\xBF\xBD\xEF\xBF\xBD\"";
  // With its two quotes this body is exactly 1048576 bytes, and the next one is 1048575. Their
  // case expects one memory file, so the first is handed on as a file and the second as plain
  // text.
  const std::string at_edge = "\"" + std::string(1024 * 1024 - 2, 'e') + "\"";
  const std::string below_edge = "\"" + std::string(1024 * 1024 - 3, 'f') + "\"";
  // One scripted output and the texts it must lead to. The exit notice is left out of want,
  // because the loop adds it to every case.
  struct Case {
    std::string name;
    std::string emit;
    std::vector<std::string> want;
    // Write size passed to the fake server in fake.json. Cases that do not depend on where the
    // output is cut leave it at 0.
    int chunk = 0;
    // Well-formed output ends when the server exits; malformed output must
    // end the stream while the server still runs.
    std::string then = "exit";
    // Size alone does not decide this. The bodies over 1 MiB with invalid UTF-8 expect 0, since
    // their repaired text arrives as an ordinary message.
    int files = 0;  // texts handed on in a memory file
  } cases[] = {
      {"length 17 and a content type",
       "Content-Length: 17\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" + kBody17,
       {kBody17}},
      {"a leading plus", "Content-Length: +17\r\n\r\n" + kBody17, {kBody17}},
      {"spaces and no carriage return", "Content-Length:   17  \n\n" + kBody17, {kBody17}},
      {"the last length counts", "Content-Length: 3\r\nContent-Length: 17\r\n\r\n" + kBody17, {kBody17}},
      {"two messages in one write", good + frame(kBody17), {R"({"id":1})", kBody17}},
      {"one message in 1-byte writes", frame(kBody17), {kBody17}, 1},
      {"bodies of 8,192 and 8,193 bytes", frame(big8192) + frame(big8193), {big8192, big8193}},
      {"a header line of 8 KiB", pad8192 + "\r\n" + frame(kBody17), {kBody17}},
      {"invalid UTF-8 in the body", frame("{\"a\":\"x\xFFy\"}"), {"{\"a\":\"x\xEF\xBF\xBDy\"}"}},
      {"invalid UTF-8 in a body between two valid ones in one write",
       good + frame("{\"a\":\"x\xFFy\"}") + frame(kBody17),
       {R"({"id":1})", "{\"a\":\"x\xEF\xBF\xBDy\"}", kBody17}},
      {"small messages cut by the server's writes",
       good + frame(big8192) + good + frame(kBody17),
       {R"({"id":1})", big8192, R"({"id":1})", kBody17},
       4093},
      {"text of 2, 3 and 4 bytes a character",
       frame("\"abcdefg\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""),
       {"\"abcdefg\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""}},
      {"a character cut short", frame("\"abcdefgh\xE2\x82\""), {"\"abcdefgh\xEF\xBF\xBD\xEF\xBF\xBD\""}},
      {"a negative length", good + "Content-Length: -1\r\n\r\n" + kBody17, {R"({"id":1})"}, 0, "wait"},
      {"the name in lower case", good + "content-length: 17\r\n\r\n" + kBody17, {R"({"id":1})"}, 0, "wait"},
      {"a length of 0", good + "Content-Length: 0\r\n\r\n", {R"({"id":1})"}, 0, "wait"},
      {"a last length line without a number",
       good + "Content-Length: 17\r\nContent-Length: x\r\n\r\n" + kBody17,
       {R"({"id":1})"},
       0,
       "wait"},
      {"no length at all", good + "Content-Type: x\r\n\r\n" + kBody17, {R"({"id":1})"}, 0, "wait"},
      {"a length over 64 MiB", good + "Content-Length: 67108865\r\n\r\n" + kBody17, {R"({"id":1})"}, 0, "wait"},
      {"a header line of 8 KiB and 1", good + pad8192 + "p\r\n" + frame(kBody17), {R"({"id":1})"}, 0, "wait"},
      {"a header line that is not UTF-8", good + "X-Bad: \xFF\r\n" + frame(kBody17), {R"({"id":1})"}, 0, "wait"},
      {"the output ends inside a body", good + "Content-Length: 17\r\n\r\n{\"json", {R"({"id":1})"}, 0, "exit"},
      {"the output ends after a message", good, {R"({"id":1})"}, 0, "exit"},
      {"3 MiB of characters of one to four bytes, in odd writes",
       frame(mixed) + good,
       {mixed, R"({"id":1})"},
       65521,
       "exit",
       1},
      {"an invalid byte 1 MiB into a body", frame(bad), {bad_fixed}},
      {"a character cut short at the end of a 1 MiB body", frame(cut) + good, {cut_fixed, R"({"id":1})"}},
      {"bodies of 1 MiB and one byte less", frame(at_edge) + frame(below_edge), {at_edge, below_edge}, 0, "exit", 1},
      {"the output ends inside a 1 MiB body",
       good + "Content-Length: 2000000\r\n\r\n" + mb,
       {R"({"id":1})"},
       0,
       "exit"},
  };
  std::uint32_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sink = std::make_shared<RecordingSink>();
    // A new id and a new folder for each case keep a scenario, its files and its map entry apart
    // from those of the case before.
    std::string dir = folder("case" + std::to_string(++id), {{"chunk", c.chunk}, {"then", c.then}}, c.emit, true);
    ASSERT_TRUE(start(id, dir, sink).ok());
    ASSERT_TRUE(eventually([&] { return sink->ended(); }));
    auto got = sink->messages();
    std::vector<std::string> want = c.want;
    // Each case ends with the notice, whether the server exited or the reader gave up on malformed
    // output, and it must follow the last delivered body.
    want.push_back(tv::kExitNotice);
    EXPECT_EQ(got.size(), want.size());
    // Bounded by both sizes, so a missing or surplus message is reported by the size check above
    // and not by reading past an end.
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
      // Megabytes of text are compared without printing them.
      EXPECT_TRUE(got[i] == want[i]) << "message " << i << " of " << got[i].size() << " bytes, wanted "
                                     << want[i].size();
    }
    EXPECT_EQ(sink->files(), c.files);
    // The sink counts a file as faulty when its seals are incomplete or its announced lengths do
    // not match the text.
    EXPECT_EQ(sink->faulty_files(), 0);
    if (c.then == "wait") {
      EXPECT_TRUE(alive(server(id)->pid())) << "the reader ended the stream by itself";
    }
    // The stream has ended, so writes fail at once, also to a server that
    // still runs.
    EXPECT_EQ(tv::lsp_write(st_, id, "{}").message(), "Cannot write to the language server: Broken pipe (os error 32)");
    tv::lsp_stop(st_, id);
    // want already holds one notice. Stopping a server whose stream had ended before must not send
    // another.
    EXPECT_EQ(sink->messages().size(), want.size()) << "the notice comes once";
  }
  // The comparisons above use the constant itself and would still pass if its text changed. This
  // length check is what notices such a change.
  EXPECT_EQ(std::string(tv::kExitNotice).size(), 35u);
}

TEST_F(Lsp, MessagesArriveWhileTheServerWaits) {
  // Small messages go on together, but none waits for more output: a
  // server that answers and then waits has its answers delivered.
  auto sink = std::make_shared<RecordingSink>();
  std::string dir = folder("waits", {{"then", "wait"}}, frame(R"({"id":1})") + frame(kBody17), true);
  ASSERT_TRUE(start(1, dir, sink).ok());
  // The server keeps its output open, so the end of the stream cannot be what pushes these two
  // messages out.
  ASSERT_TRUE(eventually([&] { return sink->messages().size() == 2; }));
  EXPECT_EQ(sink->messages(), (std::vector<std::string>{R"({"id":1})", kBody17}));
  EXPECT_TRUE(alive(server(1)->pid()));
  EXPECT_FALSE(sink->ended());
  tv::lsp_stop(st_, 1);
}

TEST_F(Lsp, ALargeValidBodyComesAsASealedFileAndASmallOneAsText) {
  // The four-byte character makes the two lengths differ: 2097158 bytes, but 2097156 UTF-16 units,
  // as it counts as two units. A sender that passed the byte count as units would be marked faulty
  // by the sink.
  const std::string big = "\"" + std::string(2 * 1024 * 1024, 'x') + "\xF0\x9F\x98\x80\"";
  auto sink = std::make_shared<RecordingSink>();
  // The second large body is one space longer than the first, so handing on the first file's
  // content or length again would show in the comparison.
  std::string dir = folder("files", {{"then", "exit"}}, frame(big) + frame(kBody17) + frame(big + " "), true);
  ASSERT_TRUE(start(1, dir, sink).ok());
  ASSERT_TRUE(eventually([&] { return sink->ended(); }));
  auto got = sink->messages();
  // Three bodies and the exit notice.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(got[0] == big && got[2] == big + " ");
  EXPECT_EQ(got[1], kBody17);
  EXPECT_EQ(sink->files(), 2);
  EXPECT_EQ(sink->faulty_files(), 0);
}

TEST_F(Lsp, StartRefusals) {
  std::string dir = folder("w", {{"then", "wait"}});
  std::string ran = dir + "/ran";
  // A pylsp that would leave a mark where it stands.
  std::string trap = "#!/bin/sh\ntouch '" + ran + "'\nsleep 100\n";
  // Both traps sit in the folder that is the server's cwd and, further down, this process's cwd as
  // well. Running either one would create the mark.
  put(dir + "/pylsp", trap);
  ::chmod((dir + "/pylsp").c_str(), 0755);
  put(dir + "/sh", trap);
  ::chmod((dir + "/sh").c_str(), 0755);

  struct Case {
    std::vector<std::string> cmd;
    // Empty leaves the fixture's PATH in place, where pylsp can be found. Those refusals must
    // therefore come from the check of the command or of the folder.
    std::string path;
    std::optional<std::string> cwd;
    std::string want;
  } cases[] = {
      {{}, "", dir, "No language server command"},
      {{""}, "", dir, "No language server command"},
      {{"sh", "-c", "id"}, "", dir, "Unknown language server command"},
      {{"clangd", "--x"}, "", dir, "Unknown language server command"},
      {{"pylsp", "--x"}, "", dir, "Unknown language server command"},
      {{"/usr/bin/pylsp"}, "", dir, "Unknown language server command"},
      {{"pylsp"}, "/nonexistent", dir, "Cannot start pylsp: No such file or directory (os error 2)"},
      // The document's folder is the editor's folder here: "." and an
      // empty entry must not find its pylsp.
      {{"pylsp"}, ".:" + tmp_ / "empty", dir, "Cannot start pylsp: No such file or directory (os error 2)"},
      {{"pylsp"}, ":" + tmp_ / "empty", dir, "Cannot start pylsp: No such file or directory (os error 2)"},
      {{"pylsp"}, "../w", dir, "Cannot start pylsp: No such file or directory (os error 2)"},
      {{"pylsp"}, "", "relative/folder", "The language server's folder must be an absolute path"},
      {{"pylsp"}, "", "", "The language server's folder must be an absolute path"},
      {{"pylsp"}, "", dir + "/missing", "Cannot start pylsp: No such file or directory (os error 2)"},
  };
  // A real folder without a pylsp: a start that succeeds with these PATHs can only have found the
  // program through the "." or the empty entry.
  std::filesystem::create_directories(tmp_ / "empty");
  char old_cwd[4096];
  ASSERT_TRUE(::getcwd(old_cwd, sizeof old_cwd));
  // From inside w, the entries ".", "" and "../w" all lead to the folder with the traps, the last
  // by going up and back in. The change holds for the whole process, so the old folder is restored
  // after the loop.
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want + " / " + c.path);
    if (!c.path.empty()) ::setenv("PATH", c.path.c_str(), 1);
    auto sink = std::make_shared<RecordingSink>();
    auto r = tv::lsp_start(st_, 1, c.cmd, c.cwd, tv::Channel(sink));
    ::setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), c.want);
    // A refused start leaves no entry under the id and sends nothing to the channel, not even the
    // exit notice.
    EXPECT_EQ(registered(), 0u);
    EXPECT_TRUE(sink->messages().empty());
  }
  ASSERT_EQ(::chdir(old_cwd), 0);
  // That something did not happen cannot be polled for. The pause gives a trap that was started by
  // mistake the time to leave its mark.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(ran)) << "a program other than the PATH's pylsp ran";

  // A missing id answers as the page expects.
  EXPECT_EQ(tv::lsp_write(st_, 9, "{}").message(), "The language server is not running");
  tv::lsp_stop(st_, 9);
}

TEST_F(Lsp, EveryKnownServerCommandIsAllowedAndNothingElse) {
  const auto& lists = tv::allowed_server_commands();
  ASSERT_EQ(lists.size(), 13u);
  // A set drops duplicates, so 13 entries here as well mean that no command is listed twice.
  std::set<std::vector<std::string>> distinct(lists.begin(), lists.end());
  EXPECT_EQ(distinct.size(), 13u);
  for (const auto& cmd : lists) EXPECT_TRUE(tv::is_allowed_server_command(cmd));
  // The built-in copy is the page's file as it stands.
  std::string file = std::filesystem::path(__FILE__).parent_path() / "../../web/lsp/server-commands.json";
  // Compares the order of the commands too. The path is built from this source file's own path, so
  // the web folder must be in its place when the test runs.
  EXPECT_EQ(Json::parse(get(file)).get<std::vector<std::vector<std::string>>>(), lists);
  EXPECT_TRUE(tv::is_allowed_server_command({"typescript-language-server", "--stdio"}));
  // The whole list has to match: program, arguments, their number and their order. Even an added
  // empty argument, as in the last check, makes a command unknown.
  EXPECT_FALSE(tv::is_allowed_server_command({"typescript-language-server"}));
  EXPECT_FALSE(tv::is_allowed_server_command({"--stdio", "typescript-language-server"}));
  EXPECT_FALSE(tv::is_allowed_server_command({"clangd", ""}));
}

TEST_F(Lsp, ConcurrentWritersSendWholeFramesInOrder) {
  auto sink = std::make_shared<RecordingSink>();
  std::string dir = folder("echo", {{"then", "echo"}});
  ASSERT_TRUE(start(7, dir, sink).ok());
  constexpr int kPerThread = 1000;
  auto writer = [&](int t) {
    for (int n = 0; n < kPerThread; ++n) {
      // Bodies of differing sizes, with text that needs more than one byte.
      std::string pad = t == 0 ? std::string(static_cast<std::size_t>(n % 50), 'y') + "\xC3\xA9"
                               : std::string(static_cast<std::size_t>(n % 97), 'x');
      // For n = 3, thread 0 pads with yyy and a two-byte character: 4 characters but 5 bytes. A
      // frame length counted in characters would come out one short and throw off every frame
      // after it.
      Json body = {{"t", t}, {"n", n}, {"pad", pad}};
      EXPECT_TRUE(tv::lsp_write(st_, 7, body.dump()).ok());
    }
  };
  std::thread a(writer, 0), b(writer, 1);
  a.join();
  b.join();
  // The log is read once all 2,000 bodies have come back, not right after the writers finish,
  // because a successful write does not mean that the server has read the body.
  ASSERT_TRUE(eventually([&] { return sink->messages().size() >= 2 * kPerThread; }));
  // next[t] is the number expected next from thread t. The threads may alternate in any way, but
  // each one's numbers must rise by one: 0:0, 1:0, 0:1 passes, while 0:1 ahead of 0:0 fails.
  std::vector<int> next(2, 0);
  std::string log = get(dir + "/input.log");
  std::size_t lines = 0;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t nl = log.find('\n', at);
    // Each log line must be one complete JSON text, so bytes of two frames mixed together would
    // show up here.
    Json j = Json::parse(log.substr(at, nl - at));
    int t = j["t"].get<int>();
    EXPECT_EQ(j["n"].get<int>(), next[static_cast<std::size_t>(t)]++);
    at = nl + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 2u * kPerThread);
  EXPECT_EQ(next, (std::vector<int>{kPerThread, kPerThread}));
  EXPECT_FALSE(sink->ended());
}

TEST_F(Lsp, AServerThatNeverReadsHoldsUpOnlyItself) {
  auto stuck_sink = std::make_shared<RecordingSink>();
  auto echo_sink = std::make_shared<RecordingSink>();
  ASSERT_TRUE(start(1, folder("stuck", {{"then", "wait"}}), stuck_sink).ok());
  std::string echo_dir = folder("echo", {{"then", "echo"}});
  ASSERT_TRUE(start(2, echo_dir, echo_sink).ok());
  pid_t stuck = server(1)->pid();

  // Far more than a pipe holds: every write still answers at once.
  const std::string mib = "\"" + std::string(1024 * 1024 - 2, 'm') + "\"";
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(tv::lsp_write(st_, 1, mib).ok());
  // The other server, the file commands and a new start go on meanwhile.
  ASSERT_TRUE(tv::lsp_write(st_, 2, R"({"to":"echo"})").ok());
  ASSERT_TRUE(eventually([&] { return echo_sink->messages().size() == 1; }));
  auto table = tv::build_command_table();
  tv::Args no_args = tv::Args::named("fs_info", Json::object());
  // Answers while 16 MiB are on their way to a server that reads nothing.
  EXPECT_TRUE(table.find("fs_info")->handler(no_args, st_).ok());
  auto third = std::make_shared<RecordingSink>();
  ASSERT_TRUE(start(3, folder("third", {{"then", "wait"}}), third).ok());

  // Past 64 MiB waiting, the server is taken to be stuck and stopped.
  tv::Status r;
  // Starts with the 16 writes above. The bound of 80 in the loop keeps the test from running on if
  // the limit does not take effect.
  int writes = 16;
  while ((r = tv::lsp_write(st_, 1, mib)).ok()) ASSERT_LT(++writes, 80);
  // 63 bodies are accepted and the 64th is refused: 64 bodies of 1 MiB together with their headers
  // come to more than 64 MiB.
  EXPECT_EQ(writes, 63);
  EXPECT_EQ(r.message(), "Cannot write to the language server: it stopped reading its input and was stopped");
  // Checked without polling, so the refused write may return only after the stuck server has been
  // killed and waited for.
  EXPECT_TRUE(reaped(stuck));
  EXPECT_TRUE(live_group_members(stuck).empty());
  ASSERT_TRUE(eventually([&] { return stuck_sink->ended(); }));
  // Only the write that passed the limit gives the reason. Later ones get the plain broken pipe
  // answer, and the id stays registered.
  EXPECT_EQ(tv::lsp_write(st_, 1, "{}").message(), "Cannot write to the language server: Broken pipe (os error 32)");

  // A stuck server is also stopped at once by lsp_stop.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(tv::lsp_write(st_, 3, mib).ok());
  // The 8 MiB waiting here are far below the limit, so it is lsp_stop that ends this server. Its
  // pid is read first, because the stop removes the entry and server(3) would then be null.
  pid_t third_pid = server(3)->pid();
  tv::lsp_stop(st_, 3);
  EXPECT_TRUE(reaped(third_pid));
  EXPECT_TRUE(eventually([&] { return third->ended(); }));
}

TEST_F(Lsp, AServerThatExitsDeliversItsMessagesThenTheNotice) {
  auto sink = std::make_shared<RecordingSink>();
  ASSERT_TRUE(start(4, folder("bye", {{"then", "exit"}}, frame(kBody17)), sink).ok());
  ASSERT_TRUE(eventually([&] { return sink->ended(); }));
  // Compares the order as well: the body was written just before the exit and must not be lost or
  // come after the notice.
  EXPECT_EQ(sink->messages(), (std::vector<std::string>{kBody17, tv::kExitNotice}));
  // Writing to it again and again never raises SIGPIPE in the editor.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(tv::lsp_write(st_, 4, "{}").message(), "Cannot write to the language server: Broken pipe (os error 32)");
  EXPECT_EQ(registered(), 1u) << "a server that ended stays registered until it is stopped";
}

TEST_F(Lsp, AWriteThatFailsEndsWritingButNotTheEditor) {
  // The server no longer reads but still runs and keeps its output open:
  // the write fails with a broken pipe, whose signal must not end this
  // process, and every later write answers the failure at once.
  auto sink = std::make_shared<RecordingSink>();
  std::string dir = folder("deaf", {{"close_stdin", true}, {"then", "wait"}});
  ASSERT_TRUE(start(6, dir, sink).ok());
  // Waits for the fake's sign that its input is closed. Before that, a write could still go into
  // the pipe without an error.
  ASSERT_TRUE(eventually([&] { return !get(dir + "/closed.txt").empty(); }));
  const std::string broken = "Cannot write to the language server: Broken pipe (os error 32)";
  // The first write may be accepted, since it is only queued and the failure shows up later. Each
  // poll therefore writes again until the answer changes.
  EXPECT_TRUE(eventually([&] { return tv::lsp_write(st_, 6, "{}").message() == broken; }));
  EXPECT_EQ(tv::lsp_write(st_, 6, "{}").message(), broken);
  // The process still runs, so the failure came from its closed input and not from its exit.
  EXPECT_TRUE(alive(server(6)->pid()));
  EXPECT_FALSE(sink->ended());
}

TEST_F(Lsp, StopReplacementAndExitLeaveNothingBehind) {
  // Waits until the fake has noted the pid of the program it started, so that the group is
  // complete before it is stopped. It uses EXPECT because ASSERT returns without a value, which a
  // lambda returning a pid does not allow.
  auto child_of = [&](const std::string& dir) {
    EXPECT_TRUE(eventually([&] { return !get(dir + "/child.txt").empty(); }));
    return static_cast<pid_t>(std::stoi(get(dir + "/child.txt")));
  };
  // A stop: the server and the program it started are gone.
  auto a = std::make_shared<RecordingSink>();
  std::string dir_a = folder("a", {{"child", true}, {"then", "echo"}});
  ASSERT_TRUE(start(1, dir_a, a).ok());
  pid_t pid_a = server(1)->pid();
  pid_t grandchild = child_of(dir_a);
  // The server's pid serves as the group id, which holds only if each server leads a process group
  // of its own. The two members are the server and its child.
  EXPECT_EQ(live_group_members(pid_a).size(), 2u);
  tv::lsp_stop(st_, 1);
  EXPECT_TRUE(reaped(pid_a));
  // The grandchild is not a child of this process and cannot be waited for here, so its end is
  // polled, while the server itself must be reaped on return.
  EXPECT_TRUE(eventually([&] { return live_group_members(pid_a).empty(); }));
  EXPECT_FALSE(alive(grandchild));
  EXPECT_TRUE(eventually([&] { return a->ended(); }));
  EXPECT_EQ(registered(), 0u);

  // A second start under one id: the first server's channel ends, the
  // first process is gone, the second runs.
  auto first = std::make_shared<RecordingSink>();
  auto second = std::make_shared<RecordingSink>();
  std::string dir_b = folder("b", {{"child", true}, {"then", "echo"}});
  ASSERT_TRUE(start(2, dir_b, first).ok());
  pid_t pid_first = server(2)->pid();
  // The pid is not needed, only the wait: the replacement has to clear a group of two.
  child_of(dir_b);
  ASSERT_TRUE(start(2, folder("c", {{"then", "echo"}}), second).ok());
  // Not polled: when the second start returns, the first server must already have been reaped.
  EXPECT_TRUE(reaped(pid_first));
  EXPECT_TRUE(eventually([&] { return live_group_members(pid_first).empty(); }));
  EXPECT_TRUE(eventually([&] { return first->ended(); }));
  // The notice is the last text on the old channel, so nothing of the second server's output may
  // arrive there.
  EXPECT_EQ(first->messages().back(), tv::kExitNotice);
  ASSERT_TRUE(tv::lsp_write(st_, 2, R"({"second":true})").ok());
  EXPECT_TRUE(eventually([&] { return second->messages().size() == 1; }));

  // The exit with three servers: all stopped, the registry empty.
  std::vector<std::shared_ptr<RecordingSink>> sinks;
  for (std::uint32_t id = 10; id < 12; ++id) {
    sinks.push_back(std::make_shared<RecordingSink>());
    ASSERT_TRUE(start(id, folder("x" + std::to_string(id), {{"child", true}, {"then", "wait"}}), sinks.back()).ok());
    // Waits for both children before the exit, so that each of these groups has a second process
    // to clean up.
    child_of(tmp_ / ("x" + std::to_string(id)));
  }
  sinks.push_back(second);
  // Collected before the stop, which empties the map; afterwards server() would return null for
  // these ids.
  std::vector<pid_t> pids = {server(10)->pid(), server(11)->pid(), server(2)->pid()};
  // The teardown calls this again on the emptied map, so it has to accept having nothing to stop.
  tv::stop_language_servers(st_);
  EXPECT_EQ(registered(), 0u);
  for (pid_t pid : pids) {
    EXPECT_TRUE(reaped(pid)) << pid;
    EXPECT_TRUE(eventually([&] { return live_group_members(pid).empty(); })) << pid;
  }
  for (auto& sink : sinks) EXPECT_TRUE(eventually([&] { return sink->ended(); }));
}

TEST_F(Lsp, AServerSeesOnlyItsOwnThreeDescriptors) {
  // A descriptor of the editor without close-on-exec, and another server's
  // pipes, must not reach the next server.
  int leaky = ::open("/dev/null", O_RDONLY);
  // Descriptors 0 to 2 are in the expected list anyway. Only a number from 3 up would show a leak
  // to the servers.
  ASSERT_GE(leaky, 3);
  auto a = std::make_shared<RecordingSink>();
  auto b = std::make_shared<RecordingSink>();
  std::string dir_a = folder("a", {{"fds", true}, {"then", "echo"}});
  std::string dir_b = folder("b", {{"fds", true}, {"then", "echo"}});
  ASSERT_TRUE(start(1, dir_a, a).ok());
  ASSERT_TRUE(start(2, dir_b, b).ok());
  // The second server starts while the pipes of the first are open in this process, so its list
  // would also show any of those that were passed on.
  ASSERT_TRUE(eventually([&] { return !get(dir_b + "/fds.txt").empty() && !get(dir_a + "/fds.txt").empty(); }));
  EXPECT_EQ(get(dir_a + "/fds.txt"), "0 1 2");
  EXPECT_EQ(get(dir_b + "/fds.txt"), "0 1 2");
  ::close(leaky);
  // Stopping the first server ends its input: nothing else holds it open.
  pid_t pid_a = server(1)->pid();
  tv::lsp_stop(st_, 1);
  EXPECT_TRUE(reaped(pid_a));
  ASSERT_TRUE(tv::lsp_write(st_, 2, R"({"still":"here"})").ok());
  EXPECT_TRUE(eventually([&] { return b->messages().size() == 1; }));
}

TEST_F(Lsp, TheCommandsThroughTheTable) {
  auto table = tv::build_command_table();
  auto sink = std::make_shared<RecordingSink>();
  std::string dir = folder("t", {{"then", "echo"}});
  auto call = [&](const std::string& name, Json args) {
    tv::Args a = tv::Args::named(name, std::move(args));
    // Every channel number in the arguments leads to the one sink, so both starts below report
    // there.
    a.set_channel_factory([&](std::uint32_t) { return tv::Channel(sink); });
    const auto* entry = table.find(name);
    EXPECT_NE(entry, nullptr) << name;
    // Checked for each of the three commands, since every call here goes through this lambda.
    EXPECT_EQ(entry->mode, tv::Mode::pooled);
    return entry->handler(a, st_);
  };
  auto started = call("lsp_start", {{"id", 5}, {"cmd", {"pylsp"}}, {"cwd", dir}, {"out", {{"__channel", 1}}}});
  ASSERT_TRUE(started.ok()) << started.message();
  EXPECT_TRUE(call("lsp_write", {{"id", 5}, {"json", R"({"a":1})"}}).ok());
  EXPECT_TRUE(eventually([&] { return sink->messages().size() == 1; }));
  EXPECT_EQ(sink->messages()[0], R"({"a":1})");
  EXPECT_TRUE(call("lsp_stop", {{"id", 5}}).ok());
  // Id 6 was never started, and stopping it still succeeds. A write to an id without a server is
  // an error, as the next check shows.
  EXPECT_TRUE(call("lsp_stop", {{"id", 6}}).ok());
  EXPECT_EQ(call("lsp_write", {{"id", 5}, {"json", "{}"}}).message(), "The language server is not running");
  // A null folder is accepted, unlike the empty string that StartRefusals expects to be refused.
  // This server is left for the teardown.
  EXPECT_TRUE(call("lsp_start", {{"id", 8}, {"cmd", {"pylsp"}}, {"cwd", nullptr}, {"out", {{"__channel", 2}}}}).ok());
}

}  // namespace
