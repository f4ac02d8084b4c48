#include "single_instance.hpp"

#include <dirent.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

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

// The moment a process started, in clock ticks since boot, from the
// process table; nothing when it cannot be read.
std::optional<unsigned long long> started_at(unsigned pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return std::nullopt;
  char buffer[1024];
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[n] = '\0';
  // The command name in parentheses may hold spaces; the fields after it are
  // plain numbers, the start time the 20th of them.
  const char* rest = std::strrchr(buffer, ')');
  if (!rest) return std::nullopt;
  ++rest;
  for (int field = 0; field < 19; ++field) {
    rest = std::strchr(rest + 1, ' ');
    if (!rest) return std::nullopt;
  }
  char* end = nullptr;
  unsigned long long ticks = std::strtoull(rest + 1, &end, 10);
  if (end == rest + 1) return std::nullopt;
  return ticks;
}

}  // namespace

bool launched_after(unsigned other, unsigned self) {
  auto theirs = started_at(other);
  auto ours = started_at(self);
  if (!theirs || !ours || other == self) return false;
  // Within one tick the lower process number was made first.
  return *theirs > *ours || (*theirs == *ours && other > self);
}

namespace {

constexpr guint32 kAllowReplacement = 1;  // DBUS_NAME_FLAG_ALLOW_REPLACEMENT
constexpr guint32 kReplaceExisting = 2;   // DBUS_NAME_FLAG_REPLACE_EXISTING
constexpr guint32 kDoNotQueue = 4;        // DBUS_NAME_FLAG_DO_NOT_QUEUE
constexpr guint32 kPrimaryOwner = 1;      // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
constexpr guint32 kAlreadyOwner = 4;      // DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER
// How long a launch waits for earlier launches still on their way to the name.
constexpr int kArrivalLimitMs = 20000;

// Asks the bus for the name; answers its reply code, or 0 with `error` set.
guint32 request_name(GDBusConnection* bus, const std::string& identifier, guint32 flags, GErrorPtr& error) {
  GError* raw = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "RequestName", g_variant_new("(su)", identifier.c_str(), flags),
                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &raw);
  error.reset(raw);
  if (!reply) return 0;
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  return answer;
}

// The process that owns the name now, or 0.
unsigned owner_process(GDBusConnection* bus, const std::string& identifier) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
      g_variant_new("(s)", identifier.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw);
  GErrorPtr error(raw);
  if (!reply) return 0;
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  return pid;
}

bool owner_vanished(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY);
}

// The session bus this process was started for, as its environment said.
std::string bus_address_of(const std::string& environ_path) {
  std::FILE* file = std::fopen(environ_path.c_str(), "re");
  if (!file) return "\x01unreadable";
  std::string all;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) all.append(chunk, n);
  std::fclose(file);
  const std::string key = "DBUS_SESSION_BUS_ADDRESS=";
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    if (all.compare(at, key.size(), key) == 0) return all.substr(at + key.size(), end - at - key.size());
    at = end + 1;
  }
  return "";
}

// Launches of this same program for this same bus that started before this
// one: while this one holds the name, each is on its way to claim it (the
// earliest launch is the one that runs), even once it is on the bus.
std::vector<unsigned> earlier_launches() {
  std::vector<unsigned> found;
  struct stat self_exe {};
  if (stat("/proc/self/exe", &self_exe) != 0) return found;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string our_bus = address ? address : "";
  const unsigned self = static_cast<unsigned>(getpid());
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    unsigned long pid = std::strtoul(entry->d_name, &end, 10);
    if (!pid || *end || pid == self) continue;
    const std::string base = std::string("/proc/") + entry->d_name;
    struct stat exe {};
    if (stat((base + "/exe").c_str(), &exe) != 0) continue;
    if (exe.st_dev != self_exe.st_dev || exe.st_ino != self_exe.st_ino) continue;
    if (!launched_after(self, static_cast<unsigned>(pid))) continue;
    if (bus_address_of(base + "/environ") != our_bus) continue;
    found.push_back(static_cast<unsigned>(pid));
  }
  closedir(proc);
  return found;
}

// Waits, at most `limit_ms`, while this process holds the name and an
// earlier launch runs: each one either takes the name or ends.
void let_earlier_launches_arrive(GDBusConnection* bus, const std::string& identifier, int limit_ms) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // A name that changes hands, or an ended launch, is a reason to look again.
  auto wake = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data) {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
  };
  guint subscription = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
      identifier.c_str(), G_DBUS_SIGNAL_FLAGS_NONE, wake, loop, nullptr);
  const gint64 deadline = g_get_monotonic_time() + gint64(limit_ms) * 1000;
  for (;;) {
    auto pending = earlier_launches();
    const gint64 left_ms = (deadline - g_get_monotonic_time()) / 1000;
    if (pending.empty() || left_ms <= 0) break;
    if (owner_process(bus, identifier) != static_cast<unsigned>(getpid())) break;
    std::vector<GSource*> sources;
    std::vector<int> fds;
    for (unsigned pid : pending) {
      int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
      if (fd < 0) continue;
      fds.push_back(fd);
      GSource* ended = g_unix_fd_source_new(fd, G_IO_IN);
      g_source_set_callback(ended,
                            reinterpret_cast<GSourceFunc>(
                                reinterpret_cast<void (*)()>(+[](gint, GIOCondition, gpointer data) -> gboolean {
                                  g_main_loop_quit(static_cast<GMainLoop*>(data));
                                  return G_SOURCE_REMOVE;
                                })),
                            loop, nullptr);
      g_source_attach(ended, context);
      sources.push_back(ended);
    }
    // Without a way to hear a launch end, look again now and then.
    GSource* timer = g_timeout_source_new(
        static_cast<guint>(fds.size() == pending.size() ? left_ms : std::min<gint64>(left_ms, 100)));
    g_source_set_callback(
        timer,
        +[](gpointer data) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(data));
          return G_SOURCE_REMOVE;
        },
        loop, nullptr);
    g_source_attach(timer, context);
    sources.push_back(timer);
    g_main_loop_run(loop);
    for (GSource* source : sources) {
      g_source_destroy(source);
      g_source_unref(source);
    }
    for (int fd : fds) close(fd);
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_main_context_pop_thread_default(context);
  // Signals already queued for the context are dropped with it.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_loop_unref(loop);
  g_main_context_unref(context);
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
  state_ = std::move(state);
  identifier_ = identifier;
  argv_ = argv;
  cwd_ = cwd;
  patience_ms_ = patience_ms;
  return settle(true);
}

SingleInstance::Role SingleInstance::commit() {
  if (!state_ || identifier_.empty()) return Role::alone;
  // Two launches close together reach the bus in any order: a launch that
  // started earlier and is still on its way gets the name first.
  let_earlier_launches_arrive(state_->bus.get(), identifier_, kArrivalLimitMs);
  GErrorPtr error;
  // Asked again without the replacement flag: from now on the name stays.
  guint32 answer = request_name(state_->bus.get(), identifier_, kDoNotQueue, error);
  if (answer == kAlreadyOwner || answer == kPrimaryOwner) return Role::first;
  if (!answer) {
    std::fprintf(stderr, "Torvane: could not keep the single-instance name: %s\n", error ? error->message : "");
    return Role::first;
  }
  // A launch that started earlier took the name meanwhile: it runs, this
  // one hands over to it (or, when it is gone again, claims the name anew).
  Role role = settle(false);
  return role == Role::first ? commit() : role;
}

// Claims the name, or hands over to its owner. A launch started earlier than
// an owner still in its start-up takes the name from it; the owner hands over
// in its turn at `commit`. An owner that goes away unanswered is tried again.
SingleInstance::Role SingleInstance::settle(bool may_take) {
  GDBusConnection* bus = state_->bus.get();
  const gint64 deadline = g_get_monotonic_time() + gint64(patience_ms_) * 1000;
  const std::string too_slow =
      "The running instance did not answer within " + std::to_string((patience_ms_ + 999) / 1000) + " seconds.";
  for (int attempt = 0; attempt < 5; ++attempt) {
    GErrorPtr error;
    guint32 answer = request_name(bus, identifier_, kAllowReplacement | kDoNotQueue, error);
    if (!answer) {
      std::fprintf(stderr, "Torvane: could not claim the single-instance name: %s\n", error ? error->message : "");
      return Role::alone;
    }
    if (answer == kPrimaryOwner || answer == kAlreadyOwner) return Role::first;
    if (may_take) {
      unsigned owner = owner_process(bus, identifier_);
      if (owner && launched_after(owner, static_cast<unsigned>(getpid()))) {
        answer = request_name(bus, identifier_, kAllowReplacement | kReplaceExisting | kDoNotQueue, error);
        if (answer == kPrimaryOwner || answer == kAlreadyOwner) return Role::first;
      }
    }

    // Another instance runs: hand it our arguments and folder.
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("aay"));
    for (const auto& a : argv_) g_variant_builder_add_value(&list, byte_string(a));
    // Every attempt together waits no longer than the patience.
    const gint64 left_ms = (deadline - g_get_monotonic_time()) / 1000;
    if (left_ms <= 0) {
      refusal_ = too_slow;
      return Role::refused;
    }
    GError* raw = nullptr;
    GVariant* done =
        g_dbus_connection_call_sync(bus, identifier_.c_str(), kObjectPath, kInterface, "Open",
                                    g_variant_new("(@aay@ay)", g_variant_builder_end(&list), byte_string(cwd_)),
                                    nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<int>(left_ms), nullptr, &raw);
    error.reset(raw);
    if (done) {
      g_variant_unref(done);
      return Role::handed_over;
    }
    // The owner left before it answered (it closed, or handed over in its
    // turn): nothing was taken, so the name is claimed again.
    if (owner_vanished(error.get())) continue;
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
      refusal_ = too_slow;
      return Role::refused;
    }
    std::fprintf(stderr, "Torvane: could not reach the running instance: %s\n", error ? error->message : "");
    return Role::alone;
  }
  refusal_ = "The running instance kept closing before it took the arguments.";
  return Role::refused;
}

}  // namespace tv::platform
