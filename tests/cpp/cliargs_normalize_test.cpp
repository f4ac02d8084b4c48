// Command-line normalisation against a fake environment and a fake disk.
#include <gtest/gtest.h>

#include <set>

#include "cliargs/cli_alphabetic.hpp"
#include "cliargs/cli_normalize.hpp"

namespace {

using List = std::vector<std::string>;

// Checks how command-line arguments become absolute paths and options, with lambdas in place of
// the environment and the disk, so no real file or variable matters. A row names the arguments,
// the working folder, the files that exist and the list wanted; CliTable runs each row as a test
// of its own through normalize_cli_list. The smaller tests after it cover the pieces that the rows
// use only in passing: option spelling, alphabetic marks, the second-instance entry and percent
// decoding.
struct Case {
  const char* name;
  List args;         // after the program name
  std::string base;  // working folder
  std::set<std::string> disk;
  List want;
};

// Names must match exactly. An unknown name gives nullopt, on which the reference stays as typed:
// %NOPE%/x becomes /w/%NOPE%/x.
tv::EnvLookup fake_env() {
  return [](const std::string& n) -> std::optional<std::string> {
    if (n == "HOME") return "/home/u";
    if (n == "ProgramFiles(x86)") return "/opt/pf";
    if (n == "ДОМ") return "/home/dom";
    if (n == "\u0928\u093E\u092E") return "/home/naam";  // a vowel sign inside the name
    // Defined on purpose although the reference to it stays unexpanded: that shows the name is
    // refused for its characters and not because the variable is unset.
    if (n == "e\u0301") return "/home/acute";            // a mark that is no letter
    return std::nullopt;
  };
}

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// Case; without it a failing row is printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CliTable : public ::testing::TestWithParam<Case> {};

TEST_P(CliTable, Normalises) {
  const Case& c = GetParam();
  // Compares whole strings, so a row must list the path exactly as the code asks for it, raw bytes
  // included. Nothing is implied: a listed file does not make its folder exist.
  auto exists = [&](const std::string& p) { return c.disk.count(p) > 0; };
  EXPECT_EQ(tv::normalize_cli_list(c.args, c.base, fake_env(), exists), c.want);
}

// A suffix counts as a line only if the full name is missing and the rest exists. In "ab:0:4" the
// 0 is no line number, so 4 is the line and "ab:0" the file, giving -n4 and /tmp/ab:0. In
// "notes.txt:3:0" the 3 is the line and 0 is allowed as a column. Numbers stop at nine digits, and
// a one-byte path such as "a:5" is left whole, as a drive letter would look the same.
const Case kCases[] = {
    {"quoted", {"\"report.txt\""}, "/home/u", {}, {"/home/u/report.txt"}},
    {"line_and_column", {"notes.txt:12:5"}, "/tmp", {"/tmp/notes.txt"}, {"-n12", "-c5", "/tmp/notes.txt"}},
    {"line_only", {"notes.txt:7"}, "/tmp", {"/tmp/notes.txt"}, {"-n7", "/tmp/notes.txt"}},
    {"full_name_wins_over_line", {"notes.txt:7"}, "/tmp", {"/tmp/notes.txt", "/tmp/notes.txt:7"}, {"/tmp/notes.txt:7"}},
    {"zero_is_no_line", {"notes.txt:0"}, "/tmp", {"/tmp/notes.txt"}, {"/tmp/notes.txt:0"}},
    {"column_zero_allowed", {"notes.txt:3:0"}, "/tmp", {"/tmp/notes.txt"}, {"-n3", "-c0", "/tmp/notes.txt"}},
    {"line_zero_with_column", {"ab:0:4"}, "/tmp", {"/tmp/ab:0", "/tmp/ab"}, {"-n4", "/tmp/ab:0"}},
    {"one_byte_path_part", {"a:5"}, "/tmp", {"/tmp/a"}, {"/tmp/a:5"}},
    {"ten_digit_number", {"xy:1234567890"}, "/tmp", {"/tmp/xy"}, {"/tmp/xy:1234567890"}},
    {"nine_digit_number", {"xy:123456789"}, "/tmp", {"/tmp/xy"}, {"-n123456789", "/tmp/xy"}},
    {"line_form_needs_existing_path", {"gone.txt:4"}, "/tmp", {}, {"/tmp/gone.txt:4"}},
    {"file_url_blank", {"file:///home/u/My%20File.txt"}, "/", {}, {"/home/u/My File.txt"}},
    {"file_url_capitals_localhost", {"FILE://localhost/etc/hosts"}, "/", {}, {"/etc/hosts"}},
    {"file_url_host", {"file://server/share/a.txt"}, "/", {}, {"/server/share/a.txt"}},
    {"file_url_windows_drive", {"file:///C:/x"}, "/w", {}, {"/w/C:/x"}},
    {"file_url_empty", {"file://"}, "/w", {}, {"/"}},
    {"file_url_bad_utf8",
     {"file:///tmp/%FF"},
     "/",
     {},
     {"/tmp/\xEF\xBF\xBD"
      "FF"}},
    {"file_url_bytes_exist",
     {"file:///h/caf%E9.txt"},
     "/",
     {"/h/caf\xE9.txt"},
     {"/h/caf\xEF\xBF\xBD"
      "E9.txt"}},
    {"env_ref_expanded_when_missing", {"%HOME%/x"}, "/w", {}, {"/home/u/x"}},
    {"env_ref_typed_form_exists", {"%HOME%/x"}, "/w", {"/w/%HOME%/x"}, {"/w/%HOME%/x"}},
    {"env_ref_unset", {"%NOPE%/x"}, "/w", {}, {"/w/%NOPE%/x"}},
    {"env_ref_parentheses", {"%ProgramFiles(x86)%/a"}, "/w", {}, {"/opt/pf/a"}},
    {"env_ref_other_alphabet", {"%ДОМ%/a"}, "/w", {}, {"/home/dom/a"}},
    {"env_ref_vowel_sign", {"%\u0928\u093E\u092E%/a"}, "/w", {}, {"/home/naam/a"}},
    {"env_ref_non_alphabetic_mark", {"%e\u0301%/a"}, "/w", {}, {"/w/%e\u0301%/a"}},
    {"env_ref_bad_name_reopens", {"%a b%HOME%"}, "/w", {}, {"/w/%a b/home/u"}},
    {"hundred_percent", {"100%"}, "/w", {}, {"/w/100%"}},
    {"double_percent", {"%%"}, "/w", {}, {"/w/%%"}},
    {"percent_decoded_exists", {"a%20b"}, "/w", {"/w/a b"}, {"/w/a b"}},
    {"percent_decoded_missing", {"a%20b"}, "/w", {}, {"/w/a b"}},
    {"percent_decoded_invalid_utf8", {"a%FFb"}, "/w", {}, {"/w/a%FFb"}},
    {"options_as_typed", {"-N5", "/PT", " -w "}, "/w", {}, {"-N5", "/PT", " -w "}},
    {"not_options", {"-n", "-nx"}, "/w", {}, {"/w/-n", "/w/-nx"}},
    {"blank_dropped", {"   ", "\t"}, "/w", {}, {}},
    {"only_quotes", {"\"\""}, "/w", {}, {""}},
    {"dotdot_at_root", {"../x"}, "/", {}, {"/x"}},
    {"absolute_cleaned", {"/a//b/./c/../d/"}, "/w", {}, {"/a/b/d"}},
    {"empty_base_stays_relative", {"x/./y"}, "", {}, {"x/y"}},
    {"trimmed_unicode_space", {"\xC2\xA0report.txt\xE3\x80\x80"}, "/h", {}, {"/h/report.txt"}},
    // Bytes that are not UTF-8, in an argument or in the working folder: the
    // files are looked up under their real names, and the answer writes each
    // such byte as U+FFFD and two hex digits, which the back end reads back.
    {"invalid_bytes_escaped",
     {"a\xFF"},
     "/h",
     {},
     {"/h/a\xEF\xBF\xBD"
      "FF"}},
    {"invalid_bytes_exists",
     {"caf\xE9.txt"},
     "/h",
     {"/h/caf\xE9.txt"},
     {"/h/caf\xEF\xBF\xBD"
      "E9.txt"}},
    {"invalid_bytes_line_form",
     {"caf\xE9.txt:4"},
     "/h",
     {"/h/caf\xE9.txt"},
     {"-n4",
      "/h/caf\xEF\xBF\xBD"
      "E9.txt"}},
    {"base_bytes_line_form",
     {"ab:3"},
     "/h\xFF",
     {"/h\xFF/ab"},
     {"-n3",
      "/h\xEF\xBF\xBD"
      "FF/ab"}},
    {"base_bytes_typed_form_exists",
     {"%HOME%/x"},
     "/h\xFF",
     {"/h\xFF/%HOME%/x"},
     {"/h\xEF\xBF\xBD"
      "FF/%HOME%/x"}},
    {"base_bytes_missing",
     {"a"},
     "/h\xFF",
     {},
     {"/h\xEF\xBF\xBD"
      "FF/a"}},
    {"order_kept", {"b", "-n3", "ab:2"}, "/h", {"/h/ab"}, {"/h/b", "-n3", "-n2", "/h/ab"}},
};

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CliTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliOption, Table) {
  // Print and window switches stand alone in either case; -n and -c need at least one digit and
  // nothing else after it. What fails here is treated as a file name, so "-n" alone ends up as
  // /w/-n in the table above.
  struct {
    const char* text;
    bool want;
  } cases[] = {{"/a", true},    {"-A", true},   {"/W", true},   {"-p", true},   {"/Pt", true},   {"-PT", true},
               {"-n1", true},   {"-C42", true}, {"-n", false},  {"-c", false},  {"-n1x", false}, {"/b", false},
               {"-ptx", false}, {"", false},    {"n12", false}, {"-n-1", false}};
  for (const auto& c : cases) EXPECT_EQ(tv::is_cli_option(c.text), c.want) << c.text;
}

TEST(CliAlphabeticMark, RangeEdges) {
  // Values on both sides of a range edge: 0x0345 is in while 0x0344 and 0x0346 are out, and
  // 0x1F189 is the last of its range. An off-by-one in the range table or its search shows here.
  struct {
    long cp;
    bool want;
  } cases[] = {{0x0041, false}, {0x0344, false}, {0x0345, true},  {0x0346, false},  {0x093E, true},
               {0x094D, false}, {0x0301, false}, {0x1F189, true}, {0x1F18A, false}, {0x10FFFF, false}};
  for (const auto& c : cases) EXPECT_EQ(tv::is_alphabetic_mark(c.cp), c.want) << std::hex << c.cp;
}

TEST(CliSecondInstance, UsesTheHandedOverFolder) {
  auto exists = [](const std::string& p) { return p == "/other/notes.txt"; };
  // The first entry is the program name and is skipped, the blank argument is dropped, and the
  // rest resolves against the folder handed over, not that of the running process.
  EXPECT_EQ(tv::second_instance_args({"torvane", "notes.txt:12", " ", "-n4"}, "/other", fake_env(), exists),
            (List{"-n12", "/other/notes.txt", "-n4"}));
  EXPECT_TRUE(tv::second_instance_args({"torvane"}, "/other", fake_env(), exists).empty());
  // A list without even a program name must give an empty result, so skipping the first entry
  // needs a check for an empty list.
  EXPECT_TRUE(tv::second_instance_args({}, "/other", fake_env(), exists).empty());
}

TEST(CliPercentVariant, AbsentCases) {
  // No variant means there is no second spelling to try: either nothing was decoded or the bytes
  // are not UTF-8. "%C3" is valid hex but only the lead byte of a two-byte letter, and becomes
  // usable once "%A9" follows.
  EXPECT_FALSE(tv::percent_decoded_variant("plain"));
  EXPECT_FALSE(tv::percent_decoded_variant("100%"));
  EXPECT_FALSE(tv::percent_decoded_variant("%zz"));
  EXPECT_FALSE(tv::percent_decoded_variant("%C3"));  // half a character
  EXPECT_EQ(tv::percent_decoded_variant("%C3%A9"), std::optional<std::string>("\xC3\xA9"));
}

}  // namespace
