// The "x-qm" descriptor of a chunk: every malformed header is refused with
// its own sentence, so a damaged one can never be taken for another save.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "fsops/io_write_header.hpp"

namespace {

// Folds a decode into one string, "ok" or the refusal's sentence, so accepted and refused headers
// are compared the same way. A nullopt stands for a request without the header.
std::string decode_error(const std::optional<std::string>& raw) {
  auto r = tv::decode_write_header(raw);
  return r.ok() ? "ok" : r.message();
}

// Sent unencoded. Later cases build on its length and on the closing brace being its last byte, so
// keep both in mind when adding fields.
const std::string kGood = R"({"drive":"C","path":["tmp","a.txt"],"tag":"k3x9","append":false,"last":true,"mtime":0})";

// Escapes byte by byte and leaves the same characters bare as JavaScript's encodeURIComponent, so
// "ü" (bytes C3 BC) becomes "%C3%BC" and a space "%20".
std::string encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned matters here: for byte C3 the shift gives index 12 ('C') and the mask 3 ('3'), while
  // a signed char could shift to a negative index.
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-_.!~*'()", c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

TEST(WriteHeader, DecodesPercentEncodedJson) {
  auto r = tv::decode_write_header(encode(
      R"({"drive":"c","path":["home","ü ser","a b.txt"],"tag":"Ab9","append":true,"last":false,"mtime":1700000000123.5,"extra":[1,{"x":2}]})"));
  // Stops the test on a refusal, since the lines below read the decoded value through r.
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->drive, "c");
  EXPECT_EQ(r->path, (std::vector<std::string>{"home", "ü ser", "a b.txt"}));
  EXPECT_EQ(r->tag, "Ab9");
  EXPECT_TRUE(r->append);
  EXPECT_FALSE(r->last);
  // Exact equality holds because a double of this size still stores the half millisecond without
  // rounding.
  EXPECT_EQ(r->mtime, 1700000000123.5);
  EXPECT_EQ(decode_error(kGood), "ok");  // plain JSON is also visible ASCII
  // The header above has no "exclusive" key: it may be absent and then reads as false, unlike
  // "mtime", whose absence is refused below.
  EXPECT_FALSE(r->exclusive);
  auto ex = tv::decode_write_header(
      encode(R"({"drive":"c","path":["a"],"tag":"t","append":false,"last":true,"mtime":0,"exclusive":true})"));
  ASSERT_TRUE(ex.ok()) << ex.message();
  EXPECT_TRUE(ex->exclusive);
  auto bad = tv::decode_write_header(
      encode(R"({"drive":"c","path":["a"],"tag":"t","append":false,"last":true,"mtime":0,"exclusive":1})"));
  // rfind with position 0 matches only at the start, so the position that follows the sentence is
  // left open.
  EXPECT_EQ(bad.message().rfind("invalid type: integer `1`, expected a boolean", 0), 0u) << bad.message();
}

// The cases follow the decoding stages: header present, visible ASCII, UTF-8 after
// percent-decoding, JSON syntax, then the fields. UTF-8 indexes count decoded bytes, so "%7B%FF"
// fails at index 1, not 3. JSON columns count from 1: the second "tag" key ends at column 41.
TEST(WriteHeader, RefusesMalformedHeaders) {
  struct Case {
    std::optional<std::string> raw;
    std::string want;  // the whole sentence, or its start when it ends in "*"
  } cases[] = {
      {std::nullopt, "Missing x-qm header"},
      {std::string("{\"drive\"\n}"), "failed to convert header to a str"},
      {std::string("caf\xC3\xA9"), "failed to convert header to a str"},
      {std::string("%7B%FF"), "invalid utf-8 sequence of 1 bytes from index 1"},
      {std::string("ab%E2%82"), "incomplete utf-8 byte sequence from index 2"},
      {std::string("%E2%28%A1"), "invalid utf-8 sequence of 1 bytes from index 0"},
      {std::string("%F0%9F%98x"), "invalid utf-8 sequence of 3 bytes from index 0"},
      {std::string(""), "EOF while parsing a value at line 1 column 0"},
      {std::string("[1]"), "invalid type: sequence, expected struct WriteHdr*"},
      {std::string("{\"drive\":\"C\""), "EOF while parsing an object at line 1 column 12"},
      {std::string("{\"drive\":C}"), "expected value at line 1 column 10"},
      {std::string(R"({"drive":"C","path":["a"],"tag":"t","append":false,"last":true})"), "missing field `mtime`*"},
      {std::string(R"({"drive":"C","tag":"t","path":["a"],"tag":"u","append":false,"last":true,"mtime":0})"),
       "duplicate field `tag` at line 1 column 41"},
      {std::string(R"({"drive":"C","path":["a"],"tag":"t","append":"yes","last":true,"mtime":0})"),
       "invalid type: string \"yes\", expected a boolean*"},
      {std::string(R"({"drive":"C","path":["a",7],"tag":"t","append":false,"last":true,"mtime":0})"),
       "invalid type: integer `7`, expected a string*"},
      {std::string(R"({"drive":"C","path":"a","tag":"t","append":false,"last":true,"mtime":0})"),
       "invalid type: string \"a\", expected a sequence*"},
      {std::string(R"({"drive":"C","path":["a"],"tag":"t","append":false,"last":true,"mtime":null})"),
       "invalid type: null, expected f64*"},
      {std::string(R"({"drive":"C","path":["a"],"tag":"t","append":false,"last":true,"mtime":1e999})"),
       "number out of range*"},
      {kGood + " x", "trailing characters at line 1 column " + std::to_string(kGood.size() + 2)},
      {std::string(R"({"drive":"C",})"), "trailing comma*"},
      {std::string(R"({"drive":"C\u0"})"), "invalid escape*"},
  };
  for (const auto& c : cases) {
    std::string got = decode_error(c.raw);
    // The empty check comes first because back() on an empty string is undefined.
    if (!c.want.empty() && c.want.back() == '*') {
      // Both sides are cut to the length without the "*"; a shorter message stays shorter and
      // fails the comparison.
      EXPECT_EQ(got.substr(0, c.want.size() - 1), c.want.substr(0, c.want.size() - 1)) << (c.raw ? *c.raw : "<none>");
      // The shortened cases leave the exact column open, but the message must still give a
      // position.
      EXPECT_NE(got.find(" at line "), std::string::npos) << got;
    } else {
      EXPECT_EQ(got, c.want) << (c.raw ? *c.raw : "<none>");
    }
  }
  // White space after the object is fine; repeated unknown keys are ignored.
  EXPECT_EQ(decode_error(kGood + " \t"), "ok");
  // Swaps the closing brace for two "x" members and a new brace. A repeated known key such as
  // "tag" is refused in the table above.
  std::string extra = kGood.substr(0, kGood.size() - 1) + R"(,"x":1,"x":2})";
  EXPECT_EQ(decode_error(extra), "ok");
}
