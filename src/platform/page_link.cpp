#include "page_link.hpp"

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "main_thread.hpp"

namespace tv::platform {

namespace {

// The confirmations of one evaluated batch: the script answers one "1" or
// "0" per confirmed event, whether a listener received it.
struct Confirmations {
  std::weak_ptr<PageLink> link;
  std::uint64_t page;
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
}

}  // namespace

std::string to_js_json(const Json& value) {
  // JSON is valid script; bad UTF-8 in a text is replaced rather than thrown on.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void PageLink::post_channel_message(std::uint32_t channel, std::uint32_t index, const std::string& json) {
  post({"d(" + std::to_string(channel) + "," + std::to_string(index) + "," + json + ")", {}});
}

void PageLink::post_channel_end(std::uint32_t channel, std::uint32_t count) {
  post({"d(" + std::to_string(channel) + ",-1," + std::to_string(count) + ")", {}});
}

void PageLink::post_event(const std::string& name, const std::string& json) {
  post({"e(" + to_js_json(Json(name)) + "," + json + ")", {}});
}

void PageLink::post_event_confirmed(const std::string& name, const std::string& json,
                                    std::function<void(bool)> delivered) {
  post({"r+=e(" + to_js_json(Json(name)) + "," + json + ")>0?'1':'0'", std::move(delivered)});
}

void PageLink::detach() {
  view_ = nullptr;
  page_replaced();
}

void PageLink::set_listening(const std::string& event, bool listening) {
  bool changed = listening ? listened_.insert(event).second : listened_.erase(event) > 0;
  if (changed && watch_) watch_(event, listening);
}

void PageLink::page_replaced() {
  ++page_;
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
  std::vector<Statement> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(outbox_);
    scheduled_ = false;
  }
  auto confirmations = std::make_unique<Confirmations>();
  confirmations->link = weak_from_this();
  confirmations->page = page_;
  for (auto& s : batch) {
    if (s.delivered) confirmations->delivered.push_back(std::move(s.delivered));
  }
  if (!view_ || batch.empty()) {
    for (auto& delivered : confirmations->delivered) delivered(false);
    return;
  }
  std::string script = "(()=>{const t=window.__TORVANE_IPC__;if(!t)return '';const d=t.deliver,e=t.event;let r='';";
  for (const auto& s : batch) {
    script += s.script;
    script += ';';
  }
  script += "return r;})()";
  if (confirmations->delivered.empty()) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return;
  }
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, on_evaluated, box<Confirmations>(std::move(*confirmations)));
}

PageChannel::~PageChannel() {
  if (auto link = link_.lock()) link->post_channel_end(id_, count_.load());
}

void PageChannel::send(const Json& message) {
  std::uint32_t index = count_.fetch_add(1);
  if (auto link = link_.lock()) link->post_channel_message(id_, index, to_js_json(message));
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
