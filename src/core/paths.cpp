/*
 * Works on path texts alone and never asks the file system, so links are not followed and ".." is
 * not resolved. The folder and the last name are both taken after trailing slashes are dropped,
 * which makes "a/b/" and "a/b" give the same answers.
 */
#include "paths.hpp"

namespace tv {

namespace {

std::string_view without_trailing_slashes(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return p;
}

}  // namespace

std::vector<std::string> path_components(std::string_view path) {
  std::vector<std::string> out;
  if (!path.empty() && path[0] == '/') out.emplace_back("/");
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(i, slash - i);
    if (!part.empty() && !(part == "." && !out.empty())) out.emplace_back(part);
    i = slash + 1;
  }
  return out;
}

std::string parent_path(std::string_view path) {
  std::string_view p = without_trailing_slashes(path);
  if (p.empty() || p == "/") return "";
  auto slash = p.rfind('/');
  if (slash == std::string_view::npos) return "";
  // The cut can leave slashes of its own when separators are doubled: "/a//b" is cut to "/a/", and
  // the second trimming makes that "/a".
  std::string_view folder = without_trailing_slashes(p.substr(0, slash == 0 ? 1 : slash));
  return std::string(folder.empty() ? "/" : folder);
}

std::string file_name_of(std::string_view path) {
  std::string_view p = without_trailing_slashes(path);
  if (p.empty() || p == "/") return "";
  auto slash = p.rfind('/');
  std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (name == "." || name == "..") return "";
  return std::string(name);
}

}  // namespace tv
