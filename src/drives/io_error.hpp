// Turns a failed operating-system call into the short sentence the page shows.
#pragma once

#include <string>
#include <system_error>

namespace tv {

// From an error number (errno).
std::string io_error_text(int error_number);
// From an error of the program's own file layer: the kind decides first,
// otherwise its message (with any " (os error" tail cut off).
std::string io_error_text(const std::error_code& error);
std::string io_error_text(const std::error_code& error, const std::string& message);

}  // namespace tv
