// Shared by the language-server tests: a scratch PATH holding the scripted
// fake server under a real server's name, a folder per server with its
// scenario, a recording channel, and checks on processes.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/channel.hpp"
#include "core/json.hpp"
#include "fsio_support.hpp"
#include "lsp/lsp_reader.hpp"

namespace lsptest {

using tvtest::get;
using tvtest::put;

class RecordingSink : public tv::ChannelSink {
 public:
  void send(const tv::Json& message) override {
    std::lock_guard<std::mutex> g(mutex_);
    messages_.push_back(message.get<std::string>());
  }
  // A text in a memory file must be sealed against every change, and its
  // length in UTF-16 code units must be the text's: one unit for every
  // byte that starts a character, two for a character of four bytes.
  void send_text_file(tv::FileSpan file, std::size_t units) override {
    int seals = ::fcntl(file.fd(), F_GET_SEALS);
    tv::Bytes bytes = file.read();
    std::string text(bytes.begin(), bytes.end());
    std::size_t counted = 0;
    for (unsigned char c : text) counted += ((c & 0xC0) != 0x80) + (c >= 0xF0);
    std::lock_guard<std::mutex> g(mutex_);
    const int all = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    if (seals < 0 || (seals & all) != all || units != counted || bytes.size() != file.length()) ++faulty_files_;
    ++files_;
    messages_.push_back(std::move(text));
  }
  // Texts that came in a memory file, and those of them that were not as promised.
  int files() const {
    std::lock_guard<std::mutex> g(mutex_);
    return files_;
  }
  int faulty_files() const {
    std::lock_guard<std::mutex> g(mutex_);
    return faulty_files_;
  }
  std::vector<std::string> messages() const {
    std::lock_guard<std::mutex> g(mutex_);
    return messages_;
  }
  bool ended() const {
    std::lock_guard<std::mutex> g(mutex_);
    for (const auto& m : messages_)
      if (m == tv::kExitNotice) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  int files_ = 0;
  int faulty_files_ = 0;
};

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The text of /proc/PID/stat, empty when the process is gone. A process of
// the busy machine may end between the open and the read, which then fails
// with "No such process": that answers empty too, never throws.
inline std::string proc_stat(const std::string& pid) {
  std::string out;
  int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buffer[1024];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (n < 0) out.clear();
  return out;
}

// Processes of the group that are alive (zombies of other parents aside:
// an orphan's reaping is its new parent's business).
inline std::vector<pid_t> live_group_members(pid_t pgid) {
  std::vector<pid_t> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end) continue;
    std::string stat = proc_stat(e->d_name);
    auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 > stat.size()) continue;
    char state = stat[close + 2];
    long pgrp = 0, ppid = 0;
    if (std::sscanf(stat.c_str() + close + 4, "%ld %ld", &ppid, &pgrp) != 2) continue;
    if (pgrp == pgid && state != 'Z' && state != 'X') out.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return out;
}

// A process that runs (a zombie does not).
inline bool alive(pid_t pid) {
  std::string stat = proc_stat(std::to_string(pid));
  auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  return stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// True when the child was reaped: nothing of it is left, not even a zombie.
inline bool reaped(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == -1 && errno == ECHILD &&
         !std::filesystem::exists("/proc/" + std::to_string(pid));
}

class FakeServers : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_path_ = ::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin";
    bin_ = tmp_ / "bin";
    std::filesystem::create_directories(bin_);
    install("pylsp");
    ::setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // The fake under another server's name.
  void install(const std::string& name) {
    std::string fake = std::filesystem::path(__FILE__).parent_path() / "fixtures/fake_lsp.py";
    std::filesystem::copy_file(fake, bin_ + "/" + name, std::filesystem::copy_options::overwrite_existing);
    ::chmod((bin_ + "/" + name).c_str(), 0755);
  }

  // A working folder for one server with its scenario (and bytes to emit).
  std::string folder(const std::string& name, const tv::Json& plan, const std::string& emit = "",
                     bool has_emit = false) {
    std::string dir = tmp_ / name;
    std::filesystem::create_directories(dir);
    put(dir + "/fake.json", plan.dump());
    if (has_emit || !emit.empty()) put(dir + "/emit.bin", emit);
    return dir;
  }

  tvtest::TempDir tmp_;
  std::string bin_;
  std::string saved_path_;
};

// One frame as a server writes it.
inline std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace lsptest
