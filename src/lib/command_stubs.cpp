// Families whose commands are not built yet register nothing, so their names
// are refused as unknown. Each line goes when its family defines its own.
#include "lib/command_table.hpp"

namespace tv {


}  // namespace tv
