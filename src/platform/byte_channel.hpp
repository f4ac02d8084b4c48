// Raw bytes between the page and the back end. A custom-scheme body or
// answer crosses between WebKit's processes in 8 KiB pieces, so file
// contents travel as file descriptors instead, through the byte extension
// in the web process (src/webext). The command itself still goes through
// the command scheme: its raw answer is held here under a one-time token
// that the page hands to the extension to take the bytes, and a raw body
// arrives here first, as a sealed memory file, for a one-time token that
// the command request then names. The extension only carries bytes; every
// decision is taken here, never on a path or size the page asserts alone.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "bridge_types.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace tv::platform {

// The content type of an answer whose bytes wait under a token (the body).
inline constexpr const char* kHeldBytesType = "application/x-torvane-bytes";
// The request header that names a body handed over beforehand.
inline constexpr const char* kBodyTokenHeader = "torvane-body";
// The largest raw body taken; a larger one is refused before it is mapped.
inline constexpr std::size_t kMaxRawBody = 1ull << 30;
// A token that is never used does not keep its bytes for the rest of the run.
inline constexpr unsigned kTokenLifetimeSeconds = 60;

// Main thread only.
class ByteChannel {
 public:
  explicit ByteChannel(std::string page_prefix);
  ~ByteChannel();
  ByteChannel(const ByteChannel&) = delete;
  ByteChannel& operator=(const ByteChannel&) = delete;

  // Keeps a raw answer for the page to take once; answers its token.
  std::string hold_answer(std::shared_ptr<const RawAnswer> raw);
  // The body handed over under `token`, once; nothing for an unknown token.
  std::optional<SharedBytes> take_body(const std::string& token);
  // Answers the extension's messages of `view`.
  void attach(WebKitWebView* view);
  // Loads the extension from `dir` into every web process of `context`.
  void load_extension(WebKitWebContext* context, const std::string& dir, bool automation);

  std::size_t held() const;  // tokens not yet used (tests)

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The extension's folder for an executable in `exe_dir`: "webext" beside it
// (a build or a portable copy), else "lib/torvane/webext" beside its folder
// (an installed program). Nothing when neither holds the extension.
std::optional<std::string> find_extension_dir(const std::string& exe_dir);

}  // namespace tv::platform
