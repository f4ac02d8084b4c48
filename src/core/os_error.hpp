// The platform's standard text of an I/O error: the system's message for
// the error number, then " (os error N)".
#pragma once

#include <cstring>
#include <string>

namespace tv {

inline std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace tv
