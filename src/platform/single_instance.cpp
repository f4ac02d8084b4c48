#include "single_instance.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "gobject_ptr.hpp"

namespace tv::platform {

namespace {

const char* kIntrospection =
    "<node><interface name='app.torvane.Instance'>"
    "<method name='Open'><arg type='aay' name='argv' direction='in'/><arg type='ay' name='cwd' direction='in'/></method>"
    "</interface></node>";
const char* kInterface = "app.torvane.Instance";
const char* kObjectPath = "/app/torvane/Instance";

GVariant* byte_string(const std::string& s) { return g_variant_new_bytestring(s.c_str()); }

}  // namespace

// The pending D-Bus call of one later launch; answered exactly once.
struct HandOver::Call {
  GDBusMethodInvocation* invocation;  // owned until answered
  std::atomic<bool> answered{false};
  explicit Call(GDBusMethodInvocation* i) : invocation(i) {}
  bool take() { return !answered.exchange(true); }
  ~Call() {
    if (take()) {
      g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                                    "The running instance did not take the arguments.");
    }
  }
};

void HandOver::accept() const {
  if (call_ && call_->take()) g_dbus_method_invocation_return_value(call_->invocation, nullptr);
}

void HandOver::refuse(const std::string& sentence) const {
  if (call_ && call_->take()) {
    g_dbus_method_invocation_return_error_literal(call_->invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                                  sentence.c_str());
  }
}

struct SingleInstance::State {
  GObjectPtr<GDBusConnection> bus;
  GDBusNodeInfo* node = nullptr;
  guint registration = 0;
  SecondLaunch on_second;
  ~State() {
    if (registration) g_dbus_connection_unregister_object(bus.get(), registration);
    if (node) g_dbus_node_info_unref(node);
  }
};

namespace {

// Only a launch by the same Unix user may hand over arguments.
bool caller_is_us(GDBusConnection* bus, const char* sender) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixUser",
      g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw);
  GErrorPtr error(raw);
  if (!reply) return false;
  guint32 uid = 0;
  g_variant_get(reply, "(u)", &uid);
  g_variant_unref(reply);
  return uid == getuid();
}

void on_method(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& state = *static_cast<SingleInstance::State*>(data);
  if (std::string(method) != "Open") {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "Unknown method");
    return;
  }
  if (!caller_is_us(bus, sender)) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, "Access denied");
    return;
  }
  GVariant* list = nullptr;
  GVariant* cwd = nullptr;
  g_variant_get(parameters, "(@aay@ay)", &list, &cwd);
  std::vector<std::string> argv;
  gsize n = g_variant_n_children(list);
  for (gsize i = 0; i < n; ++i) {
    GVariant* item = g_variant_get_child_value(list, i);
    argv.emplace_back(g_variant_get_bytestring(item));
    g_variant_unref(item);
  }
  std::string folder = g_variant_get_bytestring(cwd);
  g_variant_unref(list);
  g_variant_unref(cwd);
  // The launch waits until the application answers; the invocation is
  // answered (and freed) through the hand-over.
  HandOver answer(std::make_shared<HandOver::Call>(invocation));
  if (state.on_second) state.on_second(std::move(argv), std::move(folder), answer);
  else answer.accept();
}

}  // namespace

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::claim(const std::string& identifier, const std::vector<std::string>& argv,
                                           const std::string& cwd, SecondLaunch on_second, int patience_ms) {
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr error(raw);
  if (!bus) {
    std::fprintf(stderr, "Torvane: no session bus, a second launch opens a second window: %s\n",
                 error ? error->message : "unknown error");
    return Role::alone;
  }

  auto state = std::make_unique<State>();
  state->bus.reset(G_DBUS_CONNECTION(g_object_ref(bus.get())));
  state->on_second = std::move(on_second);
  state->node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {nullptr}};
  state->registration = g_dbus_connection_register_object(bus.get(), kObjectPath, state->node->interfaces[0], &vtable,
                                                          state.get(), nullptr, nullptr);

  raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", identifier.c_str(), 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &raw);
  error.reset(raw);
  if (!reply) {
    std::fprintf(stderr, "Torvane: could not claim the single-instance name: %s\n", error ? error->message : "");
    state_ = std::move(state);
    return Role::alone;
  }
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  if (answer == 1 /* primary owner */ || answer == 4 /* already owner */) {
    state_ = std::move(state);
    return Role::first;
  }

  // Another instance runs: hand it our arguments and folder.
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("aay"));
  for (const auto& a : argv) g_variant_builder_add_value(&list, byte_string(a));
  raw = nullptr;
  GVariant* done =
      g_dbus_connection_call_sync(bus.get(), identifier.c_str(), kObjectPath, kInterface, "Open",
                                  g_variant_new("(@aay@ay)", g_variant_builder_end(&list), byte_string(cwd)), nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, patience_ms, nullptr, &raw);
  error.reset(raw);
  if (!done) {
    // The running instance answered no, or did not answer at all: what was
    // handed over may still be on its way, so no second window opens.
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_FAILED)) {
      g_dbus_error_strip_remote_error(error.get());
      refusal_ = error->message;
      return Role::refused;
    }
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT)) {
      refusal_ =
          "The running instance did not answer within " + std::to_string((patience_ms + 999) / 1000) + " seconds.";
      return Role::refused;
    }
    std::fprintf(stderr, "Torvane: could not reach the running instance: %s\n", error ? error->message : "");
    return Role::alone;
  }
  g_variant_unref(done);
  g_dbus_connection_unregister_object(bus.get(), state->registration);
  state->registration = 0;
  return Role::handed_over;
}

}  // namespace tv::platform
