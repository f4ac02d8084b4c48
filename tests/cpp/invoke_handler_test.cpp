// The command table behind the bridge: names matched exactly, argument errors
// answered before the body runs, and a body that throws answered with its
// text while the next call still works.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/invoke_handler.hpp"
#include "startup/command_families.hpp"

using tv::platform::Call;
using tv::platform::Reply;

namespace {

// Plays the bridge's part: it builds a JSON request, catches the reply and holds pooled jobs back,
// so a test can look at the state before and after they run. The reply callback keeps a reference
// to the caller's Reply, which must therefore live until drain() is done.
struct Harness {
  tv::CommandTable table = tv::build_command_table();
  tv::AppState state;
  std::vector<std::function<void()>> queued;
  std::vector<tv::platform::Lane> lanes;

  // Calls and answers; pooled bodies run when drain() is called.
  bool call(const std::string& name, const std::string& json, Reply& out) {
    Call c;
    c.command = name;
    c.body = tv::Bytes(json.begin(), json.end());
    c.headers["content-type"] = "application/json";
    return tv::invoke_handler(
        table, state, std::move(c), [&out](Reply r) { out = std::move(r); },
        [this](tv::platform::Lane lane, std::function<void()> job) {
          lanes.push_back(lane);
          queued.push_back(std::move(job));
        });
  }
  // Runs the jobs in the order they were queued. A job must not make another call here, since
  // growing the vector would upset the loop. The lanes stay recorded.
  void drain() {
    for (auto& job : queued) job();
    queued.clear();
  }
};

}  // namespace

// False means that no command has this name. A known command gives true even when its reply is an
// error, as the argument tests below rely on.
TEST(InvokeHandler, UnknownNamesAndLetterCase) {
  Harness h;
  Reply r;
  EXPECT_FALSE(h.call("FS_INFO", "{}", r));
  EXPECT_FALSE(h.call("no_such_command", "{}", r));
  EXPECT_TRUE(h.call("fs_info", "{}", r));
}

TEST(InvokeHandler, ImmediateCommandsAnswerAtOnce) {
  Harness h;
  Reply r;
  ASSERT_TRUE(h.call("fs_cancel", R"({"op":7})", r));
  EXPECT_EQ(r.kind, Reply::Kind::json);
  EXPECT_EQ(r.data, "null");
  // Must be looked at before fs_op_done, which removes the entry of operation 7; the size of 0
  // below shows that.
  EXPECT_TRUE(h.state.ops.op_cancel_flag(7)->load());
  ASSERT_TRUE(h.call("fs_op_done", R"({"op":7})", r));
  EXPECT_EQ(r.data, "null");
  EXPECT_EQ(h.state.ops.size(), 0u);
  // An immediate command answers inside the call and never reaches the function that queues jobs.
  EXPECT_TRUE(h.queued.empty());
}

TEST(InvokeHandler, ArgumentErrorsChangeNothing) {
  Harness h;
  Reply r;
  // The last number is 2^32, one more than the largest u32, 4294967295; -1 lies just below the
  // range.
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "invalid args `op` for command `fs_cancel`: command fs_cancel missing required key op"},
      {R"({"op":-1})", "invalid args `op` for command `fs_cancel`: invalid value: integer `-1`, expected u32"},
      {R"({"op":4294967296})",
       "invalid args `op` for command `fs_cancel`: invalid value: integer `4294967296`, expected u32"},
  };
  for (const auto& [args, sentence] : cases) {
    ASSERT_TRUE(h.call("fs_cancel", args, r));
    EXPECT_EQ(r.kind, Reply::Kind::error);
    EXPECT_EQ(r.data, sentence);
  }
  // Had the body run, an operation would be noted here.
  EXPECT_EQ(h.state.ops.size(), 0u);
}

TEST(InvokeHandler, ThrowingBodyIsAnsweredAndTheNextCallWorks) {
  Harness h;
  int calls = 0;
  h.table.add("test_flaky", tv::Mode::pooled, [&](tv::Args&, tv::AppState&) -> tv::Result<tv::Answer> {
    // Only the first run throws. Both calls are queued before drain(), so an exception that
    // escaped its job would end the loop and leave the second one unanswered.
    if (++calls == 1) throw std::runtime_error("boom");
    return tv::Answer(tv::Json("fine"));
  });
  Reply first, second;
  ASSERT_TRUE(h.call("test_flaky", "{}", first));
  ASSERT_TRUE(h.call("test_flaky", "{}", second));
  h.drain();
  EXPECT_EQ(first.kind, Reply::Kind::error);
  EXPECT_EQ(first.data, "command test_flaky failed: boom");
  EXPECT_EQ(second.kind, Reply::Kind::json);
  EXPECT_EQ(second.data, "\"fine\"");
}

TEST(InvokeHandler, PooledBodiesRunOffTheCallAndAnswerBytes) {
  Harness h;
  h.table.add("test_bytes", tv::Mode::pooled, [](tv::Args& a, tv::AppState&) -> tv::Result<tv::Answer> {
    TV_TRY(auto n, a.u32("n"));
    return tv::Answer(tv::Bytes(n, 0xAB));
  });
  Reply r;
  // A mark that shows whether anything was written to the reply: it must survive the call and be
  // gone after drain().
  r.data = "unanswered";
  ASSERT_TRUE(h.call("test_bytes", R"({"n":3})", r));
  EXPECT_EQ(r.data, "unanswered");
  h.drain();
  EXPECT_EQ(r.kind, Reply::Kind::bytes);
  ASSERT_TRUE(r.raw);
  // Bytes travel in `raw`, unlike JSON replies and errors, whose text is in `data`.
  EXPECT_EQ(std::get<tv::Bytes>(*r.raw), tv::Bytes(3, 0xAB));
}

TEST(InvokeHandler, ArgumentsThatAreNotJson) {
  Harness h;
  Reply r;
  ASSERT_TRUE(h.call("fs_cancel", "{not json", r));
  EXPECT_EQ(r.kind, Reply::Kind::error);
}

TEST(InvokeHandler, DeeplyNestedArgumentsAreRefusedBeforeTheBody) {
  Harness h;
  Reply r;
  // 100000 levels against a limit of 256. Code that recurses once per level could run out of stack
  // on this, so the depth has to be refused early. The op is valid, which leaves the nesting as
  // the only reason.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  ASSERT_TRUE(h.call("fs_cancel", R"({"op":1,"x":)" + deep + "}", r));
  EXPECT_EQ(r.kind, Reply::Kind::error);
  EXPECT_EQ(r.data, "invalid args for command `fs_cancel`: the arguments are nested more than 256 levels deep");
  // The same extra key with shallow nesting passes, so it was not the unknown key that was
  // refused.
  ASSERT_TRUE(h.call("fs_cancel", R"({"op":1,"x":[[[]]]})", r));
  EXPECT_EQ(r.kind, Reply::Kind::json);
}

TEST(InvokeHandler, LongWorkGoesToItsOwnLane) {
  Harness h;
  Reply r;
  // Every call carries the same empty arguments, so the lane can depend only on the command's
  // name.
  for (const char* name : {"fs_copy", "fs_hash", "fs_du", "fs_remove"}) ASSERT_TRUE(h.call(name, "{}", r));
  for (const char* name : {"fs_stat", "fs_list", "fs_read", "fs_write"}) ASSERT_TRUE(h.call(name, "{}", r));
  using tv::platform::Lane;
  EXPECT_EQ(h.lanes, (std::vector<Lane>{Lane::long_work, Lane::long_work, Lane::long_work, Lane::long_work, Lane::quick,
                                        Lane::quick, Lane::quick, Lane::quick}));
  h.drain();
}

// Two families taking one name would leave the page calling whichever
// registered last; the table refuses the second and keeps the first.
TEST(CommandTable, ASecondRegistrationOfANameIsRefused) {
  tv::CommandTable table;
  table.add("same", tv::Mode::immediate,
            [](tv::Args&, tv::AppState&) -> tv::Result<tv::Answer> { return tv::Answer(1); });
  try {
    table.add("same", tv::Mode::pooled,
              [](tv::Args&, tv::AppState&) -> tv::Result<tv::Answer> { return tv::Answer(2); });
    FAIL() << "the second registration was taken";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Command same is registered twice");
  }
  // The two registrations differ in mode, so finding `immediate` proves that the first one was
  // kept.
  ASSERT_NE(table.find("same"), nullptr);
  EXPECT_EQ(table.find("same")->mode, tv::Mode::immediate);
}

// add() throws on a repeated name, so building the whole table without an exception is the proof.
TEST(CommandTable, TheAssembledTableHasNoNameTwice) { EXPECT_NO_THROW(tv::build_command_table()); }
