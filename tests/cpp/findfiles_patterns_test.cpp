// Name patterns, the text decoder, the binary sniff and git's glob matcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "findfiles/decode_text.hpp"
#include "findfiles/find_candidates.hpp"
#include "findfiles/ignore_rules.hpp"
#include "findfiles/patterns.hpp"
#include "findfiles/text_case.hpp"

namespace {

using tv::parse_patterns;
using tv::wildcard_match;

// Empty pieces between separators are dropped, and text that leaves no piece at all becomes the
// single pattern "*", which matches all names. Lower-casing can lengthen a pattern: U+0130 turns
// into "i" plus the combining dot U+0307.
TEST(ParsePatterns, SplitsAtEverySeparatorAndLowerCases) {
  struct Case {
    std::string text;
    std::vector<std::u32string> want;
  };
  // The literal with the en space is split before "b" because a hex escape swallows all hex digits
  // that follow it, "b" included.
  const std::vector<Case> cases = {
      {"", {U"*"}},
      {" ;,\t\n", {U"*"}},
      {"\xC2\xA0\xE3\x80\x80\xE2\x80\xA8", {U"*"}},  // no-break space, ideographic space, line separator
      {"*.TXT", {U"*.txt"}},
      {"*.c;*.H, Makefile\t*.md", {U"*.c", U"*.h", U"makefile", U"*.md"}},
      {"a\xE2\x80\x82"
       "b",
       {U"a", U"b"}},                // en space
      {"\xC3\x84*", {U"\u00E4*"}},   // Ä
      {"\xC4\xB0x", {U"i\u0307x"}},  // İ takes the full mapping
  };
  for (const auto& c : cases) EXPECT_EQ(parse_patterns(c.text), c.want) << c.text;
  // Since blank text parses to "*", the parsed result can't tell it from a typed "*"; has_patterns
  // answers that from the text itself.
  EXPECT_FALSE(tv::has_patterns(";;, \t"));
  EXPECT_TRUE(tv::has_patterns("; x"));
}

TEST(WildcardMatch, Table) {
  struct Case {
    std::string patterns;
    std::string name;
    bool want;
  };
  // A pattern must cover the whole name, and one match in the list is enough. "*ab" against "aab"
  // needs a step back: with the star empty, "a" fits but "b" meets the second "a", so the star has
  // to take one character and try again. A star in the name is an ordinary character.
  const std::vector<Case> cases = {
      {"*.txt", "README.TXT", true},
      {"*.txt", "*a.txt", true},
      {"*.txt", "notes.txt.bak", false},
      {"?.md", "a.md", true},
      {"?.md", "ab.md", false},
      {"*", "anything at all", true},
      {"*", "", true},
      {"**", "", true},
      {"a*", "", false},
      {"?", "", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*ab", "aab", true},
      {"*.c;*.h", "main.H", true},
      {"node_modules", "Node_Modules", true},
      {"\xC3\x84rger.*", "\xC3\xA4rger.TXT", true},  // non-ASCII folds too
      {"?.txt", "\xC3\xA9.txt", true},               // ? is one character, not one byte
      {"*.txt", "a.tx", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_match(parse_patterns(c.patterns), c.name), c.want) << c.patterns << " / " << c.name;
}

TEST(DecodeText, MarksAndFallbacks) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string want;
  };
  // Explicit lengths keep the zero bytes in the UTF-16 samples. The pair D83D DE00 gives 0x10000 +
  // 0xF400 + 0x200 = U+1F600. In the lone-surrogate case the unit D800 and the leftover single
  // byte each become U+FFFD. When the bytes after a UTF-8 mark are invalid, the mark's three bytes
  // are decoded as text too.
  const std::vector<Case> cases = {
      {"plain UTF-8", "h\xC3\xA9llo", "h\xC3\xA9llo"},
      {"UTF-8 mark dropped", "\xEF\xBB\xBFhi", "hi"},
      {"mark with invalid rest is windows-1252 whole", "\xEF\xBB\xBF\xE9", "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9"},
      {"invalid UTF-8 is windows-1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"undefined windows-1252 bytes keep their number", "\x81", "\xC2\x81"},
      {"UTF-16LE", std::string("\xFF\xFEh\0i\0", 6), "hi"},
      {"UTF-16BE", std::string("\xFE\xFF\0h\0i", 6), "hi"},
      {"UTF-16LE surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"lone surrogate and odd byte", std::string("\xFF\xFE\x00\xD8x", 5), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two bytes of mark only", "\xFF\xFE", ""},
      {"short EF BB", "\xEF\xBB", "\xC3\xAF\xC2\xBB"},
  };
  for (const auto& c : cases) EXPECT_EQ(tv::decode_text(c.bytes), c.want) << c.name;
}

TEST(LooksBinary, SniffWindowAndMarks) {
  EXPECT_TRUE(tv::looks_binary(std::string(1, '\0')));
  EXPECT_FALSE(tv::looks_binary(""));
  EXPECT_FALSE(tv::looks_binary("x"));
  EXPECT_TRUE(tv::looks_binary(std::string("a\0b", 3)));
  // ASCII text in UTF-16 has a zero in each character, so a byte order mark has to be recognised
  // before zeros are taken as a sign of binary data.
  EXPECT_FALSE(
      tv::looks_binary(std::string("\xFF\xFE"
                                   "a\0b\0",
                                   6)));
  EXPECT_FALSE(tv::looks_binary(std::string("\xFE\xFF\0a", 4)));
  std::string late(8192, 'a');
  late.push_back('\0');
  EXPECT_FALSE(tv::looks_binary(late));  // the zero lies past the window
  // Index 8191 is the last byte of the 8192-byte window, so the same text now counts as binary.
  late[8191] = '\0';
  EXPECT_TRUE(tv::looks_binary(late));
}

TEST(BytesContain, EveryOffsetAndLength) {
  std::string hay(100, 'a');
  // The text is all "a" and the needle starts with "x" and ends with "y", so it can occur only
  // where it is put. For length 1 the "y" overwrites the "x", hence the reset below.
  for (std::size_t len : {1u, 2u, 3u, 17u, 40u}) {
    std::string needle(len, 'b');
    needle.front() = 'x';
    needle.back() = 'y';
    if (len == 1) needle = "x";
    // The bound includes the last offset, where the needle ends on the text's final byte.
    for (std::size_t at = 0; at + len <= hay.size(); ++at) {
      std::string h = hay;
      h.replace(at, len, needle);
      EXPECT_TRUE(tv::bytes_contain(h, needle)) << len << "@" << at;
      std::string near = needle;
      near[len / 2] = 'z';
      // The text ends in a near miss: for length 3, "xby" is altered to "xzy" and cut to "xz". For
      // length 2 only "x" remains, a true start whose second byte would lie past the end.
      EXPECT_FALSE(tv::bytes_contain(hay + near.substr(0, len - 1), needle)) << len << "@" << at;
    }
  }
  EXPECT_TRUE(tv::bytes_contain("", ""));
  // A needle longer than the text must give false; computing 2 - 3 in unsigned lengths would wrap
  // to a huge range of offsets.
  EXPECT_FALSE(tv::bytes_contain("ab", "abc"));
}

TEST(LowerFull, Utf8MatchesCodePointMapping) {
  EXPECT_EQ(tv::lower_full_utf8("HeLLo W\xC3\x96RLD 12345678ABCDEFGH"), "hello w\xC3\xB6rld 12345678abcdefgh");
  // The result can be longer or shorter than the input: U+0130 grows from two bytes to three, and
  // the Kelvin sign below shrinks from three to one.
  EXPECT_EQ(tv::lower_full_utf8("\xC4\xB0stanbul"), "i\xCC\x87stanbul");
  EXPECT_EQ(tv::lower_full_utf8("\xE2\x84\xAA"), "k");  // the Kelvin sign
  // Capital sigma: final at the end of a word, looking through apostrophes.
  struct Sigma {
    const char* in;
    const char* want;
  };
  // Sigma takes its final form only with a letter before it and none after: "ΑΣ'" ends in ς, the Β
  // in "ΑΣ'Β" makes it σ, and "Σ" and "1Σ" have no letter in front. The inner loop checks that the
  // code point version agrees with the UTF-8 one.
  for (const Sigma& c : std::vector<Sigma>{
           {"ΟΔΟΣ", "οδος"}, {"ΟΔΟΣ ΣΑ", "οδος σα"}, {"Σ", "σ"}, {"ΑΣ'", "ας'"}, {"ΑΣ'Β", "ασ'β"}, {"1Σ", "1σ"}}) {
    EXPECT_EQ(tv::lower_full_utf8(c.in), c.want) << c.in;
    std::string round;
    for (char32_t cp : tv::lower_full(tv::utf8_to_u32(c.in))) tv::append_utf8(round, cp);
    EXPECT_EQ(round, c.want) << c.in;
  }
  // An invalid byte becomes U+FFFD, and the letter after it is still lowered.
  EXPECT_EQ(tv::lower_full_utf8("a\xFF"
                                "B"),
            "a\xEF\xBF\xBD"
            "b");
  // Long ASCII runs take the block path; every letter and the edges around them.
  std::string ascii, want;
  for (int r = 0; r < 3; ++r)
    for (int c = 1; c < 128; ++c) {
      ascii.push_back(static_cast<char>(c));
      want.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
  // Each run is 3 * 127 = 381 bytes, and the two-byte letter between them starts the second at
  // offset 383, so the same characters meet the blocks at other positions.
  EXPECT_EQ(tv::lower_full_utf8(ascii + "\xC3\x84" + ascii), want + "\xC3\xA4" + want);
}

TEST(GitWildmatch, Table) {
  struct Case {
    std::string pattern;
    std::string text;
    bool pathname;
    bool want;
  };
  const std::vector<Case> cases = {
      {"*.c", "a.c", true, true},          {"*.c", "d/a.c", true, false},     {"*.c", "d/a.c", false, true},
      {"**/a.c", "a.c", true, true},       {"**/a.c", "x/y/a.c", true, true}, {"d/**", "d/x/y", true, true},
      {"d/**", "d", true, false},          {"a/**/b", "a/b", true, true},     {"a/**/b", "a/x/y/b", true, true},
      {"a/**/b", "a/xb", true, false},     {"a**b", "axyb", true, true},      {"a**b", "ax/yb", true, false},
      {"a/*/c", "a/b/c", true, true},      {"a/*/c", "a/b/x/c", true, false}, {"?", "/", true, false},
      {"[a-c]x", "bx", true, true},        {"[!a-c]x", "bx", true, false},    {"[^a-c]x", "dx", true, true},
      {"[[:digit:]]*", "7up", true, true}, {"[[:upper:]]", "a", true, false}, {"[]]", "]", true, true},
      {"[a-]", "-", true, true},           {"\\*", "*", true, true},          {"\\*", "a", true, false},
      {"\\#x", "#x", true, true},          {"[ab", "a", true, false},         {"foo", "Foo", true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::git_wildmatch(c.pattern, c.text, c.pathname), c.want) << c.pattern << " / " << c.text;
}

}  // namespace
