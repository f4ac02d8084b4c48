// The table of named commands the page may call. Each command family adds
// its entries in its own unit (register_*_commands, declared in the
// family's folder); start-up assembles the table and the bridge looks names
// up here byte for byte.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/args.hpp"
#include "core/bytes.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "bridge/app_state.hpp"

namespace tv {

// A command's answer: a JSON value, or raw bytes the page gets as an
// ArrayBuffer (held here, or a piece of an open file the page's side reads).
struct Answer {
  std::variant<Json, Bytes, FileSpan> body;
  Answer(Json value) : body(std::move(value)) {}
  Answer(Bytes bytes) : body(std::move(bytes)) {}
  Answer(FileSpan file) : body(std::move(file)) {}
  Answer(std::variant<Bytes, FileSpan> raw) {
    if (auto* b = std::get_if<Bytes>(&raw)) body = std::move(*b);
    else body = std::move(std::get<FileSpan>(raw));
  }
  Answer(std::nullptr_t) : body(Json()) {}
  bool is_bytes() const { return body.index() != 0; }
  // The raw answer's bytes themselves (a file piece is read here).
  Bytes bytes() const {
    if (auto* b = std::get_if<Bytes>(&body)) return *b;
    if (auto* f = std::get_if<FileSpan>(&body)) return f->read();
    return {};
  }
};

enum class Mode {
  immediate,  // runs at once on the main thread; must stay short
  pooled,     // reads its arguments and runs its body on the worker pool
  long_work,  // the same, on the pool's long-work lane: copies, hashes, whole-tree walks
};

using Handler = std::function<Result<Answer>(Args&, AppState&)>;

struct CommandEntry {
  Mode mode;
  Handler handler;
};

class CommandTable {
 public:
  // A name is registered once: a second family that takes a name already
  // taken would silently replace the first one's command, so it is refused
  // while the table is assembled, before any page can call either.
  void add(std::string name, Mode mode, Handler handler) {
    auto [it, fresh] = entries_.try_emplace(std::move(name), CommandEntry{mode, std::move(handler)});
    if (!fresh) throw std::logic_error("Command " + it->first + " is registered twice");
  }
  const CommandEntry* find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, CommandEntry, std::less<>> entries_;
};

}  // namespace tv
