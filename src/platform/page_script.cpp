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

  // Raw bytes travel to the loopback server; everything else as a request
  // to the command scheme, whose large raw answers wait there for pickup.
  const BYTES = __BYTES__;
  const PICKUP = "application/x-torvane-pickup";

  async function settle(response) {
    const type = response.headers.get("Content-Type") || "";
    if (response.ok) {
      if (type.startsWith("application/octet-stream")) return response.arrayBuffer();
      if (type.startsWith(PICKUP) && BYTES) {
        const id = await response.text();
        return settle(await send(BYTES + "_pickup/" + encodeURIComponent(id), "", {}));
      }
      const text = await response.text();
      return text === "" ? null : JSON.parse(text);
    }
    const text = await response.text();
    let message = text;
    try { message = JSON.parse(text); } catch (_) { /* plain text */ }
    throw typeof message === "string" ? message : JSON.stringify(message);
  }

  async function send(url, body, headers) {
    try {
      return await fetch(url, { method: "POST", body, headers: { ...headers, [__HEADER__]: KEY } });
    } catch (e) {
      throw String((e && e.message) || e);
    }
  }

  async function invoke(cmd, args = {}, options = {}) {
    const headers = {};
    for (const [name, value] of Object.entries((options && options.headers) || {})) headers[name] = String(value);
    const target = encodeURIComponent(String(cmd));
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      headers["Content-Type"] = "application/octet-stream";
      return settle(await send((BYTES || BASE) + target, args, headers));
    }
    headers["Content-Type"] = "application/json";
    return settle(await send(BASE + target, JSON.stringify(args ?? {}), headers));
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

std::string page_script(const std::string& run_key, const std::string& bytes_origin) {
  std::string s = kScript;
  replace(s, "__KEY__", to_js_json(Json(run_key)));
  replace(s, "__BASE__", to_js_json(Json(kCommandBase)));
  replace(s, "__HEADER__", to_js_json(Json(kKeyHeader)));
  replace(s, "__BYTES__", to_js_json(Json(bytes_origin.empty() ? "" : bytes_origin + "/")));
  return s;
}

}  // namespace tv::platform
