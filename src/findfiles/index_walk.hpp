// The walk behind the workspace's file index: breadth first from the
// workspace folder, one level at a time, several folders of a level listed
// at once. Each folder's files and the subfolders worth entering go to the
// page in batches as they are listed; the page puts them in its own name
// order and makes the cut. Links are never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/operations.hpp"
#include "core/json.hpp"

namespace tv {

struct IndexListing {
  std::uint64_t id = 0;            // the folder, as numbered when it was found (the start is 0)
  bool ok = false;                 // false: the folder could not be listed
  std::vector<std::string> files;  // names as text, in listing order
  std::vector<std::pair<std::uint64_t, std::string>> folders;  // subfolders to enter: id and name as text
  // Every name is ASCII, and files and folders each stand in the page's
  // name order (natural_sort_key).
  bool sorted = false;
};

struct IndexWalkOptions {
  // The walk ends after the first level that brings the files seen to this
  // many: whatever order the page puts them in, its first files are then
  // all listed.
  std::size_t max_files = 20000;
  unsigned max_depth = 24;        // subfolders of a folder this deep are not entered
  std::vector<std::string> skip;  // folder names never entered, compared in any ASCII case
  unsigned threads = 4;
  std::size_t batch_folders = 64;  // listings handed over together
  CancelFlag cancel;
};

// Called from the walk's threads one at a time, in no set order of folders.
using IndexBatchSink = std::function<void(std::vector<IndexListing>&&)>;

struct IndexWalkCount {
  std::uint64_t folders = 0;
  std::uint64_t files = 0;
};

// For an ASCII name, a key whose byte order is the page's natural name
// order: each letter or other run lower-cased and closed by a zero byte,
// each digit run as "0", its value's length, the value and its own length
// (a byte each), then a zero byte and the name itself.
std::string natural_sort_key(std::string_view name);

// Whether a subfolder of this name is entered: not one of `skip`, not a
// name starting with ".".
bool index_enters(std::string_view name, const std::vector<std::string>& skip);

IndexWalkCount walk_index(const std::string& root, const IndexWalkOptions& options, const IndexBatchSink& sink);

// A batch as JSON text: [[id, [files], [[id, name], ...]], ...] with a
// fourth item 1 when the listing is sorted, a folder that could not be
// listed as [id, null].
std::string index_batch_json(const std::vector<IndexListing>& batch);

}  // namespace tv
