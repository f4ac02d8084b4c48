#pragma once

#include "bridge/command_table.hpp"

namespace tv {

// Commands that only the automated window tests and benchmarks use; added to
// the table only when the program runs under automation.
void register_test_commands(CommandTable& table);

}  // namespace tv
