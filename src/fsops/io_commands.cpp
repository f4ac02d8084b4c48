// The bridge entries of listing, reading, counting lines, locating and the
// chunked write.
// Each wrapper reads its arguments in order and hands them to a plain body.
#include "fsops/fsops_commands.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/args.hpp"
#include "fsops/io_linescan.hpp"
#include "fsops/io_list.hpp"
#include "fsops/io_links.hpp"
#include "fsops/io_locate.hpp"
#include "fsops/io_parts.hpp"
#include "fsops/io_read.hpp"
#include "fsops/io_write.hpp"
#include "bridge/command_table.hpp"

namespace tv {

namespace {

// Threads that list the folders of one fs_list_many call.
constexpr std::size_t kListManyThreads = 6;

struct Target {
  std::string drive;
  std::vector<std::string> path;
};

Result<Target> read_target(const Args& a) {
  TV_TRY(std::string drive, a.text("drive"));
  TV_TRY(std::vector<std::string> path, a.texts("path"));
  return Target{std::move(drive), std::move(path)};
}

}  // namespace

void register_fsio_commands(CommandTable& table) {
  table.add("fs_stat", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    TV_TRY(Json entry, fs_stat(st.drives, t.drive, t.path));
    return Answer(std::move(entry));
  });

  table.add("fs_list", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    TV_TRY(Json list, fs_list(st.drives, t.drive, t.path));
    return Answer(std::move(list));
  });

  // Many folders' listings in one call, as a JSON list in raw bytes: each
  // the answer of fs_list, or null where that would fail, so a walk of a whole tree costs a round
  // trip per batch of folders rather than per folder.
  table.add("fs_list_many", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::string drive, a.text("drive"));
    TV_TRY(std::vector<std::vector<std::string>> folders, a.text_lists("paths"));
    // The folders are listed on a few threads at once, each taking the next.
    std::vector<Json> lists(folders.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < folders.size();) {
        auto list = fs_list(st.drives, drive, folders[i]);
        if (list.ok()) lists[i] = std::move(*list);
      }
    };
    {
      std::vector<std::jthread> helpers;
      std::size_t extra = std::min<std::size_t>(kListManyThreads, folders.size() / 8);
      for (std::size_t t = 1; t < extra; ++t) helpers.emplace_back(work);
      work();
    }
    Json out = Json::array();
    for (auto& list : lists) out.push_back(std::move(list));
    // As raw bytes of JSON text: a large answer crosses to the page much
    // faster through the byte channel than as a JSON answer.
    std::string text = out.dump(-1, ' ', false, Json::error_handler_t::replace);
    return Answer(Bytes(text.begin(), text.end()));
  });

  table.add("fs_read", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    TV_TRY(std::optional<std::uint64_t> limit, a.optional_u64("limit"));
    TV_TRY(std::string real, st.drives.resolve_drive_path(t.drive, t.path));
    TV_TRY(ReadOutcome bytes, read_file_span(real, limit));
    return Answer(std::move(bytes));
  });

  table.add("fs_read_range", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    TV_TRY(std::uint64_t offset, a.u64("offset"));
    TV_TRY(std::uint64_t len, a.u64("len"));
    TV_TRY(std::string real, st.drives.resolve_drive_path(t.drive, t.path));
    TV_TRY(ReadOutcome bytes, read_file_range_span(real, offset, len));
    return Answer(std::move(bytes));
  });

  table.add("fs_scan_lines", Mode::long_work, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    LineScanJob job;
    TV_TRY(job.from, a.u64("from"));
    TV_TRY(job.to, a.u64("to"));
    TV_TRY(job.breaks, a.u64("breaks"));
    TV_TRY(job.every, a.u64("every"));
    TV_TRY(std::string encoding, a.text("encoding"));
    job.unit = line_unit_of(encoding);
    TV_TRY(std::uint32_t op, a.u32("op"));
    TV_TRY(Channel progress, a.channel("progress"));
    if (job.every == 0) return fail(a.invalid("every", "must be at least 1"));
    TV_TRY(LineScanResult result, fs_scan_lines(st, t.drive, t.path, job, op, progress));
    return Answer(to_json(result));
  });

  table.add("fs_write", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    if (!a.is_raw()) return fail("Expected raw bytes");
    TV_TRY(WriteHdr header, decode_write_header(a.header("x-qm")));
    SharedBytes chunk = a.take_body();
    TV_CHECK(write_shared_chunk(st.drives, header, chunk));
    if (!header.last) return Answer(nullptr);
    // The committing chunk answers the version it made, so the page's next
    // check against the disk needs no stat of its own. The file is saved
    // either way: a failed look answers nothing rather than an error.
    auto entry = fs_stat(st.drives, header.drive, header.path);
    return Answer(entry ? std::move(*entry) : Json(nullptr));
  });

  table.add("fs_abort_write", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    TV_TRY(std::string tag, a.text("tag"));
    TV_CHECK(abort_write(st.drives, t.drive, t.path, tag));
    return Answer(nullptr);
  });

  // Part files earlier runs left beside a file the page is about to use
  // again; answers how many were removed.
  table.add("fs_clean_parts", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    TV_TRY(std::string real, st.drives.resolve_drive_path(t.drive, t.path));
    return Answer(Json(leftover_parts().remove_for(resolve_link_chain(real))));
  });

  table.add("fs_locate", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::vector<std::string> paths, a.texts("paths"));
    return Answer(fs_locate(st.drives, paths));
  });

  table.add("fs_abs", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    TV_TRY(std::string text, fs_abs(st.drives, t.drive, t.path));
    return Answer(Json(std::move(text)));
  });

  table.add("fs_space", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(Target t, read_target(a));
    TV_TRY(SpaceInfo space, fs_space(st.drives, t.drive, t.path));
    return Answer(to_json(space));
  });
}

}  // namespace tv
