/*
 * Turns the raw header of a write request into a WriteHdr, or into an error that names the line
 * and column. decode_write_header checks the characters, undoes the percent encoding, checks the
 * UTF-8 and hands the text to HeaderReader, which runs the JSON library's event parser over a
 * CountingIterator. The callbacks share the position, the stack of open containers and the current
 * field; the first failure fills error_ and returns false, which ends the parse. A reader serves a
 * single run, since its state is never reset and its result is moved out.
 */
#include "fsops/io_write_header.hpp"

#include <cctype>
#include <cstddef>
#include <iterator>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/args.hpp"
#include "core/json.hpp"
#include "core/percent.hpp"
#include "core/utf8.hpp"

namespace tv {

namespace {

// Walks the text for the JSON library and remembers how far it got, so that
// each message can name the line and column where it went wrong.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The library copies iterators freely, so the count lives outside them, behind a pointer that
  // the copies share.
  CountingIterator(const char* p, const char* base, std::size_t* consumed) : p_(p), base_(base), consumed_(consumed) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    ++p_;
    *consumed_ = static_cast<std::size_t>(p_ - base_);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
  bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

 private:
  const char* p_;
  const char* base_;
  std::size_t* consumed_;
};

// "\\uXXXX\\uXXXX" at the end: a high surrogate followed by an escape that is
// not a low one (rather than by no escape at all).
bool ends_in_two_escapes(const std::string& t) {
  if (t.size() < 12) return false;
  auto escape_at = [&](std::size_t i) {
    if (t[i] != '\\' || t[i + 1] != 'u') return false;
    for (std::size_t k = i + 2; k < i + 6; ++k)
      if (!std::isxdigit(static_cast<unsigned char>(t[k]))) return false;
    return true;
  };
  return escape_at(t.size() - 12) && escape_at(t.size() - 6);
}

// The first six are required; "exclusive" (create only, never replace) is optional.
constexpr const char* kFields[7] = {"drive", "path", "tag", "append", "last", "mtime", "exclusive"};
constexpr int kRequiredFields = 6;
// Compared with the depth before a push, so a 129th container may still open, but a value or
// container inside it is refused.
constexpr std::size_t kMaxDepth = 128;

// Reads the header as the JSON library's parser reports it, value by value:
// the six fields are checked as they arrive, repeated ones refused, other keys
// and everything below them skipped.
class HeaderReader : public nlohmann::json_sax<Json> {
 public:
  explicit HeaderReader(std::string_view text) : s_(text) {}

  // The parser's own return value is not needed: a syntax error and a refused value both end up in
  // error_. The text is only viewed, so it must outlive the reader.
  Result<WriteHdr> run() {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") return error_at("expected value", 1);  // the library would skip a BOM
    CountingIterator first(s_.data(), s_.data(), &consumed_);
    CountingIterator last(s_.data() + s_.size(), s_.data(), &consumed_);
    Json::sax_parse(first, last, this);
    if (error_) return fail(*error_);
    return std::move(h_);
  }

  bool null() override { return scalar(Json(nullptr), consumed_); }
  bool boolean(bool v) override { return scalar(Json(v), consumed_); }
  bool number_integer(number_integer_t v) override { return scalar(Json(v), number_end()); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v), number_end()); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v), number_end()); }
  bool string(string_t& v) override { return scalar(Json(std::move(v)), consumed_); }
  // Binary values come from the library's binary formats; JSON text never yields one.
  bool binary(binary_t&) override { return true; }

  bool start_object(std::size_t) override { return open('o'); }
  bool start_array(std::size_t) override { return open('a'); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    prev_end_ = consumed_;
    after_token_ = true;
    // Keys of nested objects leave field_ alone, so while a nested value is read it still names
    // the top-level field that holds it. Unknown top-level keys set it to -1 and may repeat.
    if (stack_.size() != 1) return true;
    field_ = -1;
    for (int i = 0; i < 7; ++i)
      if (k == kFields[i]) field_ = i;
    if (field_ >= 0) {
      if (seen_[field_]) return stop("duplicate field `" + k + "`", consumed_);
      seen_[field_] = true;
    }
    return true;
  }

  // The library's message names the grammar step it was in and what it read;
  // the reader's own messages depend on both.
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
    // Step and fault are told apart by phrases in the library's text. A phrase that no longer
    // matched would leave the defaults, value and token, so these strings must follow the
    // library's wording.
    std::string what = e.what();
    auto has = [&](const char* part) { return what.find(part) != std::string::npos; };
    if (done_) {
      // Something after the header's object: the first character that is not white space.
      std::size_t at = end_;
      while (at < s_.size() && is_space(s_[at])) ++at;
      // Positions count characters up to and including the one at fault, which makes columns start
      // at 1: with end_ at 80, a space at index 80 and an x at 81, the error is at 82.
      return stop("trailing characters", at + 1);
    }
    // The library's id for a number too large for a double, such as 1e999. Its message names no
    // grammar step, so it is dealt with before the steps are sorted out.
    if (e.id == 406) return stop("number out of range", position);
    enum class Step { value, key, colon, object, list } step = Step::value;
    if (has("parsing object key")) step = Step::key;
    else if (has("parsing object separator")) step = Step::colon;
    else if (has("parsing object -")) step = Step::object;
    else if (has("parsing array -")) step = Step::list;
    enum class Fault { token, word, number, text } fault = Fault::token;
    if (has("invalid string")) fault = Fault::text;
    else if (has("invalid literal")) fault = Fault::word;
    else if (has("invalid number")) fault = Fault::number;
    // The lexer counts the failed read at the end as a character too, so a position one past the
    // size means the text ran out.
    bool eof = position > s_.size() || has("unexpected end of input");
    std::size_t start = token_start(step == Step::value || step == Step::key);
    bool in_list = !stack_.empty() && stack_.back() == 'a';

    if (step == Step::value || (step == Step::key && fault == Fault::text)) {
      // A high surrogate cut off by the end of the text is reported as a bad escape below, not as
      // an unfinished string.
      if (eof && !(fault == Fault::text && has("must be followed by U+DC00"))) {
        if (fault == Fault::text && !has("must be followed by U+DC00"))
          return stop("EOF while parsing a string", s_.size());
        // After "[" or "," the list itself is unfinished, as in ["a", while a cut word such as
        // ["a",tr is an unfinished value.
        if (fault == Fault::token && step == Step::value && in_list && (last_visible() == '[' || last_visible() == ','))
          return stop("EOF while parsing a list", s_.size());
        if (fault != Fault::token || step == Step::value) return stop("EOF while parsing a value", s_.size());
      } else {
        switch (fault) {
          case Fault::text: {
            std::string sentence = string_fault(what, token);
            // That check looks at the next two characters without taking them.
            if (sentence == "unexpected end of hex escape" && position >= 2)
              return stop(sentence, position - 2 < s_.size() && s_[position - 2] == '\\' ? position - 2 : position - 1);
            return stop(sentence, position);
          }
          case Fault::word:
            // A word that starts like true, false or null is reported where it went wrong, other
            // words at their first character.
            return s_[start] == 't' || s_[start] == 'f' || s_[start] == 'n' ? stop("expected ident", position)
                                                                            : stop("expected value", start + 1);
          case Fault::number: return stop("invalid number", position);
          case Fault::token:
            // In ["a",] the bracket has index 5, and 5 without the usual +1 is the column of the
            // comma.
            if (s_[start] == ']' && in_list) return stop("trailing comma", start);
            return stop("expected value", start + 1);
        }
      }
    }
    if (eof && fault == Fault::token)
      return stop(step == Step::list ? "EOF while parsing a list" : "EOF while parsing an object", s_.size());
    // At these steps the kind of fault no longer matters, just where the unexpected token begins.
    switch (step) {
      case Step::key: return stop(s_[start] == '}' ? "trailing comma" : "key must be a string", start);
      case Step::colon: return stop("expected `:`", start);
      case Step::object: return stop("expected `,` or `}`", start + 1);
      default: return stop("expected `,` or `]`", start + 1);
    }
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // Where the token the parser stumbled on begins: after the last token the
  // reader was told of, white space, and the ":" or "," that comes before a
  // key or a value.
  std::size_t token_start(bool after_separator) const {
    std::size_t i = prev_end_;
    while (i < s_.size() && is_space(s_[i])) ++i;
    // Right after "{" or "[" a separator is itself the stray token, so it is not skipped: in [,1]
    // the token starts at index 1.
    if (after_separator && after_token_ && i < s_.size() && (s_[i] == ':' || s_[i] == ',')) {
      ++i;
      while (i < s_.size() && is_space(s_[i])) ++i;
    }
    // Callers index the text with this, so it is held to the last character; an empty text gives 0
    // and takes the end-of-text answers, which do not index.
    return std::min(i, s_.size() ? s_.size() - 1 : 0);
  }

  static std::string string_fault(const std::string& what, const std::string& token) {
    if (what.find("control character") != std::string::npos)
      return "control character (\\u0000-\\u001F) found while parsing a string";
    if (what.find("surrogate U+DC00..U+DFFF must follow") != std::string::npos)
      return "lone leading surrogate in hex escape";
    if (what.find("must be followed by U+DC00") != std::string::npos)
      return ends_in_two_escapes(token) ? "lone leading surrogate in hex escape" : "unexpected end of hex escape";
    return "invalid escape";
  }

  // A number is known only once the character after it was read: its end
  // is found by reading it again from its start.
  std::size_t number_end() const {
    // prev_end_ still belongs to the token before the number, because scalar moves it later. In
    // {"mtime": 1.5e3} it is 8, the number starts at 10 and the answer is 15.
    std::size_t i = token_start(true);
    auto digits = [&] {
      while (i < s_.size() && s_[i] >= '0' && s_[i] <= '9') ++i;
    };
    if (i < s_.size() && s_[i] == '-') ++i;
    // JSON allows no digit after a leading zero, so the whole part ends there.
    if (i < s_.size() && s_[i] == '0') ++i;
    else digits();
    if (i < s_.size() && s_[i] == '.') {
      ++i;
      digits();
    }
    if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
      ++i;
      if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) ++i;
      digits();
    }
    return i;
  }

  char last_visible() const {
    for (std::size_t i = s_.size(); i > 0; --i) {
      char c = s_[i - 1];
      if (!is_space(c)) return c;
    }
    return '\0';
  }

  static std::string mismatch(const std::string& what, const char* expected) {
    return "invalid type: " + what + ", expected " + expected;
  }

  static const char* expected_of(int field) {
    switch (field) {
      case 0:
      case 2: return "a string";
      case 1: return "a sequence";
      case 3:
      case 4:
      case 6: return "a boolean";
      default: return "f64";
    }
  }

  // Sorts a plain value by depth: 0 means the whole text is one value, 1 in an object is a field,
  // 2 under "path" is a path part, and anything else is skipped. A wrong field stops at once,
  // while a wrong path part waits in pending_ until the list closes.
  bool scalar(Json v, std::size_t end) {
    prev_end_ = end;
    after_token_ = true;
    std::size_t depth = stack_.size();
    if (depth > kMaxDepth) return stop("recursion limit exceeded", end);
    if (depth == 0) return stop(mismatch(describe_json(v), "struct WriteHdr"), end);
    if (depth == 1 && stack_[0] == 'o') return store(v, end);
    if (depth == 2 && field_ == 1 && !pending_) {
      if (v.is_string()) h_.path.push_back(v.get<std::string>());
      else pending_ = mismatch(describe_json(v), "a string");
    }
    return true;
  }

  bool store(const Json& v, std::size_t end) {
    if (field_ < 0) return true;
    bool fits = false;
    switch (field_) {
      case 0:
        fits = v.is_string();
        if (fits) h_.drive = v.get<std::string>();
        break;
      // A plain value never fits "path", so it falls through to the mismatch.
      case 1: break;
      case 2:
        fits = v.is_string();
        if (fits) h_.tag = v.get<std::string>();
        break;
      case 3:
        fits = v.is_boolean();
        if (fits) h_.append = v.get<bool>();
        break;
      case 4:
        fits = v.is_boolean();
        if (fits) h_.last = v.get<bool>();
        break;
      case 6:
        fits = v.is_boolean();
        if (fits) h_.exclusive = v.get<bool>();
        break;
      default:
        // Whole numbers count too: 12 is stored as 12.0.
        fits = v.is_number();
        if (fits) h_.mtime = v.get<double>();
        break;
    }
    return fits ? true : stop(mismatch(describe_json(v), expected_of(field_)), end);
  }

  bool open(char kind) {
    prev_end_ = consumed_;
    after_token_ = false;
    std::size_t depth = stack_.size();
    if (depth > kMaxDepth) return stop("recursion limit exceeded", consumed_ - 1);
    const char* what = kind == 'a' ? "sequence" : "map";
    if (depth == 1 && stack_[0] == 'o' && field_ >= 0 && !(field_ == 1 && kind == 'a')) {
      // A container of the wrong kind is noted here and reported when it closes, so a syntax error
      // inside it is answered first. "tag": [1] gives "invalid type: sequence, expected a string"
      // at the "]".
      pending_ = mismatch(what, expected_of(field_));
    } else if (depth == 1 && field_ == 1) {
      h_.path.clear();
    } else if (depth == 2 && field_ == 1 && !pending_) {
      pending_ = mismatch(what, "a string");
    }
    stack_.push_back(kind);
    return true;
  }

  bool close() {
    prev_end_ = consumed_;
    after_token_ = true;
    char kind = stack_.back();
    stack_.pop_back();
    if (stack_.empty()) {
      if (kind == 'a') return stop(mismatch("sequence", "struct WriteHdr"), consumed_);
      for (int i = 0; i < kRequiredFields; ++i)
        if (!seen_[i]) return stop(std::string("missing field `") + kFields[i] + "`", consumed_);
      done_ = true;
      end_ = consumed_;
    } else if (stack_.size() == 1 && pending_) {
      // Back at the top level, so the container that just closed is the one the pending mismatch
      // belongs to.
      return stop(*pending_, consumed_);
    }
    return true;
  }

  // Keeps the first error and returns false, so callbacks can return its result directly to end
  // the parse.
  bool stop(const std::string& what, std::size_t at) {
    if (error_) return false;
    // At the end of the text the library's position can be one past the size.
    at = std::min(at, s_.size());
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < at; ++i)
      if (s_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    error_ = what + " at line " + std::to_string(line) + " column " + std::to_string(at - line_start);
    return false;
  }
  Error error_at(const std::string& what, std::size_t at) {
    stop(what, at);
    return fail(*error_);
  }

  std::string_view s_;
  std::size_t consumed_ = 0;
  std::size_t prev_end_ = 0;  // where the last token the reader was told of ends
  bool after_token_ = false;  // that token was a key or a value (not "{" or "[")
  // The open containers from the outside in, 'o' for an object and 'a' for an array.
  std::vector<char> stack_;
  // Index into kFields of the latest top-level key, or -1 for a key that is not a field.
  int field_ = -1;
  bool seen_[7] = {false, false, false, false, false, false, false};
  std::optional<std::string> pending_;
  bool done_ = false;
  std::size_t end_ = 0;
  std::optional<std::string> error_;
  WriteHdr h_;
};

}  // namespace

Result<WriteHdr> parse_write_header_json(std::string_view text) { return HeaderReader(text).run(); }

Result<WriteHdr> decode_write_header(const std::optional<std::string>& raw) {
  if (!raw) return fail("Missing x-qm header");
  for (char c : *raw) {
    auto u = static_cast<unsigned char>(c);
    // Checked before decoding, so text outside ASCII has to arrive percent-encoded, such as %C3%A9
    // for an e with an acute accent.
    if (!(u == '\t' || (u >= 0x20 && u <= 0x7E))) return fail("failed to convert header to a str");
  }
  std::string decoded = percent_decode(*raw);
  // Decoding can produce arbitrary bytes, so UTF-8 is checked on its result; the parser's lines
  // and columns refer to this decoded text as well.
  std::string bad = utf8_error(decoded);
  if (!bad.empty()) return fail(bad);
  return parse_write_header_json(decoded);
}

}  // namespace tv
