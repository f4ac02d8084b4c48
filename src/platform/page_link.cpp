#include "page_link.hpp"

#include <webkit2/webkit2.h>

#include "main_thread.hpp"

namespace tv::platform {

std::string to_js_json(const Json& value) {
  // JSON is valid script; bad UTF-8 in a text is replaced rather than thrown on.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void PageLink::post_channel_message(std::uint32_t channel, std::uint32_t index, const std::string& json) {
  post("d(" + std::to_string(channel) + "," + std::to_string(index) + "," + json + ")");
}

void PageLink::post_channel_end(std::uint32_t channel, std::uint32_t count) {
  post("d(" + std::to_string(channel) + ",-1," + std::to_string(count) + ")");
}

void PageLink::post_event(const std::string& name, const std::string& json) {
  post("e(" + to_js_json(Json(name)) + "," + json + ")");
}

void PageLink::post(std::string statement) {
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
  std::vector<std::string> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(outbox_);
    scheduled_ = false;
  }
  if (!view_ || batch.empty()) return;
  std::string script = "(()=>{const t=window.__TORVANE_IPC__;if(!t)return;const d=t.deliver,e=t.event;";
  for (const auto& s : batch) {
    script += s;
    script += ';';
  }
  script += "})()";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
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
