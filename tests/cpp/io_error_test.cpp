/*
 * Checks how an error number or error code becomes the sentence a user reads: common errors have
 * fixed sentences, others keep the system's description or the message that came with them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "drives/io_error.hpp"

TEST(IoErrorText, FixedSentencesAndSystemDescriptions) {
  // Two numbers share `Access denied`; from ENODEV on, the expected text is asked of strerror, as
  // its wording belongs to the system.
  const std::pair<int, std::string> cases[] = {
      {ENOENT, "Not found"},
      {EACCES, "Access denied"},
      {EPERM, "Access denied"},
      {EEXIST, "Already exists"},
      {ENOTEMPTY, "The folder is not empty"},
      {EROFS, "The drive is read-only"},
      {ENOSPC, "The disk is full"},
      {EBUSY, "The file is in use by another program"},
      {ENODEV, std::strerror(ENODEV)},
      {EIO, std::strerror(EIO)},
      {EISDIR, std::strerror(EISDIR)},
      {ENOTDIR, std::strerror(ENOTDIR)},
      {EXDEV, std::strerror(EXDEV)},
  };
  for (const auto& [e, sentence] : cases) EXPECT_EQ(tv::io_error_text(e), sentence) << e;
}

TEST(IoErrorText, OwnErrorsByKindThenMessage) {
  auto missing = std::make_error_code(std::errc::no_such_file_or_directory);
  // The kind of error wins: the message is ignored when a fixed sentence exists.
  EXPECT_EQ(tv::io_error_text(missing, "custom words"), "Not found");
  std::error_code other(42, std::generic_category());  // ENOMSG: not one of the seven
  EXPECT_EQ(tv::io_error_text(other, "stream broke (os error 42)"), "stream broke");
  // Only the tail from " (os error" goes; nothing else is trimmed.
  EXPECT_EQ(tv::io_error_text(other, " spaced  (os error 1) more"), " spaced ");
}

TEST(IoErrorText, FromFilesystemErrors) {
  // With an error_code argument file_size reports the failure there and does not throw.
  std::error_code ec;
  (void)std::filesystem::file_size("/definitely/not/here", ec);
  EXPECT_EQ(tv::io_error_text(ec), "Not found");
}
