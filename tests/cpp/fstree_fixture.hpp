// Shared helpers of the file-tree tests: a temporary folder, drive C paths,
// and a channel that records what it is sent.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/channel.hpp"
#include "bridge/app_state.hpp"

namespace fstree_test {

namespace fs = std::filesystem;

// Gives each test its own temporary folder and AppState, plus a sink that records channel messages
// under a lock. The same place has two forms: at() yields a host path for direct checks, seg() the
// drive C segments for the code under test, which works because drive C stands for the root of the
// file system.
class RecordingSink : public tv::ChannelSink {
 public:
  void send(const tv::Json& message) override {
    std::lock_guard<std::mutex> g(mutex_);
    messages_.push_back(message);
  }
  std::vector<tv::Json> messages() const {
    std::lock_guard<std::mutex> g(mutex_);
    return messages_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<tv::Json> messages_;
};

class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tv-fstree-XXXXXX";
    // mkdtemp fills in the X characters in place, so the buffer must be writable and is read only
    // afterwards.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // Gives the owner back rights a test may have removed; the error_code forms keep cleanup from
    // throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  std::string at(const std::string& rel) const { return dir_ + "/" + rel; }
  // Drive C segments of a path below the temporary folder.
  std::vector<std::string> seg(const std::string& rel = "") const {
    std::vector<std::string> out;
    std::stringstream ss(rel.empty() ? dir_ : dir_ + "/" + rel);
    std::string part;
    // "/tmp/x/a" gives "tmp", "x", "a"; the empty part before the first slash is dropped.
    while (std::getline(ss, part, '/'))
      if (!part.empty()) out.push_back(part);
    return out;
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
  tv::AppState st_;
};

}  // namespace fstree_test
