// The bridge entry of git information.
#include "git/git_commands.hpp"

#include "bridge/command_table.hpp"
#include "git/git_info.hpp"

namespace tv {

void register_git_commands(CommandTable& table) {
  table.add("git_info", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::string drive, a.text("drive"));
    TV_TRY(std::vector<std::string> path, a.texts("path"));
    // A file without git information is an ordinary answer, null; the call fails only for
    // arguments that cannot be read or a drive path that does not resolve.
    TV_TRY(std::optional<GitInfo> info, git_info(st.drives, drive, path));
    return info ? Answer(to_json(*info)) : Answer(nullptr);
  });
}

}  // namespace tv
