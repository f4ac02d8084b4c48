// One running language server: the child process, a writer thread that
// feeds its standard input from an ordered queue, and a reader thread that
// streams its standard output to the page's channel.
//
// Writes never block the caller: a server that stops reading holds up only
// its own writer thread. Everything the server is stopped by (the page, a
// replacement, the exit, too much unread input) ends in stop(), which also
// kills the server's process group and reaps the server.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/channel.hpp"
#include "core/result.hpp"
#include "fsops/io_fd.hpp"
#include "processes/child_process.hpp"
#include "lsp/lsp_reader.hpp"

namespace tv {

struct LspLimits {
  // Unwritten input beyond this stops the server: it has stopped reading.
  std::size_t max_queued = 64 * 1024 * 1024;
  ReaderLimits reader;
};

class LspServer {
 public:
  // Starts `cmd` (the program looked up on the absolute PATH entries, the
  // other elements its arguments) in `cwd` (empty: the editor's folder),
  // with the server's standard error on the null device. The sentences are
  // the page's: "Cannot start {program}: {system error}" and the missing
  // pipe sentences.
  static Result<std::shared_ptr<LspServer>> start(const std::vector<std::string>& cmd, const std::string& cwd,
                                                  Channel out, const LspLimits& limits = {});

  ~LspServer();
  LspServer(const LspServer&) = delete;
  LspServer& operator=(const LspServer&) = delete;

  // Queues one message; its frame is written whole, after every message
  // queued before it. After the output ended or a write failed, the
  // broken-pipe sentence comes at once.
  Status write(std::string json);

  // Closes the input, kills the process group and reaps the server. Safe
  // from any thread, any number of times; returns when the server is gone.
  void stop();

  pid_t pid() const { return pid_; }

 private:
  struct Frame {
    std::string header;
    std::string body;
    std::size_t size() const { return header.size() + body.size(); }
  };
  enum class Sent { done, stopping, failed };

  LspServer(Child child, UniqueFd input, UniqueFd wake, const LspLimits& limits);
  void writer_loop();
  Sent write_frame(const Frame& frame, int& error);
  // The output ended or a write failed: later writes fail at once.
  void mark_broken(int error);

  Child child_;
  pid_t pid_;
  UniqueFd input_;  // non-blocking write end of the server's standard input
  UniqueFd wake_;   // an event counter that wakes the writer for stop()
  LspLimits limits_;

  std::mutex mutex_;  // guards the queue and the state below
  std::condition_variable ready_;
  std::deque<Frame> queue_;
  std::size_t queued_ = 0;  // bytes queued or being written
  int broken_ = 0;          // the error every write now answers, 0 while healthy
  bool stopping_ = false;

  std::mutex stop_mutex_;  // held through stop(), so a second caller waits for the first
  bool stopped_ = false;
  std::thread writer_;
};

}  // namespace tv
