// Portable mode: a regular file "portable.dat" beside the executable moves
// the data folder to "data" beside it.
#pragma once

#include <optional>
#include <string>

namespace tv {

std::optional<std::string> exe_dir();
bool is_portable();
// Creates the folder when portable; a failure is printed once on standard
// error and the path is still returned.
std::optional<std::string> portable_data_dir();

}  // namespace tv
