// Drives: C is the file-system root, mounted volumes and the folders under
// /mnt are D onwards, configured network shares take further letters. Every
// file command names its target as a DrivePath and resolves it here first.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace tv {

// A resolved path as long as the system's limit (PATH_MAX) or longer.
inline constexpr const char* kPathTooLong = "The path is too long for the system";

struct DrivePath {
  std::string drive;
  std::vector<std::string> path;
  bool operator==(const DrivePath&) const = default;
};
Json to_json(const DrivePath& p);  // {"drive", "path"} in that order

struct DriveInfo {
  std::string id;
  std::string root;
  std::string label;
  std::string kind;  // "root", "volume", "network"
  bool operator==(const DriveInfo&) const = default;
};
Json to_json(const DriveInfo& d);  // {"id", "root", "label", "kind"}

// Where the table build looks. The defaults read USER and the data folder;
// tests point these at a fake layout.
struct DriveSources {
  struct Candidate {
    std::string folder;
    bool needs_content = false;  // the /mnt rule: an empty or unreadable mount folder is no drive
  };
  std::vector<Candidate> candidates;
  std::string root = "/";
  std::optional<std::string> shares_file;

  static DriveSources from_environment();
};

class DriveState {
 public:
  DriveState() = default;
  explicit DriveState(DriveSources sources) : sources_(std::move(sources)), custom_(true) {}

  // Rebuilds the table and answers the drives: C, the volumes, the shares.
  std::vector<DriveInfo> build_drive_table();
  // A drive id and segments to a real path, or the user's sentence.
  Result<std::string> resolve_drive_path(const std::string& drive, const std::vector<std::string>& segments);
  // An absolute path to the drive with the longest root that holds it.
  Result<DrivePath> locate_on_drive(const std::string& path);

 private:
  DriveSources sources() const;

  std::mutex table_mutex_;
  std::map<std::string, std::string> table_;
  std::mutex shares_mutex_;
  std::optional<std::map<std::string, std::string>> shares_;
  DriveSources sources_;
  bool custom_ = false;
};

// The normalised share (two backslashes, server, backslash, share), or nothing.
std::optional<std::string> parse_share_path(const std::string& text);

// The back end's data folder: TORVANE_DATA_DIR, else "Torvane" in the user's
// data folder (XDG_DATA_HOME when absolute, else ~/.local/share).
std::optional<std::string> data_dir();

}  // namespace tv
