#include "fsops/io_write_header.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/args.hpp"
#include "core/json.hpp"

namespace tv {

std::string percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex(text[i + 1]);
      int lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string utf8_error(std::string_view s) {
  auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  auto cont = [&](std::size_t k) { return at(k) >= 0x80 && at(k) <= 0xBF; };
  auto invalid = [](std::size_t n, std::size_t i) {
    return "invalid utf-8 sequence of " + std::to_string(n) + " bytes from index " + std::to_string(i);
  };
  auto incomplete = [](std::size_t i) { return "incomplete utf-8 byte sequence from index " + std::to_string(i); };
  std::size_t i = 0;
  while (i < s.size()) {
    std::uint8_t b = at(i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t width = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (width == 0) return invalid(1, i);
    if (i + 1 >= s.size()) return incomplete(i);
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    if (at(i + 1) < lo || at(i + 1) > hi) return invalid(1, i);
    for (std::size_t k = 2; k < width; ++k) {
      if (i + k >= s.size()) return incomplete(i);
      if (!cont(i + k)) return invalid(k, i);
    }
    i += width;
  }
  return {};
}

namespace {

// A small strict JSON reader that knows where it is, so that every message
// carries the line and column of the fault.
class HeaderParser {
 public:
  explicit HeaderParser(std::string_view text) : s_(text) {}

  Result<WriteHdr> run() {
    skip_ws();
    if (at_end()) return err("EOF while parsing a value");
    if (peek() != '{') {
      auto v = value(0);
      if (!v) return v.error();
      return err("invalid type: " + describe_json(*v) + ", expected struct WriteHdr");
    }
    bump();
    WriteHdr h;
    bool seen[6] = {false, false, false, false, false, false};
    static const char* const names[6] = {"drive", "path", "tag", "append", "last", "mtime"};
    skip_ws();
    if (!at_end() && peek() == '}') {
      bump();
    } else {
      while (true) {
        skip_ws();
        if (at_end()) return err("EOF while parsing an object");
        if (peek() != '"') return err(peek() == '}' ? "trailing comma" : "key must be a string");
        bump();
        TV_TRY(std::string key, string_body());
        int field = -1;
        for (int k = 0; k < 6; ++k)
          if (key == names[k]) field = k;
        if (field >= 0 && seen[field]) return err("duplicate field `" + key + "`");
        skip_ws();
        if (at_end()) return err("EOF while parsing an object");
        if (peek() != ':') return err("expected `:`");
        bump();
        skip_ws();
        TV_TRY(Json v, value(1));
        if (field >= 0) {
          seen[field] = true;
          TV_CHECK(store(h, field, v));
        }
        skip_ws();
        if (at_end()) return err("EOF while parsing an object");
        char c = bump();
        if (c == '}') break;
        if (c != ',') return err("expected `,` or `}`");
      }
    }
    for (int k = 0; k < 6; ++k)
      if (!seen[k]) return err(std::string("missing field `") + names[k] + "`");
    skip_ws();
    if (!at_end()) {
      bump();
      return err("trailing characters");
    }
    return h;
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }
  char bump() {
    char c = s_[pos_++];
    if (c == '\n') {
      ++line_;
      col_ = 0;
    } else {
      ++col_;
    }
    return c;
  }
  void skip_ws() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) bump();
  }
  Error err(const std::string& what) const {
    return fail(what + " at line " + std::to_string(line_) + " column " + std::to_string(col_));
  }

  Status store(WriteHdr& h, int field, const Json& v) {
    auto mismatch = [&](const char* expected) {
      return err("invalid type: " + describe_json(v) + ", expected " + expected);
    };
    switch (field) {
      case 0:
        if (!v.is_string()) return mismatch("a string");
        h.drive = v.get<std::string>();
        return {};
      case 1:
        if (!v.is_array()) return mismatch("a sequence");
        for (const auto& item : v) {
          if (!item.is_string()) return err("invalid type: " + describe_json(item) + ", expected a string");
          h.path.push_back(item.get<std::string>());
        }
        return {};
      case 2:
        if (!v.is_string()) return mismatch("a string");
        h.tag = v.get<std::string>();
        return {};
      case 3:
      case 4:
        if (!v.is_boolean()) return mismatch("a boolean");
        (field == 3 ? h.append : h.last) = v.get<bool>();
        return {};
      default:
        if (!v.is_number()) return mismatch("f64");
        h.mtime = v.get<double>();
        return {};
    }
  }

  Result<Json> value(int depth) {
    if (depth > 128) return err("recursion limit exceeded");
    if (at_end()) return err("EOF while parsing a value");
    char c = peek();
    switch (c) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': {
        bump();
        TV_TRY(std::string text, string_body());
        return Json(std::move(text));
      }
      case 't': return literal("true", Json(true));
      case 'f': return literal("false", Json(false));
      case 'n': return literal("null", Json(nullptr));
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        bump();
        return err("expected value");
    }
  }

  Result<Json> literal(std::string_view word, Json v) {
    for (char w : word) {
      if (at_end()) return err("EOF while parsing a value");
      if (bump() != w) return err("expected ident");
    }
    return v;
  }

  Result<Json> number() {
    std::size_t start = pos_;
    bool is_float = false;
    if (peek() == '-') bump();
    if (at_end()) return err("EOF while parsing a value");
    if (peek() == '0') {
      bump();
    } else if (peek() >= '1' && peek() <= '9') {
      while (!at_end() && peek() >= '0' && peek() <= '9') bump();
    } else {
      bump();
      return err("invalid number");
    }
    if (!at_end() && peek() == '.') {
      is_float = true;
      bump();
      if (at_end()) return err("EOF while parsing a value");
      if (!(peek() >= '0' && peek() <= '9')) {
        bump();
        return err("invalid number");
      }
      while (!at_end() && peek() >= '0' && peek() <= '9') bump();
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      is_float = true;
      bump();
      if (!at_end() && (peek() == '+' || peek() == '-')) bump();
      if (at_end()) return err("EOF while parsing a value");
      if (!(peek() >= '0' && peek() <= '9')) {
        bump();
        return err("invalid number");
      }
      while (!at_end() && peek() >= '0' && peek() <= '9') bump();
    }
    std::string text(s_.substr(start, pos_ - start));
    if (!is_float) {
      errno = 0;
      if (text[0] == '-') {
        long long n = std::strtoll(text.c_str(), nullptr, 10);
        if (errno == 0) return Json(static_cast<std::int64_t>(n));
      } else {
        unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
        if (errno == 0) return Json(static_cast<std::uint64_t>(n));
      }
    }
    double d = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(d)) return err("number out of range");
    return Json(d);
  }

  Result<Json> array(int depth) {
    bump();
    Json out = Json::array();
    skip_ws();
    if (!at_end() && peek() == ']') {
      bump();
      return out;
    }
    while (true) {
      skip_ws();
      if (at_end()) return err("EOF while parsing a list");
      if (peek() == ']') return err("trailing comma");
      TV_TRY(Json v, value(depth + 1));
      out.push_back(std::move(v));
      skip_ws();
      if (at_end()) return err("EOF while parsing a list");
      char c = bump();
      if (c == ']') return out;
      if (c != ',') return err("expected `,` or `]`");
    }
  }

  Result<Json> object(int depth) {
    bump();
    Json out = Json::object();
    skip_ws();
    if (!at_end() && peek() == '}') {
      bump();
      return out;
    }
    while (true) {
      skip_ws();
      if (at_end()) return err("EOF while parsing an object");
      if (peek() != '"') return err(peek() == '}' ? "trailing comma" : "key must be a string");
      bump();
      TV_TRY(std::string key, string_body());
      skip_ws();
      if (at_end()) return err("EOF while parsing an object");
      if (peek() != ':') return err("expected `:`");
      bump();
      skip_ws();
      TV_TRY(Json v, value(depth + 1));
      out[key] = std::move(v);
      skip_ws();
      if (at_end()) return err("EOF while parsing an object");
      char c = bump();
      if (c == '}') return out;
      if (c != ',') return err("expected `,` or `}`");
    }
  }

  Result<unsigned> hex4() {
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      if (at_end()) return err("EOF while parsing a string");
      char c = bump();
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return err("invalid escape");
      v = v * 16 + static_cast<unsigned>(d);
    }
    return v;
  }

  static void put_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // After the opening quote; the input is known to be valid UTF-8.
  Result<std::string> string_body() {
    std::string out;
    while (true) {
      if (at_end()) return err("EOF while parsing a string");
      char c = bump();
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20)
        return err("control character (\\u0000-\\u001F) found while parsing a string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_end()) return err("EOF while parsing a string");
      char e = bump();
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          TV_TRY(unsigned cp, hex4());
          if (cp >= 0xDC00 && cp <= 0xDFFF) return err("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (pos_ + 1 >= s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u')
              return err("unexpected end of hex escape");
            bump();
            bump();
            TV_TRY(unsigned low, hex4());
            if (low < 0xDC00 || low > 0xDFFF) return err("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          put_utf8(out, cp);
          break;
        }
        default:
          return err("invalid escape");
      }
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t col_ = 0;
};

}  // namespace

Result<WriteHdr> parse_write_header_json(std::string_view text) { return HeaderParser(text).run(); }

Result<WriteHdr> decode_write_header(const std::optional<std::string>& raw) {
  if (!raw) return fail("Missing x-qm header");
  for (char c : *raw) {
    auto u = static_cast<unsigned char>(c);
    if (!(u == '\t' || (u >= 0x20 && u <= 0x7E))) return fail("failed to convert header to a str");
  }
  std::string decoded = percent_decode(*raw);
  std::string bad = utf8_error(decoded);
  if (!bad.empty()) return fail(bad);
  return parse_write_header_json(decoded);
}

}  // namespace tv
