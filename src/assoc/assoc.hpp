// File associations on this platform: the commands keep a backup of each
// extension's handler before the first change and report that associations
// are managed on Windows only; no desktop setting is touched.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace tv {

inline constexpr const char* kAssocWindowsOnly = "File associations are only available on Windows.";

// Trimmed, leading dots dropped, full Unicode lower case (" .TXT" and "..txt" are "txt").
std::string normalize_extension(std::string_view ext);

// One extension's handler as it was before the first change.
struct AssocOriginal {
  std::optional<std::string> prog_id;
  bool had_value = false;
  std::optional<std::string> handler_name;
  std::uint64_t captured_at = 0;
};

// Extension -> original, in byte order of the extensions.
using AssocBackup = std::map<std::string, AssocOriginal>;

// Reads the environment through `env` (an empty value counts as unset).
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_env();

// The backup file: TORVANE_ASSOC_BACKUP_FILE, TORVANE_DATA_DIR, XDG_CONFIG_HOME
// (absolute only), HOME; nullopt when none applies.
std::optional<std::string> assoc_backup_path(const EnvLookup& env);

// Lenient: a missing, unreadable or malformed file is an empty backup.
AssocBackup read_assoc_backup(const std::string& path);

// The file's exact text: two-space indentation, no final line end.
std::string assoc_backup_text(const AssocBackup& backup);

Json assoc_status(const std::vector<std::string>& exts, const EnvLookup& env);
Json assoc_set(const std::vector<std::string>& exts, const EnvLookup& env, std::uint64_t now_ms);
Json assoc_restore(const std::vector<std::string>& exts, const EnvLookup& env);
Json assoc_restore_all(const EnvLookup& env);

}  // namespace tv
