// One JSON type for the whole back end. Ordered, because answers keep their
// keys in the order the page and the tests expect.
#pragma once

#include <nlohmann/json.hpp>

namespace tv {
using Json = nlohmann::ordered_json;
}
