#pragma once

#include "core/json.hpp"
#include "drives/drive_table.hpp"

namespace tv {

// Which platform, drives, home, user, separator, version and portable mode:
// the page's first question to the back end. Never fails.
Json fs_info(DriveState& drives, bool portable);

}  // namespace tv
