// The bridge entries of the user tools: a command line or a terminal,
// started in a folder and left to run.
#include "tools/tool_commands.hpp"

#include "bridge/command_table.hpp"
#include "tools/user_tools.hpp"

namespace tv {

void register_tool_commands(CommandTable& table) {
  table.add("sys_run", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::string drive, a.text("drive"));
    TV_TRY(std::vector<std::string> path, a.texts("path"));
    TV_TRY(std::string line, a.text("line"));
    TV_CHECK(sys_run(st.drives, drive, path, line));
    return Answer(nullptr);
  });
  table.add("sys_terminal", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::string drive, a.text("drive"));
    TV_TRY(std::vector<std::string> path, a.texts("path"));
    TV_CHECK(sys_terminal(st.drives, drive, path));
    return Answer(nullptr);
  });
}

}  // namespace tv
