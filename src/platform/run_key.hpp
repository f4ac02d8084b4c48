// The per-run request key: 16 random bytes from the operating system as 20
// characters of Z85. Every call from the page must carry it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tv::platform {

std::string z85_encode(const std::array<std::uint8_t, 16>& bytes);
std::optional<std::string> make_run_key();
// Compares a presented key with the run's key in time that does not depend
// on where they differ.
bool same_secret(const std::string& presented, const std::string& key);

}  // namespace tv::platform
