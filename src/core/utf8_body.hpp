// A text's UTF-8 bytes made straight into a sealed memory file, the form in
// which a body travels to the back end. The text comes as pieces that a
// converter turns into UTF-8 (in the web process: the engine's own
// conversion of its strings); the pieces are converted on several threads
// at once, each into its own place in the file, because on these machines
// the first write to fresh memory, not the conversion, is what costs.
//
// Most text is ASCII, where every code unit is one byte: each piece is first
// converted into a place exactly its length, and the places are then closed
// up. A piece that turns out longer is converted again into memory of its
// own, and the file is then laid out afresh at the exact sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/result.hpp"

namespace tv {

enum class LineEnd { lf, crlf, cr };

// Converts piece `index` into `out`, at most `capacity` bytes including a
// terminating NUL, and answers the bytes written including that NUL. A
// conversion stops at the first character that does not fit, and at the
// first one it cannot convert. Called from several threads at once.
using PieceConverter = std::function<std::size_t(std::size_t index, char* out, std::size_t capacity)>;

struct Utf8Body {
  int fd = -1;             // owned: a memory file sealed against every change; -1 when empty
  std::uint64_t size = 0;  // its bytes
  Utf8Body() = default;
  Utf8Body(Utf8Body&& o) noexcept : fd(o.fd), size(o.size) { o.fd = -1; }
  Utf8Body& operator=(Utf8Body&& o) noexcept;
  Utf8Body(const Utf8Body&) = delete;
  Utf8Body& operator=(const Utf8Body&) = delete;
  ~Utf8Body();
};

// The UTF-8 bytes of the pieces one after another (`lengths` in UTF-16 code
// units), every "\n" written as `eol`, after a byte-order mark when `bom`.
// A piece whose bytes do not stand for all of its code units (a lone
// surrogate, which the converter refuses) fails the whole body.
Result<Utf8Body> utf8_body(const std::size_t* lengths, std::size_t count, const PieceConverter& convert, LineEnd eol,
                           bool bom, unsigned threads);

// The same body made while its pieces are still being made: the lengths
// are known first, and each piece is converted on a thread of its own as
// soon as it is added, while the caller makes the next one. A piece that is
// never added fails the body.
class Utf8BodyMaker {
 public:
  Utf8BodyMaker(const std::size_t* lengths, std::size_t count, LineEnd eol, bool bom);
  Utf8BodyMaker(const Utf8BodyMaker&) = delete;
  Utf8BodyMaker& operator=(const Utf8BodyMaker&) = delete;
  ~Utf8BodyMaker();  // waits for the conversions still running

  // Starts converting piece `index` (as PieceConverter does, without the
  // index); `convert` and what it reads must stay valid until finish().
  void add(std::size_t index, std::function<std::size_t(char* out, std::size_t capacity)> convert);
  // Waits for every conversion, then lays the body out as utf8_body does.
  Result<Utf8Body> finish(unsigned threads);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The UTF-16 code units that valid UTF-8 bytes stand for.
std::size_t utf16_units_of(const std::uint8_t* bytes, std::size_t size);

}  // namespace tv
