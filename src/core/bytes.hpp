#pragma once

#include <cstdint>
#include <vector>

namespace tv {
using Bytes = std::vector<std::uint8_t>;
}
