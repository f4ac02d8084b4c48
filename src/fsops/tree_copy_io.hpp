// Moving bytes from one open file to another: in-kernel where the file
// systems allow it, through a reused buffer where they don't.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

class ByteMover {
 public:
  explicit ByteMover(std::size_t buffer_size) : buffer_size_(buffer_size) {}
  // Copies up to `want` bytes from the current offset of `in` to `out`,
  // stopping early only at the end of `in`. Sets `moved`; answers 0 or errno.
  int move(int in, int out, std::size_t want, std::size_t& moved);

 private:
  std::size_t buffer_size_;
  std::vector<std::uint8_t> buffer_;  // allocated on the first fallback only
  bool in_kernel_ = true;
};

// Copies an entry (a folder with all it holds, a file, a link) to a new
// path that must not exist yet. Answers 0 or errno.
int copy_tree(const std::string& from, const std::string& to);

}  // namespace tv
