// A small HTTP server on the loopback interface that carries raw bytes
// between the page and the back end. A custom-scheme body or response
// crosses between WebKit's processes in 8 KiB pieces, which holds file
// contents to a few megabytes a second; an ordinary HTTP exchange does not.
// Every request must carry the per-run key and come from the page's origin.
#pragma once

#include <memory>
#include <string>

#include "core/result.hpp"

namespace tv::platform {

class LoopbackServer {
 public:
  // Listens on 127.0.0.1 at a free port.
  static Result<std::unique_ptr<LoopbackServer>> start();
  ~LoopbackServer();
  // "http://127.0.0.1:<port>": the address the page sends raw bytes to.
  const std::string& origin() const { return origin_; }

  struct State;
  State& state() { return *state_; }

  struct Token {};
  explicit LoopbackServer(Token);

 private:
  std::unique_ptr<State> state_;
  std::string origin_;
};

}  // namespace tv::platform
