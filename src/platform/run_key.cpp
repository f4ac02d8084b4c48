/*
 * Makes the run's key from the kernel's random bytes, written as Z85 text, and compares a
 * presented key with it.
 */
#include "run_key.hpp"

#include <sys/random.h>

namespace tv::platform {

std::string z85_encode(const std::array<std::uint8_t, 16>& bytes) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    // The first byte weighs most: bytes 0, 0, 0, 86 give 86, which is 1 * 85 + 1, so the group
    // reads 00011.
    std::uint32_t value = (std::uint32_t(bytes[i]) << 24) | (std::uint32_t(bytes[i + 1]) << 16) |
                          (std::uint32_t(bytes[i + 2]) << 8) | std::uint32_t(bytes[i + 3]);
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = digits[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

bool same_secret(const std::string& presented, const std::string& key) {
  // The loop below indexes both strings by the key's length, so they must match first.
  if (presented.size() != key.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(presented[i] ^ key[i]);
  return diff == 0;
}

std::optional<std::string> make_run_key() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    // A call may give fewer bytes than asked; the next one fills in after them.
    ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return z85_encode(bytes);
}

}  // namespace tv::platform
