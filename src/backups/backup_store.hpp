// The session backups of unsaved text: one file per key in the data
// folder's "backups" folder, written through a part file so that a key's
// previous backup stays whole until the new one is on the disk.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"

namespace tv {

// The backups folder, created when missing (mode 0700: it holds unsaved
// text in the clear), or "No app data folder".
Result<std::string> backup_dir();

// "vb-", the key's bytes with every byte outside A-Z a-z 0-9 - . _ written
// as "~" and two lower-case hex digits, ".txt". The name never holds a "/".
std::string backup_file_name(const std::string& key);
// The key of a backup file name; nothing for any other name.
std::optional<std::string> backup_key_from_file_name(const std::string& name);

// The writes a backup goes through; tests put failures in here.
struct BackupWriter {
  ssize_t (*write)(int fd, const void* data, std::size_t size) = nullptr;  // default: write_bytes
  int (*flush)(int fd) = nullptr;                                          // default: fsync(2)
};

// The keys of the folder, ascending by their bytes. Part files that no
// write of this process is using any more (left by a crash) are removed.
Result<std::vector<std::string>> backup_keys();
// A backup and when it was taken: milliseconds since 1970, kept as the
// file's modification time, so the files stay plain text.
struct StampedBackup {
  std::string text;
  std::int64_t time_ms = 0;
};

// The text of a key (invalid UTF-8 as U+FFFD), or nothing when there is none.
Result<std::optional<std::string>> backup_get(const std::string& key);
Result<std::optional<StampedBackup>> backup_get_stamped(const std::string& key);
// time_ms above 0 becomes the backup's time; otherwise the time of the write.
Status backup_put(const std::string& key, const std::string& text, std::int64_t time_ms = 0,
                  const BackupWriter& writer = {});
// The same for UTF-8 bytes that may come with their file (a body the page handed over).
Status backup_put(const std::string& key, const SharedBytes& text, std::int64_t time_ms = 0,
                  const BackupWriter& writer = {});
// A missing backup counts as deleted.
Status backup_delete(const std::string& key);

}  // namespace tv
