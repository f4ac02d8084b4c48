// The shared text and path helpers: one table each, so every caller gets the
// same answer for the same input.
#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

#include "core/json_args.hpp"
#include "core/name_text.hpp"
#include "core/paths.hpp"
#include "core/percent.hpp"
#include "core/utf8.hpp"

TEST(CorePaths, ParentNameAndComponents) {
  struct Case {
    std::string path, parent, name;
    std::vector<std::string> parts;
  } cases[] = {
      {"/", "", "", {"/"}},
      {"", "", "", {}},
      {"/a", "/", "a", {"/", "a"}},
      {"/a/b", "/a", "b", {"/", "a", "b"}},
      {"/a/b/", "/a", "b", {"/", "a", "b"}},
      {"//a//b//", "//a", "b", {"/", "a", "b"}},
      {"a", "", "a", {"a"}},
      {"a/b", "a", "b", {"a", "b"}},
      {"./a", ".", "a", {".", "a"}},
      {"a/./b/.", "a/./b", "", {"a", "b"}},
      {"/a/..", "/a", "", {"/", "a", ".."}},
      {"/..", "/", "", {"/", ".."}},
      {".", "", "", {"."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tv::parent_path(c.path), c.parent) << c.path;
    EXPECT_EQ(tv::file_name_of(c.path), c.name) << c.path;
    EXPECT_EQ(tv::path_components(c.path), c.parts) << c.path;
  }
}

TEST(CoreText, Utf8AndPercentDecoding) {
  struct Case {
    std::string bytes, error, lossy;
  } utf8[] = {
      {"", "", ""},
      {"plain", "", "plain"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xFF", "invalid utf-8 sequence of 1 bytes from index 1", "a\xEF\xBF\xBD"},
      {"ab\xE2\x82", "incomplete utf-8 byte sequence from index 2", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x28\xA1", "invalid utf-8 sequence of 1 bytes from index 0", "\xEF\xBF\xBD(\xEF\xBF\xBD"},
      {"\xF0\x9F\x98x", "invalid utf-8 sequence of 3 bytes from index 0", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                                                    // a surrogate
      {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
  };
  for (const auto& c : utf8) {
    EXPECT_EQ(tv::utf8_error(c.bytes), c.error) << c.bytes;
    EXPECT_EQ(tv::is_valid_utf8(c.bytes), c.error.empty()) << c.bytes;
    EXPECT_EQ(tv::lossy_utf8(c.bytes), c.lossy) << c.bytes;
  }
  EXPECT_EQ(tv::code_point_at("\xC3\xA9", 0), (std::pair<long, std::size_t>{0xE9, 2}));
  EXPECT_EQ(tv::code_point_at("\xF0\x9F\x98\x80", 0), (std::pair<long, std::size_t>{0x1F600, 4}));
  EXPECT_EQ(tv::code_point_at("\xFF", 0), (std::pair<long, std::size_t>{-1, 1}));

  struct Pct {
    std::string in, out;
  } pct[] = {
      {"a%20b", "a b"},
      {"%7B%7d", "{}"},
      {"100%", "100%"},
      {"%zz%4", "%zz%4"},
      {"%41%", "A%"},
      {"%C3%A9", "\xC3\xA9"},
      {"%00x", std::string("\0x", 2)},
      {"%%41", "%A"},
  };
  for (const auto& c : pct) EXPECT_EQ(tv::percent_decode(c.in), c.out) << c.in;
}

// The page cuts a run of texts taken as one string at these lengths: one
// wrong count shifts every text after it.
TEST(CoreText, Utf16LengthsAsThePageCountsThem) {
  struct Case {
    std::string bytes;
    std::optional<std::size_t> units;
  } cases[] = {
      {"", 0},
      {"plain", 5},
      {"sixteen ascii ch", 16},                       // whole 8-byte words
      {"ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 6},  // 2-, 3- and 4-byte sequences; the last is a pair
      {"0123456\xF0\x9F\x98\x80"
       "89abcdef",
       17},  // a sequence across a word's edge
      {"a\xFF", std::nullopt},
      {"0123456789\xE2\x82", std::nullopt},  // ends inside a sequence
      {"\xED\xA0\x80", std::nullopt},        // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(tv::utf16_length(c.bytes), c.units) << c.bytes;
}

TEST(CoreJsonArgs, NestingIsBounded) {
  auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(tv::parse_argument_json(nested(tv::kMaxArgumentDepth)).ok());
  for (int depth : {tv::kMaxArgumentDepth + 1, 100000}) {
    auto r = tv::parse_argument_json("{\"a\":" + nested(depth) + "}");
    ASSERT_FALSE(r.ok()) << depth;
    EXPECT_EQ(r.message(), "the arguments are nested more than 256 levels deep");
  }
  EXPECT_EQ(tv::parse_argument_json("{not json").message(), "the arguments are not JSON");
  EXPECT_EQ(tv::parse_argument_json(R"({"op":1})")->at("op"), 1);
}

// An object of many keys is built whole, in the order sent, with a repeated
// key keeping its first place and its last value (as the library's parse).
// The builder used to walk every earlier key for each new one; this size took
// minutes then.
TEST(CoreJsonArgs, ManyKeysParseInOrder) {
  constexpr int kKeys = 100000;
  std::string text = "{";
  for (int i = 0; i < kKeys; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k5\":\"again\",\"nested\":{\"a\":[1,{\"b\":null}],\"a\":true}}";
  auto r = tv::parse_argument_json(text);
  ASSERT_TRUE(r.ok()) << r.message();
  const tv::Json& j = *r;
  ASSERT_EQ(j.size(), kKeys + 1u);
  int i = 0;
  for (auto it = j.begin(); i < kKeys; ++it, ++i) ASSERT_EQ(it.key(), "k" + std::to_string(i));
  EXPECT_EQ(j.at("k5"), "again");
  EXPECT_EQ(j.at("k99999"), 99999);
  EXPECT_EQ(j.at("nested").dump(), R"({"a":true})");
  // Every shape the library's own parse gives, the same here.
  for (const char* small : {R"([])", R"({})", R"("x")", R"(-1.5e3)", R"([1,[2,[3]],{"x":{"y":[]}}])",
                            R"({"a":1,"b":2,"a":3})", R"(18446744073709551615)", R"({"":""})"}) {
    EXPECT_EQ(tv::parse_argument_json(small)->dump(), tv::Json::parse(small).dump()) << small;
  }
  for (const char* bad : {"", "{", "[1,]", R"({"a"})", "\"\xFF\"", "1 2"}) {
    EXPECT_EQ(tv::parse_argument_json(bad).message(), "the arguments are not JSON") << bad;
  }
}

// A body over the bound is refused with the sentence before any parse.
TEST(CoreJsonArgs, SizeIsBounded) {
  std::string text = R"({"text":")" + std::string(1000, 'x') + R"("})";
  EXPECT_TRUE(tv::parse_argument_json(text, tv::kMaxArgumentDepth, text.size()).ok());
  auto r = tv::parse_argument_json(text, tv::kMaxArgumentDepth, text.size() - 1);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), tv::argument_size_sentence(text.size() - 1));
  EXPECT_EQ(tv::argument_size_sentence(), "the arguments are larger than the 256 MiB a command may be sent");
}

// A name's bytes -> the page's text -> the same bytes, whatever the name holds.
TEST(CoreNameText, EscapesOnlyWhatIsNotUtf8AndRoundTrips) {
  const std::string mark = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"plain.txt", "plain.txt"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"latin1-caf\xE9.txt", "latin1-caf" + mark + "E9.txt"},
      {"\xFF\xFE", mark + "FF" + mark + "FE"},
      {"ab\xE2\x82", "ab" + mark + "E2" + mark + "82"},           // cut short at the end
      {"\xC0\xAF", mark + "C0" + mark + "AF"},                    // overlong "/"
      {"\xED\xA0\x80", mark + "ED" + mark + "A0" + mark + "80"},  // a surrogate
      {mark, mark + mark},                                        // the mark itself
      {mark + "FF", mark + mark + "FF"},                          // the mark before text that looks escaped
      {"\xFF" + mark, mark + "FF" + mark + mark},
  };
  for (const auto& c : cases) {
    std::string text = tv::name_to_text(c.bytes);
    EXPECT_EQ(text, c.text) << c.bytes;
    EXPECT_TRUE(tv::is_valid_utf8(text)) << c.bytes;
    EXPECT_EQ(tv::text_to_name(text), c.bytes) << c.bytes;
  }
  // Every byte alone and after a lead byte comes back exactly.
  for (int b = 0; b < 256; ++b) {
    for (const std::string& prefix : {std::string(), std::string("\xC3"), std::string("\xF0\x9F")}) {
      std::string bytes = prefix + std::string(1, static_cast<char>(b)) + "x";
      EXPECT_EQ(tv::text_to_name(tv::name_to_text(bytes)), bytes) << b;
    }
  }
}

// Text that no escape made keeps its meaning: a lone mark, a mark before
// lower-case or ASCII digits, a mark at the end.
TEST(CoreNameText, TextTypedOnThePageIsTakenAsWritten) {
  const std::string mark = "\xEF\xBF\xBD";
  for (const std::string& text : {mark, "a" + mark, mark + "ff", mark + "41", mark + "7F", mark + "F", mark + "G0"}) {
    EXPECT_EQ(tv::text_to_name(text), text) << text;
  }
  EXPECT_EQ(tv::text_to_name(mark + "80"), "\x80");
}
