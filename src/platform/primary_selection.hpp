// The PRIMARY selection of X, what a middle click pastes: the text the
// person selected last, in this program or another.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tv::platform {

// What PRIMARY holds now, from whichever program owns it (nullopt: no text).
// `done` runs on the main thread, later.
void read_primary_text(std::function<void(std::optional<std::string>)> done);

}  // namespace tv::platform
