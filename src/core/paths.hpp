// Splitting path texts: one answer everywhere for what the folder of a path
// is, what its last name is, and which components it has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The components of a path: a leading "/" is one of its own; repeated
// separators and "." are no components, except a "." that begins a relative
// path ("./a" has the components "." and "a"); ".." stays as it is.
std::vector<std::string> path_components(std::string_view path);

// The folder that holds the path's last component, "" when there is none:
// "/a/b" -> "/a", "/a" -> "/", "/" -> "", "a" -> "", "a/b/" -> "a".
std::string parent_path(std::string_view path);

// The last component when it names something: "" for "/", "", "." and "..".
std::string file_name_of(std::string_view path);

}  // namespace tv
