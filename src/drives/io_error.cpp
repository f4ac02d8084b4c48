/*
 * Puts an operating-system error into words, with fixed sentences for the common errno values and
 * the system's or the caller's message for the rest.
 */
#include "io_error.hpp"

#include <cerrno>
#include <cstring>

namespace tv {

namespace {

const char* fixed_sentence(int e) {
  switch (e) {
    case ENOENT: return "Not found";
    case EACCES:
    case EPERM: return "Access denied";
    case EEXIST: return "Already exists";
    case ENOTEMPTY: return "The folder is not empty";
    case EROFS: return "The drive is read-only";
    case ENOSPC: return "The disk is full";
    case EBUSY: return "The file is in use by another program";
    // Null tells the callers to fall back on a message.
    default: return nullptr;
  }
}

std::string without_error_number(std::string text) {
  // "Broken pipe (os error 32)" becomes "Broken pipe"; text without the tail stays as it is.
  auto at = text.find(" (os error");
  if (at != std::string::npos) text.erase(at);
  return text;
}

}  // namespace

std::string io_error_text(int error_number) {
  if (const char* s = fixed_sentence(error_number)) return s;
  return without_error_number(std::strerror(error_number));
}

std::string io_error_text(const std::error_code& error) { return io_error_text(error, error.message()); }

std::string io_error_text(const std::error_code& error, const std::string& message) {
  // The kind decides first: an errno-like error of any category is mapped by
  // its generic condition.
  std::error_condition kind = error.default_error_condition();
  // Only a generic condition holds an errno number; a 2 from another category must not be read as
  // ENOENT.
  if (kind.category() == std::generic_category()) {
    if (const char* s = fixed_sentence(kind.value())) return s;
  }
  return without_error_number(message);
}

}  // namespace tv
