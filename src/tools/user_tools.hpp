// Running a user's command line, or a terminal, in a folder. The program is
// started detached: its own session, standard input, output and error on
// the null device, no other descriptor of the editor. It is not waited for,
// but it is reaped when it ends, so none is left as a zombie.
#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"
#include "drives/drive_table.hpp"

namespace tv {

// Tried in this order; the first that starts is the one.
inline constexpr const char* kTerminalPrograms[] = {
    "x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "kitty", "alacritty", "xterm",
};

// Runs `line` with /bin/sh -c in the folder.
Status sys_run(DriveState& drives, const std::string& drive, const std::vector<std::string>& path,
               const std::string& line);
// Opens the first terminal program found on the absolute PATH entries, with
// no arguments, in the folder.
Status sys_terminal(DriveState& drives, const std::string& drive, const std::vector<std::string>& path);

}  // namespace tv
