// A text's UTF-8 body made from its pieces on several threads: the bytes
// must be exactly what one encoder over the whole text writes, whatever the
// cut into pieces, the thread count, the line end and the mark, and a piece
// the converter refuses must fail the body instead of leaving a short one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/utf8_body.hpp"

namespace {

// UTF-8 of UTF-16 text as the web engine converts it: stops before the
// first character that does not fit (one byte kept for the NUL) and at the
// first lone surrogate, writes the NUL, answers the bytes including it.
std::size_t engine_convert(const std::u16string& s, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  std::size_t at = 0;
  const std::size_t room = capacity - 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xd800 && c <= 0xdbff) {
      if (i + 1 >= s.size() || s[i + 1] < 0xdc00 || s[i + 1] > 0xdfff) break;
      c = 0x10000 + ((c - 0xd800) << 10) + (s[i + 1] - 0xdc00);
    } else if (c >= 0xdc00 && c <= 0xdfff) {
      break;
    }
    char b[4];
    std::size_t n = 0;
    if (c < 0x80) {
      b[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      b[n++] = static_cast<char>(0xc0 | (c >> 6));
      b[n++] = static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      b[n++] = static_cast<char>(0xe0 | (c >> 12));
      b[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      b[n++] = static_cast<char>(0x80 | (c & 0x3f));
    } else {
      b[n++] = static_cast<char>(0xf0 | (c >> 18));
      b[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
      b[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      b[n++] = static_cast<char>(0x80 | (c & 0x3f));
    }
    if (at + n > room) break;
    for (std::size_t k = 0; k < n; ++k) out[at++] = b[k];
    if (c >= 0x10000) ++i;
  }
  out[at] = '\0';
  return at + 1;
}

// What the whole text must become: one conversion, then the line ends.
std::string expected(const std::vector<std::u16string>& pieces, tv::LineEnd eol, bool bom) {
  std::u16string all;
  for (const auto& p : pieces) all += p;
  std::string utf8(all.size() * 3 + 1, '\0');
  utf8.resize(engine_convert(all, utf8.data(), utf8.size()) - 1);
  std::string out = bom ? "\xef\xbb\xbf" : "";
  for (char c : utf8) {
    if (c == '\n' && eol == tv::LineEnd::crlf) out += "\r\n";
    else if (c == '\n' && eol == tv::LineEnd::cr) out += '\r';
    else out += c;
  }
  return out;
}

std::string read_body(const tv::Utf8Body& body) {
  std::string out(body.size, '\0');
  if (body.fd < 0) return out;
  EXPECT_EQ(pread(body.fd, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
  return out;
}

tv::Result<tv::Utf8Body> make(const std::vector<std::u16string>& pieces, tv::LineEnd eol, bool bom, unsigned threads) {
  std::vector<std::size_t> lengths;
  for (const auto& p : pieces) lengths.push_back(p.size());
  return tv::utf8_body(
      lengths.data(), lengths.size(),
      [&](std::size_t i, char* out, std::size_t capacity) { return engine_convert(pieces[i], out, capacity); }, eol,
      bom, threads);
}

std::u16string repeat(const std::u16string& s, std::size_t times) {
  std::u16string out;
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

struct Case {
  const char* name;
  std::vector<std::u16string> pieces;
};

std::vector<Case> cases() {
  const std::u16string ascii = repeat(u"line of text\n", 4000);
  // ASCII pieces that close up in place, many shorter than the bytes they move back by.
  std::vector<std::u16string> short_ascii;
  for (std::size_t i = 0; i < 200; ++i) {
    std::u16string piece;
    for (std::size_t k = 0; k < i % 7; ++k) piece += static_cast<char16_t>(u'a' + (i + k) % 26);
    if (i % 5 == 0) piece += u'\n';
    short_ascii.push_back(piece);
  }
  const std::u16string wide = repeat(u"caf\u00e9 \u20ac \U0001F600\n", 3000);
  return {
      {"empty", {}},
      {"one empty piece", {u""}},
      {"empty pieces between", {u"ab", u"", u"", u"cd\n", u""}},
      {"ASCII in one piece", {ascii}},
      {"ASCII in many pieces", {ascii, u"\n", ascii, u"x", ascii}},
      {"multi-byte in one piece", {wide}},
      {"ASCII then multi-byte then ASCII", {ascii, wide, ascii}},
      {"a multi-byte character as the last of a piece", {u"abc\u00e9", u"def", u"\u20ac", u"g\n"}},
      {"a pair whole at a piece's end", {u"ab\U0001F600", u"cd"}},
      {"many small pieces", std::vector<std::u16string>(300, u"a\u00e9\n")},
      {"line feeds only", {u"\n\n\n", u"\n"}},
      {"many short ASCII pieces", short_ascii},
      {"long ASCII pieces after short ones", {u"a", u"", u"bc", ascii, u"d", ascii, ascii}},
  };
}

TEST(Utf8Body, EveryCutGivesTheBytesOfTheWholeText) {
  for (const auto& c : cases()) {
    for (tv::LineEnd eol : {tv::LineEnd::lf, tv::LineEnd::crlf, tv::LineEnd::cr}) {
      for (bool bom : {false, true}) {
        for (unsigned threads : {1u, 3u, 8u}) {
          auto body = make(c.pieces, eol, bom, threads);
          ASSERT_TRUE(body.ok()) << c.name << ": " << body.message();
          const std::string want = expected(c.pieces, eol, bom);
          EXPECT_EQ(body->size, want.size()) << c.name;
          EXPECT_TRUE(read_body(*body) == want)
              << c.name << " eol " << static_cast<int>(eol) << " bom " << bom << " threads " << threads;
        }
      }
    }
  }
}

TEST(Utf8Body, TheBodyIsSealedAtItsSize) {
  auto body = make({u"hello\n", u"w\u00f6rld"}, tv::LineEnd::lf, false, 2);
  ASSERT_TRUE(body.ok());
  ASSERT_GE(body->fd, 0);
  const int seals = fcntl(body->fd, F_GET_SEALS);
  EXPECT_EQ(seals & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL),
            F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  EXPECT_LT(write(body->fd, "x", 1), 0);
  EXPECT_EQ(lseek(body->fd, 0, SEEK_END), static_cast<off_t>(body->size));
}

TEST(Utf8Body, AnEmptyTextHasNoFileAndAMarkAloneHasOne) {
  auto none = make({}, tv::LineEnd::crlf, false, 4);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->fd, -1);
  EXPECT_EQ(none->size, 0u);
  auto mark = make({u""}, tv::LineEnd::lf, true, 4);
  ASSERT_TRUE(mark.ok());
  EXPECT_EQ(read_body(*mark), "\xef\xbb\xbf");
}

// The converter refuses a lone surrogate (the page makes it U+FFFD first);
// a body that does not stand for every code unit is never handed on.
TEST(Utf8Body, APieceTheConverterStopsInFailsTheBody) {
  const std::vector<std::vector<std::u16string>> refused = {
      {u"ab\xd800"
       u"cd"},
      {u"abc", u"\xdc00"},
      {repeat(u"x", 5000) + u"\xd83d", u"\xde00"},  // a pair cut between two pieces
  };
  for (const auto& pieces : refused) {
    for (unsigned threads : {1u, 4u}) {
      auto body = make(pieces, tv::LineEnd::lf, false, threads);
      ASSERT_FALSE(body.ok());
      EXPECT_EQ(body.message(), "The text could not be encoded as UTF-8");
    }
  }
}

// The same bodies made while the pieces come, each converted on a thread
// of its own: the order the pieces come in must not matter.
tv::Result<tv::Utf8Body> make_as_they_come(const std::vector<std::u16string>& pieces, tv::LineEnd eol, bool bom,
                                           bool reversed) {
  std::vector<std::size_t> lengths;
  for (const auto& p : pieces) lengths.push_back(p.size());
  tv::Utf8BodyMaker maker(lengths.data(), lengths.size(), eol, bom);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::size_t i = reversed ? pieces.size() - 1 - k : k;
    maker.add(i, [&pieces, i](char* out, std::size_t capacity) { return engine_convert(pieces[i], out, capacity); });
  }
  return maker.finish(3);
}

TEST(Utf8BodyMaker, PiecesInAnyOrderGiveTheBytesOfTheWholeText) {
  for (const auto& c : cases()) {
    for (tv::LineEnd eol : {tv::LineEnd::lf, tv::LineEnd::crlf, tv::LineEnd::cr}) {
      for (bool bom : {false, true}) {
        for (bool reversed : {false, true}) {
          auto body = make_as_they_come(c.pieces, eol, bom, reversed);
          ASSERT_TRUE(body.ok()) << c.name << ": " << body.message();
          EXPECT_TRUE(read_body(*body) == expected(c.pieces, eol, bom))
              << c.name << " eol " << static_cast<int>(eol) << " bom " << bom << " reversed " << reversed;
        }
      }
    }
  }
}

// A piece that never comes must not leave a hole of zeros in the file, and
// one that comes twice is converted once.
TEST(Utf8BodyMaker, APieceMissingFailsTheBodyAndOneGivenTwiceCountsOnce) {
  const std::vector<std::u16string> pieces = {u"one\n", u"tw\u00f6\n", u"three"};
  std::vector<std::size_t> lengths = {4, 4, 5};
  {
    tv::Utf8BodyMaker maker(lengths.data(), lengths.size(), tv::LineEnd::lf, false);
    for (std::size_t i : {0u, 2u}) {
      maker.add(i, [&pieces, i](char* out, std::size_t capacity) { return engine_convert(pieces[i], out, capacity); });
    }
    EXPECT_FALSE(maker.finish(2).ok());
  }
  tv::Utf8BodyMaker maker(lengths.data(), lengths.size(), tv::LineEnd::crlf, false);
  for (std::size_t i : {0u, 1u, 1u, 2u}) {
    maker.add(i, [&pieces, i](char* out, std::size_t capacity) { return engine_convert(pieces[i], out, capacity); });
  }
  auto body = maker.finish(2);
  ASSERT_TRUE(body.ok()) << body.message();
  EXPECT_EQ(read_body(*body), expected(pieces, tv::LineEnd::crlf, false));
}

TEST(Utf8BodyMaker, APieceTheConverterStopsInFailsTheBody) {
  auto body = make_as_they_come({u"abc\n",
                                 u"d\xd800"
                                 u"e"},
                                tv::LineEnd::lf, false, true);
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.message(), "The text could not be encoded as UTF-8");
}

TEST(Utf8Body, CountsTheCodeUnitsOfUtf8) {
  const std::string s = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";  // a é € 😀
  EXPECT_EQ(tv::utf16_units_of(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), 5u);
  EXPECT_EQ(tv::utf16_units_of(nullptr, 0), 0u);
}

}  // namespace
