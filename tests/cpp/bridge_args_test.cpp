// The argument readers give typed values or the exact "invalid args" sentence.
#include <gtest/gtest.h>

#include "core/args.hpp"

using tv::Args;
using tv::Json;

namespace {

// Runs the typed argument readers over a table of JSON arguments and compares value or error as
// one string. Each row goes through Args::named and then read(), which picks the reader by its
// kind and turns the result into JSON text or "error: " and the sentence. Two further tests cover
// what the table cannot express: a raw byte body with headers, and channels, which need a factory
// set before they are read. The sentences are compared in full, so a change of wording in a reader
// has to be made here too.
struct Case {
  const char* name;
  const char* args;  // JSON text
  const char* key;
  const char* kind;      // which reader
  const char* expected;  // value as JSON text, or the error sentence
};

std::string read(const Args& a, const std::string& kind, const std::string& key) {
  // Generic, so one lambda serves strings, lists, integers and booleans. Dumping as JSON keeps
  // types apart: the text 7 shows as "7" in quotes, the number without.
  auto show = [](const auto& r) -> std::string {
    if (!r) return "error: " + r.message();
    return Json(*r).dump();
  };
  if (kind == "text") return show(a.text(key));
  if (kind == "texts") return show(a.texts(key));
  if (kind == "u32") return show(a.u32(key));
  if (kind == "u64") return show(a.u64(key));
  if (kind == "bool") return show(a.boolean(key));
  if (kind == "opt_text") {
    // Optional readers have two layers: a failed result is an error, an empty optional is a valid
    // "not given". They skip show() because the inner optional has to be unwrapped before it
    // becomes JSON.
    auto r = a.optional_text(key);
    if (!r) return "error: " + r.message();
    return r->has_value() ? Json(**r).dump() : "null";
  }
  if (kind == "opt_u64") {
    auto r = a.optional_u64(key);
    if (!r) return "error: " + r.message();
    return r->has_value() ? Json(**r).dump() : "null";
  }
  // A misspelt kind in the table ends here and fails the comparison instead of passing unnoticed.
  return "unknown reader";
}

}  // namespace

TEST(ArgumentReaders, ValuesAndSentences) {
  // For whole numbers the sentence depends on what is wrong: 4294967296 is one past the u32 limit
  // and gives "invalid value", while 1.5 or "7" gives "invalid type". An optional reader takes
  // both a missing key and null as absent, but a value of the wrong type is still an error; a
  // required reader refuses null.
  const Case cases[] = {
      {"fs_list", R"({"drive":"C","path":["a"]})", "path", "texts", R"(["a"])"},
      {"fs_list", R"({"drive":"C"})", "path", "texts",
       "error: invalid args `path` for command `fs_list`: command fs_list missing required key path"},
      {"fs_list", R"({"path":[]})", "drive", "text",
       "error: invalid args `drive` for command `fs_list`: command fs_list missing required key drive"},
      {"fs_list", R"({"drive":7})", "drive", "text",
       "error: invalid args `drive` for command `fs_list`: invalid type: integer `7`, expected a string"},
      {"fs_list", R"({"path":"a"})", "path", "texts",
       "error: invalid args `path` for command `fs_list`: invalid type: string \"a\", expected a sequence"},
      {"fs_list", R"({"path":["a",1]})", "path", "texts",
       "error: invalid args `path` for command `fs_list`: invalid type: integer `1`, expected a string"},
      {"fs_cancel", R"({"op":0})", "op", "u32", "0"},
      {"fs_cancel", R"({"op":4294967295})", "op", "u32", "4294967295"},
      {"fs_cancel", R"({"op":4294967296})", "op", "u32",
       "error: invalid args `op` for command `fs_cancel`: invalid value: integer `4294967296`, expected u32"},
      {"fs_cancel", R"({"op":-1})", "op", "u32",
       "error: invalid args `op` for command `fs_cancel`: invalid value: integer `-1`, expected u32"},
      {"fs_cancel", R"({"op":1.5})", "op", "u32",
       "error: invalid args `op` for command `fs_cancel`: invalid type: floating point `1.5`, expected u32"},
      {"fs_cancel", R"({"op":"7"})", "op", "u32",
       "error: invalid args `op` for command `fs_cancel`: invalid type: string \"7\", expected u32"},
      {"fs_cancel", R"({"op":null})", "op", "u32",
       "error: invalid args `op` for command `fs_cancel`: invalid type: null, expected u32"},
      {"fs_read_range", R"({"offset":18446744073709551615})", "offset", "u64", "18446744073709551615"},
      {"fs_read_range", R"({"offset":-5})", "offset", "u64",
       "error: invalid args `offset` for command `fs_read_range`: invalid value: integer `-5`, expected u64"},
      {"fs_read", R"({})", "limit", "opt_u64", "null"},
      {"fs_read", R"({"limit":null})", "limit", "opt_u64", "null"},
      {"fs_read", R"({"limit":10})", "limit", "opt_u64", "10"},
      {"fs_read", R"({"limit":true})", "limit", "opt_u64",
       "error: invalid args `limit` for command `fs_read`: invalid type: boolean `true`, expected u64"},
      {"lsp_start", R"({"cwd":null})", "cwd", "opt_text", "null"},
      {"lsp_start", R"({"cwd":"/x"})", "cwd", "opt_text", "\"/x\""},
      {"fs_remove", R"({"trash":false})", "trash", "bool", "false"},
      {"fs_remove", R"({"trash":"yes"})", "trash", "bool",
       "error: invalid args `trash` for command `fs_remove`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& c : cases) {
    // Json::parse throws on malformed text, so a typing slip in a row fails the test and does not
    // pass as a reader's error.
    Args a = Args::named(c.name, Json::parse(c.args));
    EXPECT_EQ(read(a, c.kind, c.key), c.expected) << c.name << " " << c.args;
  }
}

TEST(ArgumentReaders, RawBodyHasNoNamedArguments) {
  Args a = Args::raw("fs_list", tv::Bytes{1, 2, 3}, {{"x-qm", "v"}});
  // A bytes payload has its own sentence, distinct from a missing key, so the caller learns that
  // the form of the call was wrong.
  EXPECT_EQ(a.text("drive").message(),
            "invalid args `drive` for command `fs_list`: command fs_list expected a value for key drive but the IPC "
            "call used a bytes payload");
  // Headers and body stay readable on a raw call; they are where such a command finds its input.
  EXPECT_EQ(a.header("x-qm").value_or(""), "v");
  EXPECT_EQ(a.body().size(), 3u);
}

TEST(ArgumentReaders, ChannelNeedsItsMarker) {
  Args a = Args::named("fs_copy", Json::parse(R"({"progress":{"__channel":3},"bad":5})"));
  // Starts at 0, a value the arguments do not contain, so a factory that never ran would be
  // noticed.
  std::uint32_t seen = 0;
  // The reader passes on the number found under "__channel" and leaves making the channel to this
  // callback. It captures seen by reference, so it must not be called after this test ends.
  a.set_channel_factory([&](std::uint32_t id) {
    seen = id;
    return tv::Channel();
  });
  EXPECT_TRUE(a.channel("progress").ok());
  EXPECT_EQ(seen, 3u);
  // A bare 5 is not taken for a channel number: without the marker object the argument is refused.
  EXPECT_EQ(a.channel("bad").message(),
            "invalid args `bad` for command `fs_copy`: invalid type: integer `5`, expected a channel");
}
