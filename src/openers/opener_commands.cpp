// The bridge entries that hand work to the desktop: opening a file or
// folder, opening a web address, and the print dialog of the calling page.
#include "openers/opener_commands.hpp"

#include "bridge/command_table.hpp"
#include "openers/opener.hpp"

namespace tv {

void register_opener_commands(CommandTable& table) {
  table.add("sys_open", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::string drive, a.text("drive"));
    TV_TRY(std::vector<std::string> path, a.texts("path"));
    TV_CHECK(sys_open(st.drives, drive, path));
    return Answer(nullptr);
  });
  table.add("sys_open_url", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(std::string url, a.text("url"));
    TV_CHECK(sys_open_url(url));
    return Answer(nullptr);
  });
  // Runs on the main thread: the web view's print operation lives there.
  table.add("print_page", Mode::immediate, [](Args& a, AppState&) -> Result<Answer> {
    if (!a.print_view()) return fail("current webview is not a WebviewWindow");
    TV_CHECK(a.print_view()());
    return Answer(nullptr);
  });
}

}  // namespace tv
