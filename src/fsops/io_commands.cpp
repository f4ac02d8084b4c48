// The bridge entries of listing, reading, counting lines, locating and the
// chunked write.
// Each wrapper reads its arguments in order and hands them to a plain body.
#include "fsops/fsops_commands.hpp"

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
    TV_CHECK(write_chunk(st.drives, header, chunk.span()));
    return Answer(nullptr);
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
