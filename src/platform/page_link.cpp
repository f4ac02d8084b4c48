#include "page_link.hpp"

#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <string_view>

#include "gobject_ptr.hpp"
#include "core/utf8.hpp"
#include "main_thread.hpp"

namespace tv::platform {

namespace {

// The confirmations of one evaluated batch: the script answers one "1" or
// "0" per confirmed event, whether a listener received it.
struct Confirmations {
  std::weak_ptr<PageLink> link;
  std::uint64_t page;
  std::uint64_t evaluation;
  std::vector<std::function<void(bool)>> delivered;
};

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  auto batch = unbox<Confirmations>(data);
  GError* raw = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw);
  GErrorPtr error(raw);
  std::string marks;
  if (value) {
    if (jsc_value_is_string(value)) {
      GCharPtr text(jsc_value_to_string(value));
      if (text) marks = text.get();
    }
    g_object_unref(value);
  }
  // An answer from a page that has been replaced since does not count: that
  // page is going, and its listeners with it.
  auto link = batch->link.lock();
  bool same_page = link && link->attached() && link->page() == batch->page;
  for (std::size_t i = 0; i < batch->delivered.size(); ++i) {
    batch->delivered[i](same_page && i < marks.size() && marks[i] == '1');
  }
  if (link) link->evaluated(batch->evaluation);
}

// The texts one after another in a sealed memory file, written straight
// from the texts; nothing when the file cannot be made.
std::optional<FileSpan> in_memory_file(const std::vector<const std::string*>& texts, std::size_t total) {
  int fd = ::memfd_create("torvane-texts", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return std::nullopt;
  FileSpan file(fd, 0, total);
  std::vector<iovec> parts;
  parts.reserve(std::min<std::size_t>(texts.size(), IOV_MAX));
  std::size_t next = 0;
  while (next < texts.size()) {
    parts.clear();
    for (std::size_t i = next; i < texts.size() && parts.size() < IOV_MAX; ++i) {
      parts.push_back({const_cast<char*>(texts[i]->data()), texts[i]->size()});
    }
    next += parts.size();
    // A short write goes on from where it stopped.
    std::size_t first = 0;
    while (first < parts.size()) {
      ssize_t n =
          ::writev(fd, parts.data() + first, static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      auto done = static_cast<std::size_t>(n);
      while (first < parts.size() && done >= parts[first].iov_len) done -= parts[first++].iov_len;
      if (first < parts.size()) {
        parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
        parts[first].iov_len -= done;
      }
    }
  }
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return std::nullopt;
  return file;
}

}  // namespace

std::string to_js_json(const Json& value) {
  // JSON is valid script; bad UTF-8 in a text is replaced rather than thrown on.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void PageLink::post_channel_message(std::uint32_t channel, std::uint32_t index, const std::string& json) {
  post({"d(" + std::to_string(channel) + "," + std::to_string(index) + "," + json + ")", {}, channel, index, {}});
}

void PageLink::post_channel_text(std::uint32_t channel, std::uint32_t index, std::string text) {
  std::optional<std::size_t> units = utf16_length(text);
  if (!units) {
    text = lossy_utf8(text);
    units = utf16_length(text);
  }
  post({{}, {}, channel, index, std::move(text), units.value_or(0)});
}

void PageLink::post_channel_texts(std::uint32_t channel, std::uint32_t index, std::string bytes,
                                  std::vector<std::size_t> sizes) {
  Statement s{{}, {}, channel, index, {}, 0};
  s.each_units.reserve(sizes.size());
  std::size_t at = 0;
  for (std::size_t size : sizes) {
    std::optional<std::size_t> units = utf16_length(std::string_view(bytes).substr(at, size));
    if (!units) {
      // Not the valid UTF-8 promised: each text on its own, made valid.
      at = 0;
      for (std::size_t i = 0; i < sizes.size(); at += sizes[i], ++i) {
        post_channel_text(channel, index + static_cast<std::uint32_t>(i), bytes.substr(at, sizes[i]));
      }
      return;
    }
    s.each_units.push_back(*units);
    at += size;
  }
  s.text.emplace(std::move(bytes));
  s.sizes = std::move(sizes);
  post(std::move(s));
}

void PageLink::post_channel_text_file(std::uint32_t channel, std::uint32_t index, FileSpan file, std::size_t units) {
  Statement s{{}, {}, channel, index, {}, units};
  s.file.emplace(std::move(file));
  post(std::move(s));
}

void PageLink::post_channel_end(std::uint32_t channel, std::uint32_t count) {
  post({"d(" + std::to_string(channel) + ",-1," + std::to_string(count) + ")", {}, channel, 0, {}});
}

void PageLink::post_event(const std::string& name, const std::string& json) {
  post({"e(" + to_js_json(Json(name)) + "," + json + ")", {}, {}, 0, {}});
}

void PageLink::post_event_confirmed(const std::string& name, const std::string& json,
                                    std::function<void(bool)> delivered) {
  post({"r+=e(" + to_js_json(Json(name)) + "," + json + ")>0?'1':'0'", std::move(delivered), {}, 0, {}});
}

void PageLink::detach() {
  view_ = nullptr;
  hold_ = nullptr;
  page_replaced();
}

void PageLink::set_listening(const std::string& event, bool listening) {
  bool changed = listening ? listened_.insert(event).second : listened_.erase(event) > 0;
  if (changed && watch_) watch_(event, listening);
}

void PageLink::page_replaced() {
  ++page_;
  // An evaluation in the page that is going may never answer: what waits
  // behind it goes on its own.
  if (in_flight_) {
    in_flight_ = 0;
    on_main_thread([self = shared_from_this()] { self->flush(); });
  }
  std::set<std::string> gone;
  gone.swap(listened_);
  if (watch_) {
    for (const auto& event : gone) watch_(event, false);
  }
}

void PageLink::post(Statement statement) {
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outbox_.push_back(std::move(statement));
    if (!scheduled_) scheduled_ = schedule = true;
  }
  if (schedule) {
    on_main_thread([self = shared_from_this()] { self->flush(); });
  }
}

void PageLink::flush() {
  // One evaluation at a time: what comes while one runs goes in the next,
  // so a busy channel costs one evaluation per round trip, not per message.
  if (in_flight_) return;
  std::vector<Statement> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(outbox_);
    scheduled_ = false;
  }
  auto confirmations = std::make_unique<Confirmations>();
  confirmations->link = weak_from_this();
  confirmations->page = page_;
  confirmations->evaluation = ++evaluations_;
  for (auto& s : batch) {
    if (s.delivered) confirmations->delivered.push_back(std::move(s.delivered));
  }
  if (!view_ || batch.empty()) {
    for (auto& delivered : confirmations->delivered) delivered(false);
    return;
  }
  std::string script = batch_script(batch);
  in_flight_ = confirmations->evaluation;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, on_evaluated, box<Confirmations>(std::move(*confirmations)));
}

void PageLink::evaluated(std::uint64_t evaluation) {
  if (evaluation != in_flight_) return;
  in_flight_ = 0;
  flush();
}

std::string PageLink::batch_script(std::vector<Statement>& batch) {
  // The texts of one channel with following indexes gather into one run,
  // delivered at the place of its first text. Any other message of that
  // channel closes its run, so the page still sees the channel in order.
  struct Run {
    std::uint32_t channel;
    std::uint32_t first;
    std::vector<const std::string*> chunks = {};  // the statements' texts, one after another
    std::size_t bytes = 0;
    std::vector<std::string_view> texts = {};  // each text, inside the chunks
    std::vector<std::size_t> units = {};

    void add(const Statement& s) {
      chunks.push_back(&*s.text);
      bytes += s.text->size();
      if (s.sizes.empty()) {
        texts.emplace_back(*s.text);
        units.push_back(s.units);
        return;
      }
      std::size_t at = 0;
      for (std::size_t size : s.sizes) {
        texts.push_back(std::string_view(*s.text).substr(at, size));
        at += size;
      }
      units.insert(units.end(), s.each_units.begin(), s.each_units.end());
    }
  };
  std::vector<Run> runs;
  std::vector<std::ptrdiff_t> order;          // a statement's place, or -1 - the run's
  std::map<std::uint32_t, std::size_t> open;  // channel -> its run still taking texts
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Statement& s = batch[i];
    if (s.file && hold_) {
      // Handed over as it is, in its turn.
      open.erase(*s.channel);
      order.push_back(static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (s.file) {
      // No way to hand a file over: its bytes ride in the script.
      Bytes bytes = s.file->read();
      s.text.emplace(bytes.begin(), bytes.end());
      s.file.reset();
    }
    if (s.text) {
      auto it = open.find(*s.channel);
      if (it != open.end()) {
        Run& run = runs[it->second];
        if (run.first + run.texts.size() == s.index) {
          run.add(s);
          continue;
        }
      }
      open[*s.channel] = runs.size();
      order.push_back(-1 - static_cast<std::ptrdiff_t>(runs.size()));
      runs.push_back({*s.channel, s.index});
      runs.back().add(s);
      continue;
    }
    if (s.channel) open.erase(*s.channel);
    order.push_back(static_cast<std::ptrdiff_t>(i));
  }

  std::string script =
      "(()=>{const t=window.__TORVANE_IPC__;if(!t)return '';const d=t.deliver,e=t.event,h=t.held;let r='';";
  for (std::ptrdiff_t at : order) {
    if (at >= 0) {
      Statement& s = batch[static_cast<std::size_t>(at)];
      if (s.file) {
        std::string token = hold_(std::move(*s.file));
        script += "h(" + std::to_string(*s.channel) + "," + std::to_string(s.index) + "," + to_js_json(Json(token)) +
                  ",[" + std::to_string(s.units) + "]);";
        continue;
      }
      script += s.script;
      script += ';';
      continue;
    }
    Run& run = runs[static_cast<std::size_t>(-1 - at)];
    const std::string channel = std::to_string(run.channel);
    if (hold_ && run.bytes >= kHeldTextsFrom) {
      if (auto file = in_memory_file(run.chunks, run.bytes)) {
        std::string lengths = "[";
        for (std::size_t units : run.units) {
          if (lengths.size() > 1) lengths += ',';
          lengths += std::to_string(units);
        }
        lengths += ']';
        std::string token = hold_(std::move(*file));
        script +=
            "h(" + channel + "," + std::to_string(run.first) + "," + to_js_json(Json(token)) + "," + lengths + ");";
        continue;
      }
    }
    for (std::size_t i = 0; i < run.texts.size(); ++i) {
      script += "d(" + channel + "," + std::to_string(run.first + i) + "," +
                to_js_json(Json(std::string(run.texts[i]))) + ");";
    }
  }
  script += "return r;})()";
  return script;
}

PageChannel::~PageChannel() {
  if (auto link = link_.lock()) link->post_channel_end(id_, count_.load());
}

void PageChannel::send(const Json& message) {
  std::uint32_t index = count_.fetch_add(1);
  auto link = link_.lock();
  if (!link) return;
  if (message.is_string()) link->post_channel_text(id_, index, message.get<std::string>());
  else link->post_channel_message(id_, index, to_js_json(message));
}

void PageChannel::send_owned(Json&& message) {
  if (!message.is_string()) return send(message);
  std::uint32_t index = count_.fetch_add(1);
  if (auto link = link_.lock()) link->post_channel_text(id_, index, std::move(message.get_ref<std::string&>()));
}

void PageChannel::send_texts(std::string bytes, std::vector<std::size_t> sizes) {
  if (sizes.empty()) return;
  std::uint32_t index = count_.fetch_add(static_cast<std::uint32_t>(sizes.size()));
  if (auto link = link_.lock()) link->post_channel_texts(id_, index, std::move(bytes), std::move(sizes));
}

void PageChannel::send_text_file(FileSpan file, std::size_t units) {
  std::uint32_t index = count_.fetch_add(1);
  if (auto link = link_.lock()) link->post_channel_text_file(id_, index, std::move(file), units);
}

void PageEvents::add(const std::shared_ptr<PageLink>& link) {
  std::lock_guard<std::mutex> lock(mutex_);
  links_.push_back(link);
}

void PageEvents::emit(const std::string& name, const Json& payload) {
  std::string json = to_js_json(payload);
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& weak : links_) {
    if (auto link = weak.lock()) link->post_event(name, json);
  }
}

}  // namespace tv::platform
