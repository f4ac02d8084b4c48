/*
 * Passes raw bytes between page and application as file descriptors, each transfer named by a
 * token kept in one of two maps. Outgoing bytes enter through hold_answer and leave when a
 * "torvane.take" message names their token; incoming ones enter with "torvane.give" and leave
 * through take_body. Using a token removes its entry, and a timer removes what was not used. The
 * maps live in a State that timers and signal handlers reach only through weak pointers, so
 * neither keeps it alive; nothing is locked, so all of it stays on the main thread.
 */
#include "byte_channel.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <map>
#include <utility>

#include "core/unique_fd.hpp"
#include "gobject_ptr.hpp"
#include "run_key.hpp"

namespace tv::platform {

namespace {

// Together these fix a memory file's length and content. A mapped file that shrank would fault its
// reader with SIGBUS, hence the same set is demanded of incoming bodies and put on outgoing
// copies.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
constexpr const char* kRefused = "Request refused";

// A body's memory file, open and mapped read-only for as long as a command
// needs it. The mapping is not filled in advance: a file write moves the
// bytes from the file itself and never touches it.
struct Mapping {
  void* address = nullptr;
  std::size_t size = 0;
  UniqueFd fd;
  // Unmaps first; the descriptor closes afterwards, as members are destroyed after this body. A
  // null address means that mmap never succeeded.
  ~Mapping() {
    if (address) ::munmap(address, size);
  }
};

// write may accept only part of the data, so the loop resumes at the first unwritten byte. A
// return of 0 counts as failure, or the loop might not end.
bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    ssize_t n = ::write(fd, data + at, size - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Bytes held in memory travel as a sealed memory file of their own.
UniqueFd sealed_copy(const Bytes& bytes) {
  UniqueFd fd(::memfd_create("torvane-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return fd;
  // Sealing has to follow the writing, since F_SEAL_WRITE blocks further writes. F_SEAL_SEAL then
  // freezes the set of seals itself.
  if (!write_all(fd.get(), bytes.data(), bytes.size()) || ::fcntl(fd.get(), F_ADD_SEALS, kSeals | F_SEAL_SEAL) != 0) {
    return UniqueFd();
  }
  return fd;
}

void reply_with(WebKitUserMessage* message, GVariant* params, GUnixFDList* fds = nullptr) {
  const char* name = webkit_user_message_get_name(message);
  WebKitUserMessage* reply =
      fds ? webkit_user_message_new_with_fd_list(name, params, fds) : webkit_user_message_new(name, params);
  webkit_user_message_send_reply(message, reply);
}

void refuse(WebKitUserMessage* message) { reply_with(message, g_variant_new("(bs)", FALSE, kRefused)); }

}  // namespace

struct ByteChannel::State {
  std::string page_prefix;
  std::map<std::string, std::shared_ptr<const RawAnswer>> answers;
  std::map<std::string, SharedBytes> bodies;

  // Starts the token's lifetime before the caller has stored anything under it; the timer runs
  // from the main loop, so it cannot fire in between. It erases from both maps because it does not
  // know which one was used, and erasing a spent token does nothing.
  std::string new_token(std::weak_ptr<State> self) {
    std::string token = make_run_key().value_or("");
    struct Expiry {
      std::weak_ptr<State> state;
      std::string token;
    };
    g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, kTokenLifetimeSeconds,
        [](gpointer p) -> gboolean {
          auto* e = static_cast<Expiry*>(p);
          if (auto s = e->state.lock()) {
            s->answers.erase(e->token);
            s->bodies.erase(e->token);
          }
          return G_SOURCE_REMOVE;
        },
        box<Expiry>(Expiry{std::move(self), token}), destroy_boxed<Expiry>);
    return token;
  }

  // The page takes a raw answer: the descriptor, the offset and the length.
  void take(WebKitUserMessage* message, GVariant* params) {
    // g_variant_get requires a value of the matching type, so the type is tested first.
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) return refuse(message);
    const char* token = nullptr;
    g_variant_get(params, "(&s)", &token);
    auto it = answers.find(token);
    if (it == answers.end()) return refuse(message);
    // The entry goes before anything below can fail: a take that ends in an error has still used
    // up its token.
    std::shared_ptr<const RawAnswer> raw = std::move(it->second);
    answers.erase(it);

    GObjectPtr<GUnixFDList> fds(g_unix_fd_list_new());
    std::uint64_t offset = 0, length = 0;
    if (const auto* file = std::get_if<FileSpan>(raw.get())) {
      offset = file->offset();
      length = file->length();
      // Appending duplicates the descriptor, so the list does not depend on the file span or the
      // copy staying open. An empty answer carries no descriptor at all.
      if (length && g_unix_fd_list_append(fds.get(), file->fd(), nullptr) < 0) return refuse(message);
    } else {
      const Bytes& bytes = std::get<Bytes>(*raw);
      length = bytes.size();
      if (length) {
        UniqueFd copy = sealed_copy(bytes);
        if (!copy || g_unix_fd_list_append(fds.get(), copy.get(), nullptr) < 0) {
          // Failures have the type (bs) and a successful take (tt), so the receiver can tell them
          // apart by type.
          return reply_with(message, g_variant_new("(bs)", FALSE, "Out of memory"));
        }
      }
    }
    // A span of 100 bytes starting at 4096 is answered as (4096, 100); bytes from memory start at
    // offset 0.
    reply_with(message, g_variant_new("(tt)", offset, length), fds.get());
  }

  // The page hands over a body: a memory file sealed against shrinking,
  // growing and writing, of exactly the size it declares. Anything else is
  // refused before a byte of it is mapped.
  void give(WebKitUserMessage* message, GVariant* params, std::weak_ptr<State> self) {
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(t)"))) return refuse(message);
    guint64 declared = 0;
    g_variant_get(params, "(t)", &declared);
    GUnixFDList* list = webkit_user_message_get_fd_list(message);
    if (declared > kMaxRawBody) return refuse(message);
    // mmap rejects a length of 0, so an empty body gets its token here, without needing a
    // descriptor.
    if (declared == 0) {
      std::string token = new_token(std::move(self));
      bodies[token] = SharedBytes();
      return reply_with(message, g_variant_new("(bs)", TRUE, token.c_str()));
    }
    if (!list || g_unix_fd_list_get_length(list) != 1) return refuse(message);
    // The list hands out a duplicate that the caller must close, which UniqueFd does on each
    // return below.
    UniqueFd fd(g_unix_fd_list_get(list, 0, nullptr));
    if (!fd) return refuse(message);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<guint64>(st.st_size) != declared) {
      return refuse(message);
    }
    int seals = ::fcntl(fd.get(), F_GET_SEALS);
    // Files that do not support sealing make fcntl return -1. Seals beyond the required three are
    // accepted.
    if (seals < 0 || (seals & kSeals) != kSeals) return refuse(message);
    auto mapping = std::make_shared<Mapping>();
    mapping->size = static_cast<std::size_t>(declared);
    void* at = ::mmap(nullptr, mapping->size, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (at == MAP_FAILED) return refuse(message);
    // Set only after mmap succeeded, so that the destructor never tries to unmap MAP_FAILED.
    mapping->address = at;
    mapping->fd = std::move(fd);
    std::string token = new_token(std::move(self));
    // The body is given the shared mapping as its owner, so the pages can outlast the map entry
    // once take_body has moved the body out.
    bodies[token] = SharedBytes(static_cast<const std::uint8_t*>(at), mapping->size, mapping, mapping->fd.get());
    reply_with(message, g_variant_new("(bs)", TRUE, token.c_str()));
  }
};

namespace {

struct Attached {
  std::weak_ptr<ByteChannel::State> state;
};

// FALSE leaves a message with another name to other handlers; TRUE claims it, and a claimed
// message gets its reply from here, take or give.
gboolean on_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  auto state = static_cast<Attached*>(data)->state.lock();
  const std::string name = webkit_user_message_get_name(message);
  if (name != "torvane.take" && name != "torvane.give") return FALSE;
  // Only the page of the asset table may move bytes.
  const char* uri = webkit_web_view_get_uri(view);
  // Also refuses when the channel is already destroyed or the view has no address yet.
  if (!state || !uri || std::string(uri).rfind(state->page_prefix, 0) != 0) {
    refuse(message);
    return TRUE;
  }
  GVariant* params = webkit_user_message_get_parameters(message);
  if (!params) {
    refuse(message);
    return TRUE;
  }
  if (name == "torvane.take") state->take(message, params);
  else state->give(message, params, state);
  return TRUE;
}

}  // namespace

ByteChannel::ByteChannel(std::string page_prefix) : state_(std::make_shared<State>()) {
  state_->page_prefix = std::move(page_prefix);
}

ByteChannel::~ByteChannel() = default;

std::string ByteChannel::hold_answer(std::shared_ptr<const RawAnswer> raw) {
  // The 60 seconds count from this call, not from when the page receives the token.
  std::string token = state_->new_token(state_);
  state_->answers[token] = std::move(raw);
  return token;
}

std::optional<SharedBytes> ByteChannel::take_body(const std::string& token) {
  auto it = state_->bodies.find(token);
  if (it == state_->bodies.end()) return std::nullopt;
  // Once moved out, the body is beyond the reach of the expiry timer, and a second call with the
  // same token finds nothing.
  SharedBytes body = std::move(it->second);
  state_->bodies.erase(it);
  return body;
}

void ByteChannel::attach(WebKitWebView* view) {
  // The boxed weak pointer belongs to the signal connection and is freed when that is
  // disconnected.
  g_signal_connect_data(
      view, "user-message-received", G_CALLBACK(on_message), box<Attached>(Attached{state_}),
      [](gpointer p, GClosure*) { destroy_boxed<Attached>(p); }, GConnectFlags(0));
}

// Has to run before the context starts a web process, because the folder and the start-up data are
// read when one launches.
void ByteChannel::load_extension(WebKitWebContext* context, const std::string& dir, bool automation) {
  webkit_web_context_set_web_extensions_directory(context, dir.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(sb)", state_->page_prefix.c_str(), automation ? TRUE : FALSE));
}

std::size_t ByteChannel::held() const { return state_->answers.size() + state_->bodies.size(); }

std::optional<std::string> find_extension_dir(const std::string& exe_dir) {
  // For "/usr/bin" this tries "/usr/bin/webext", then "/usr/bin/../lib/torvane/webext"; the ".."
  // stays in the result. A folder without the library as a regular file is passed over.
  for (const std::string& dir : {exe_dir + "/webext", exe_dir + "/../lib/torvane/webext"}) {
    std::string lib = dir + "/libtorvane-bytes.so";
    struct stat st {};
    if (::stat(lib.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return dir;
  }
  return std::nullopt;
}

}  // namespace tv::platform
