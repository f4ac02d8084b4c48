#include "page_script.hpp"

#include "page_link.hpp"

namespace tv::platform {

namespace {

const char* kScript = R"JS((() => {
  const KEY = __KEY__;
  const BASE = __BASE__;
  const channels = new Map();
  const listeners = new Map();
  let nextChannel = 1;

  async function invoke(cmd, args = {}, options = {}) {
    const headers = { [__HEADER__]: KEY };
    let body;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      body = args;
      headers["Content-Type"] = "application/octet-stream";
    } else {
      body = JSON.stringify(args ?? {});
      headers["Content-Type"] = "application/json";
    }
    for (const [name, value] of Object.entries((options && options.headers) || {})) headers[name] = String(value);
    let response;
    try {
      response = await fetch(BASE + encodeURIComponent(String(cmd)), { method: "POST", body, headers });
    } catch (e) {
      throw String((e && e.message) || e);
    }
    const type = response.headers.get("Content-Type") || "";
    if (response.ok) {
      if (type.startsWith("application/octet-stream")) return response.arrayBuffer();
      const text = await response.text();
      return text === "" ? null : JSON.parse(text);
    }
    const text = await response.text();
    let message = text;
    try { message = JSON.parse(text); } catch (_) { /* plain text */ }
    throw typeof message === "string" ? message : JSON.stringify(message);
  }

  function channel(onMessage, onEnd) {
    const id = nextChannel++;
    channels.set(id, { onMessage, onEnd });
    return id;
  }

  function dropChannel(id) { channels.delete(id); }

  function listen(event, handler) {
    let set = listeners.get(event);
    if (!set) {
      set = new Set();
      listeners.set(event, set);
      invoke("plugin:event|listen", { event }).catch(() => {});
    }
    const entry = (payload) => handler(payload);
    set.add(entry);
    return () => {
      if (!set.delete(entry) || set.size) return;
      listeners.delete(event);
      invoke("plugin:event|unlisten", { event }).catch(() => {});
    };
  }

  function rethrowLater(error) { setTimeout(() => { throw error; }, 0); }

  Object.defineProperty(window, "__TORVANE_IPC__", {
    value: Object.freeze({
      deliver(id, index, message) {
        const c = channels.get(id);
        if (!c) return;
        try {
          if (index < 0) c.onEnd && c.onEnd(message);
          else c.onMessage && c.onMessage(index, message);
        } catch (e) { rethrowLater(e); }
      },
      event(name, payload) {
        for (const handler of [...(listeners.get(name) || [])]) {
          try { handler(payload); } catch (e) { rethrowLater(e); }
        }
      },
    }),
  });
  Object.defineProperty(window, "__TORVANE__", {
    value: Object.freeze({ invoke, channel, dropChannel, listen }),
    enumerable: true,
  });
})();)JS";

void replace(std::string& text, const std::string& what, const std::string& with) {
  auto at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

}  // namespace

std::string page_script(const std::string& run_key) {
  std::string s = kScript;
  replace(s, "__KEY__", to_js_json(Json(run_key)));
  replace(s, "__BASE__", to_js_json(Json(kCommandBase)));
  replace(s, "__HEADER__", to_js_json(Json(kKeyHeader)));
  return s;
}

}  // namespace tv::platform
