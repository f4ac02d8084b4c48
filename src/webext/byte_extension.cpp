// The byte extension, loaded into the web process: it moves raw bytes
// between the page's ArrayBuffers and file descriptors the back end passes
// with its messages, at memory speed instead of through the command scheme.
// It decides nothing: the back end checks the page, the one-time tokens, the
// sizes and the seals. Its object exists only in the main frame of the page
// on the asset origin, and is frozen there:
//   __TORVANE_BYTES__.take(token, done)  done(error, Uint8Array, byteCount)
//   __TORVANE_BYTES__.takeText(token, units, done)  done(error, string): UTF-8 bytes as one
//       string of `units` UTF-16 code units
//   __TORVANE_BYTES__.give(Uint8Array, done)  done(error, token)
//   __TORVANE_BYTES__.giveText(pieces, bom, eol, done)  done(error, token): the
//       text's UTF-8 bytes, made here straight into the memory file
//   __TORVANE_BYTES__.giveLines(lines, bom, eol, [pace,] done)  done(error, token): the
//       same for a text given as its lines, never joined into one string;
//       with pace (() => promise) the page gets its turn between two runs
// Every call runs on the web process's main thread.
#include <JavaScriptCore/JavaScript.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/parallel.hpp"
#include "core/utf8_body.hpp"

namespace tv {
// The installer of the page's byte functions (bytes_api.js, built in).
const char* bytes_api_script();
}  // namespace tv

namespace {

constexpr const char* kRefused = "Request refused";

struct Config {
  std::string page_prefix;  // "torvane://localhost/"
  bool automation = false;
  WebKitWebExtension* extension = nullptr;
};

Config config;

template <class T>
struct Unref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};

// One call waiting for the back end's reply; holds the page's callback.
struct Waiting {
  explicit Waiting(JSCValue* callback)
      : context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(callback)))), done(JSC_VALUE(g_object_ref(callback))) {}
  ~Waiting() {
    g_object_unref(done);
    g_object_unref(context);
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  JSCContext* context;
  JSCValue* done;
};

// Handed to a GLib callback as its data, and taken back there.
Waiting* wait_for(JSCValue* done) { return std::make_unique<Waiting>(done).release(); }
std::unique_ptr<Waiting> take_back(gpointer data) { return std::unique_ptr<Waiting>(static_cast<Waiting*>(data)); }

// Calls done(error) or done(null, value, extra).
void finish(Waiting* w, const char* error, JSCValue* value = nullptr, double extra = 0) {
  if (!jsc_value_is_function(w->done)) return;
  JSCValue* result;
  if (error) {
    JSCValue* text = jsc_value_new_string(w->context, error);
    result = jsc_value_function_call(w->done, JSC_TYPE_VALUE, text, G_TYPE_NONE);
    g_object_unref(text);
  } else {
    JSCValue* null = jsc_value_new_null(w->context);
    result = jsc_value_function_call(w->done, JSC_TYPE_VALUE, null, JSC_TYPE_VALUE, value, G_TYPE_DOUBLE, extra,
                                     G_TYPE_NONE);
    g_object_unref(null);
  }
  if (result) g_object_unref(result);
}

// Fills `size` bytes at `data` from the file. Fresh memory costs more than
// the copy itself on many machines (a page fault per 4 KiB page), so a
// large buffer is filled by a few threads at once, each faulting in and
// reading its own part while the page waits. (Asking for huge pages was
// faster on an idle machine and several times slower on a busy one, where
// the system compacts memory first.)
std::size_t read_part(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  std::size_t at = 0;
  while (at < size) {
    ssize_t n = pread(fd, data + at, size - at, static_cast<off_t>(offset + at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  return at;
}

std::size_t read_into(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  constexpr std::size_t piece = 32u << 20;
  const std::size_t parts = std::min<std::size_t>(4, std::max<std::size_t>(1, size / piece));
  if (parts == 1) return read_part(fd, data, size, offset);
  // Part borders on 2 MiB steps.
  const std::size_t step = ((size / parts) + (2u << 20) - 1) & ~std::size_t((2u << 20) - 1);
  std::vector<std::size_t> got(parts, 0);
  tv::run_parts(parts, [&](std::size_t i) {
    std::size_t from = std::min(size, i * step);
    std::size_t to = i + 1 == parts ? size : std::min(size, from + step);
    got[i] = read_part(fd, data + from, to - from, offset + from);
  });
  // A short part (the file shrank meanwhile) ends what counts.
  std::size_t total = 0;
  for (std::size_t i = 0; i < parts; ++i) {
    std::size_t from = std::min(size, i * step);
    std::size_t to = i + 1 == parts ? size : std::min(size, from + step);
    total += got[i];
    if (got[i] < to - from) break;
  }
  return total;
}

const char* refusal(GVariant* params) {
  if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(bs)"))) {
    const char* text = nullptr;
    gboolean ok = FALSE;
    g_variant_get(params, "(b&s)", &ok, &text);
    if (!ok) return text;
  }
  return kRefused;
}

WebKitUserMessage* receive(GObject* source, GAsyncResult* result) {
  return webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
}

// A memory file this large is let go of on a thread of its own.
constexpr guint64 kCloseAsideFrom = 1u << 20;

// What a take's reply names: where the bytes are, or why there are none.
struct HeldSpan {
  guint64 offset = 0;
  guint64 length = 0;
  int fd = -1;  // owned
  const char* refused = nullptr;
  HeldSpan() = default;
  HeldSpan(const HeldSpan&) = delete;
  HeldSpan& operator=(const HeldSpan&) = delete;
  ~HeldSpan() {
    if (fd < 0) return;
    // Closing the last descriptor of a large memory file gives all its
    // pages back, which takes milliseconds (about 8 for 32 MiB): that
    // happens beside the page, not in its turn.
    if (length >= kCloseAsideFrom) {
      try {
        std::thread([f = fd] { close(f); }).detach();
        return;
      } catch (const std::system_error&) {
      }
    }
    close(fd);
  }
};

void read_reply(WebKitUserMessage* reply, HeldSpan& span) {
  GVariant* params = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(tt)"))) {
    span.refused = refusal(params);
    return;
  }
  g_variant_get(params, "(tt)", &span.offset, &span.length);
  GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
  span.fd = fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
  if (span.length > 0 && span.fd < 0) span.refused = kRefused;
}

// Answers a span the back end handed over: the refusal, or what make(w, span)
// builds from its bytes.
template <typename Make>
void answer_span(GObject* source, GAsyncResult* result, gpointer data, Make make) {
  auto held = take_back(data);
  Waiting* w = held.get();
  WebKitUserMessage* reply = receive(source, result);
  HeldSpan span;
  read_reply(reply, span);
  if (span.refused) finish(w, span.refused);
  else make(w, span);
  if (reply) g_object_unref(reply);
}

void taken(GObject* source, GAsyncResult* result, gpointer data) {
  answer_span(source, result, data, [](Waiting* w, const HeldSpan& span) {
    JSCValue* array = jsc_value_new_typed_array(w->context, JSC_TYPED_ARRAY_UINT8, span.length);
    if (!array) return finish(w, "Out of memory");
    std::size_t got = 0;
    if (span.length > 0) {
      gsize size = 0;
      auto* bytes = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &size));
      if (bytes && size == span.length) got = read_into(span.fd, bytes, size, span.offset);
    }
    finish(w, nullptr, array, static_cast<double>(got));
    g_object_unref(array);
  });
}

// Whether the bytes are all ASCII.
bool all_ascii(const std::uint8_t* p, std::size_t n) {
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    high |= word;
  }
  for (; i < n; ++i) high |= p[i];
  return (high & 0x8080808080808080ull) == 0;
}

// read_into for a text's bytes: answers how many were read, and sets `ascii`
// when they are all ASCII. A large text is read by a few threads, each
// faulting in its own part of the fresh memory and checking it.
std::size_t read_text_into(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset, bool& ascii) {
  constexpr std::size_t piece = 8u << 20;
  const std::size_t parts = std::min<std::size_t>(4, std::max<std::size_t>(1, size / piece));
  if (parts == 1) {
    const std::size_t got = read_part(fd, data, size, offset);
    ascii = all_ascii(data, got);
    return got;
  }
  const std::size_t step = ((size / parts) + 4095) & ~std::size_t{4095};
  std::vector<std::size_t> got(parts, 0);
  std::vector<char> plain(parts, 0);
  tv::run_parts(parts, [&](std::size_t i) {
    const std::size_t from = std::min(size, i * step);
    const std::size_t to = i + 1 == parts ? size : std::min(size, from + step);
    got[i] = read_part(fd, data + from, to - from, offset + from);
    plain[i] = all_ascii(data + from, got[i]);
  });
  std::size_t total = 0;
  ascii = true;
  for (std::size_t i = 0; i < parts; ++i) {
    const std::size_t from = std::min(size, i * step);
    const std::size_t to = i + 1 == parts ? size : std::min(size, from + step);
    total += got[i];
    ascii = ascii && plain[i];
    if (got[i] < to - from) break;
  }
  return total;
}

// The bytes of ASCII texts are read into one spare buffer, kept for a few
// seconds after its last use: a buffer met for the first time costs a page
// fault for every 4 KiB it holds, more than reading the text into it.
constexpr guint kSpareSeconds = 5;

struct Spare {
  JSCValue* array = nullptr;  // a Uint8Array, owned
  gsize size = 0;
  guint64 uses = 0;
  guint timer = 0;
};
Spare spare;

void drop_spare() {
  if (spare.timer) g_source_remove(spare.timer);
  if (spare.array) g_object_unref(spare.array);
  spare = Spare{};
}

gboolean spare_unused(gpointer data) {
  // Another use since this timer was set keeps the buffer a while more.
  if (GPOINTER_TO_SIZE(data) == spare.uses) {
    spare.timer = 0;
    drop_spare();
  } else {
    spare.timer = g_timeout_add_seconds(kSpareSeconds, spare_unused, GSIZE_TO_POINTER(spare.uses));
  }
  return G_SOURCE_REMOVE;
}

// A Uint8Array of `size` bytes over the spare buffer, grown when too small;
// nothing when the engine has no memory for it.
JSCValue* spare_bytes(JSCContext* context, std::size_t size) {
  if (spare.array && (jsc_value_get_context(spare.array) != context || spare.size < size)) drop_spare();
  if (!spare.array) {
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
    if (!array) return nullptr;
    spare.array = array;
    spare.size = size;
  }
  ++spare.uses;
  if (!spare.timer) spare.timer = g_timeout_add_seconds(kSpareSeconds, spare_unused, GSIZE_TO_POINTER(spare.uses));
  if (spare.size == size) return JSC_VALUE(g_object_ref(spare.array));
  JSCValue* buffer = jsc_value_typed_array_get_buffer(spare.array);
  if (!buffer) return nullptr;
  JSCValue* view = jsc_value_new_typed_array_with_buffer(buffer, JSC_TYPED_ARRAY_UINT8, 0, static_cast<gssize>(size));
  g_object_unref(buffer);
  return view;
}

// The bytes of a span as one string. A sealed memory file is mapped and
// the string made straight from it; any other file, which could shrink
// under the mapping, is read first. Bytes the page expects to be ASCII
// (`units` is their count) are answered as a Uint8Array of them, over the
// spare buffer, when they are: the page's Latin-1 decoder makes a string of
// one byte a character from it in one copy, where the engine's own way from
// UTF-8 copies the bytes twice into fresh memory. The array is only lent:
// the decoder is done with it before the next text is read into it.
JSCValue* text_of(JSCContext* context, const HeldSpan& span, double units) {
  if (span.length == 0) return jsc_value_new_string(context, "");
  int seals = fcntl(span.fd, F_GET_SEALS);
  const bool sealed = seals >= 0 && (seals & F_SEAL_SHRINK);
  if (sealed && units == static_cast<double>(span.length)) {
    JSCValue* array = spare_bytes(context, span.length);
    gsize room = 0;
    auto* data = array ? static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &room)) : nullptr;
    bool ascii = false;
    if (data && room == span.length && read_text_into(span.fd, data, room, span.offset, ascii) == room) {
      if (ascii) return array;
      // Not ASCII after all: the string is made from the bytes read.
      GBytes* bytes = g_bytes_new_static(data, room);
      JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
      g_bytes_unref(bytes);
      g_object_unref(array);
      return text;
    }
    if (array) g_object_unref(array);
    return nullptr;
  }
  if (!sealed) {
    auto* copy = static_cast<std::uint8_t*>(g_try_malloc(span.length));
    if (!copy) return nullptr;
    std::size_t got = read_into(span.fd, copy, span.length, span.offset);
    GBytes* bytes = g_bytes_new_take(copy, got);
    JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return text;
  }
  const auto page = static_cast<guint64>(sysconf(_SC_PAGESIZE));
  const guint64 from = span.offset & ~(page - 1);
  struct stat st {};
  if (fstat(span.fd, &st) != 0 || static_cast<guint64>(st.st_size) < span.offset + span.length) return nullptr;
  const std::size_t size = static_cast<std::size_t>(span.length + (span.offset - from));
  void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, span.fd, static_cast<off_t>(from));
  if (at == MAP_FAILED) return nullptr;
  GBytes* bytes = g_bytes_new_static(static_cast<const char*>(at) + (span.offset - from), span.length);
  JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);  // copies the bytes
  g_bytes_unref(bytes);
  munmap(at, size);
  return text;
}

// A take of a text: what the page expects its length in UTF-16 code units
// to be rides with the callback.
struct TextWaiting {
  std::unique_ptr<Waiting> waiting;
  double units;
};

void texted(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<TextWaiting> held(static_cast<TextWaiting*>(data));
  const double units = held->units;
  answer_span(source, result, held->waiting.release(), [units](Waiting* w, const HeldSpan& span) {
    JSCValue* text = text_of(w->context, span, units);
    if (!text) return finish(w, "Out of memory");
    finish(w, nullptr, text);
    g_object_unref(text);
  });
}

void given(GObject* source, GAsyncResult* result, gpointer data) {
  auto held = take_back(data);
  Waiting* w = held.get();
  WebKitUserMessage* reply = receive(source, result);
  GVariant* params = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  const char* token = nullptr;
  gboolean ok = FALSE;
  if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(bs)"))) g_variant_get(params, "(b&s)", &ok, &token);
  if (ok && token) {
    JSCValue* text = jsc_value_new_string(w->context, token);
    finish(w, nullptr, text);
    g_object_unref(text);
  } else {
    finish(w, token ? token : kRefused);
  }
  if (reply) g_object_unref(reply);
}

// A call that cannot be sent still answers.
void refuse_now(JSCValue* done) {
  if (done && jsc_value_is_function(done)) finish(take_back(wait_for(done)).get(), kRefused);
}

WebKitWebPage* page_of(gpointer data) {
  return webkit_web_extension_get_page(config.extension, GPOINTER_TO_UINT(data));
}

void take(const char* token, JSCValue* done, gpointer data) {
  WebKitWebPage* page = page_of(data);
  if (!page || !token || !jsc_value_is_function(done)) return refuse_now(done);
  WebKitUserMessage* message = webkit_user_message_new("torvane.take", g_variant_new("(s)", token));
  webkit_web_page_send_message_to_view(page, message, nullptr, taken, wait_for(done));
}

void take_text(const char* token, double units, JSCValue* done, gpointer data) {
  WebKitWebPage* page = page_of(data);
  if (!page || !token || !jsc_value_is_function(done)) return refuse_now(done);
  WebKitUserMessage* message = webkit_user_message_new("torvane.take", g_variant_new("(s)", token));
  auto* waiting = new TextWaiting{take_back(wait_for(done)), units};
  webkit_web_page_send_message_to_view(page, message, nullptr, texted, waiting);
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    ssize_t n = write(fd, data + at, size - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// How a body's memory file is made. Only `sealed` is what the page uses; the
// others exist under automation, for tests of the back end's refusals.
enum class Make { sealed, unsealed, shorter, shrink_only, huge };

void send_body(WebKitWebPage* page, JSCValue* view, JSCValue* done, Make how) {
  auto w = take_back(wait_for(done));
  gsize size = 0;
  const std::uint8_t* bytes = nullptr;
  if (jsc_value_is_typed_array(view) && jsc_value_typed_array_get_type(view) == JSC_TYPED_ARRAY_UINT8) {
    bytes = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(view, &size));
  } else {
    finish(w.get(), "Expected raw bytes");
    return;
  }
  guint64 declared = size;
  WebKitUserMessage* message = nullptr;
  if (size == 0 && how == Make::sealed) {
    message = webkit_user_message_new("torvane.give", g_variant_new("(t)", declared));
  } else {
    int fd = memfd_create("torvane-body", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    bool ok = fd >= 0 && write_all(fd, bytes, size);
    int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    if (ok && how == Make::shorter) ok = size > 0 && ftruncate(fd, static_cast<off_t>(size - 1)) == 0;
    if (ok && how == Make::huge) {
      declared = 2ull << 30;
      ok = ftruncate(fd, static_cast<off_t>(declared)) == 0;
    }
    if (ok && how == Make::shrink_only) seals = F_SEAL_SHRINK;
    if (ok && how != Make::unsealed) ok = fcntl(fd, F_ADD_SEALS, seals) == 0;
    if (!ok) {
      if (fd >= 0) close(fd);
      finish(w.get(), "Out of memory");
      return;
    }
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    message = webkit_user_message_new_with_fd_list("torvane.give", g_variant_new("(t)", declared), fds);
    g_object_unref(fds);
  }
  webkit_web_page_send_message_to_view(page, message, nullptr, given, w.release());
}

void give(JSCValue* view, JSCValue* done, gpointer data) {
  WebKitWebPage* page = page_of(data);
  if (!page || !jsc_value_is_function(done)) return refuse_now(done);
  send_body(page, view, done, Make::sealed);
}

void give_broken(JSCValue* view, const char* how, JSCValue* done, gpointer data) {
  WebKitWebPage* page = page_of(data);
  if (!page || !how || !jsc_value_is_function(done)) return refuse_now(done);
  std::string h = how;
  Make make = h == "unsealed"      ? Make::unsealed
              : h == "shorter"     ? Make::shorter
              : h == "shrink-only" ? Make::shrink_only
              : h == "huge"        ? Make::huge
                                   : Make::sealed;
  send_body(page, view, done, make);
}

// ---- texts as UTF-8 bodies

// The body the last encodeText made, until giveEncoded sends it. Both run
// one after the other in the same call of giveText.
std::optional<tv::Utf8Body> encoded;

JSValueRef sentence(JSContextRef ctx, const char* text) {
  JSStringRef s = JSStringCreateWithUTF8CString(text);
  JSValueRef v = JSValueMakeString(ctx, s);
  JSStringRelease(s);
  return v;
}

struct HeldStrings {
  std::vector<JSStringRef> all;
  HeldStrings() = default;
  HeldStrings(const HeldStrings&) = delete;
  HeldStrings& operator=(const HeldStrings&) = delete;
  ~HeldStrings() {
    for (JSStringRef s : all) JSStringRelease(s);
  }
};

// encodeText(bom, eol, ...pieces): makes the pieces' UTF-8 bytes, answers
// null or the sentence of what failed. The engine converts its strings
// itself (a string of Latin-1 characters is never widened first), on a few
// threads at once; the pieces are only read meanwhile, and this thread
// waits for them.
JSValueRef encode_text(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
  encoded.reset();
  if (argc < 2) return sentence(ctx, kRefused);
  const bool bom = JSValueToBoolean(ctx, argv[0]);
  const double code = JSValueIsNumber(ctx, argv[1]) ? JSValueToNumber(ctx, argv[1], nullptr) : 0;
  const tv::LineEnd eol = code == 1 ? tv::LineEnd::crlf : code == 2 ? tv::LineEnd::cr : tv::LineEnd::lf;
  HeldStrings strings;
  std::vector<std::size_t> lengths;
  for (size_t i = 2; i < argc; ++i) {
    if (!JSValueIsString(ctx, argv[i])) return sentence(ctx, "Expected text");
    JSStringRef s = JSValueToStringCopy(ctx, argv[i], nullptr);
    if (!s) return sentence(ctx, "Out of memory");
    strings.all.push_back(s);
    lengths.push_back(JSStringGetLength(s));
  }
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const unsigned threads = static_cast<unsigned>(std::clamp<long>(cores, 1, 8));
  auto body = tv::utf8_body(
      lengths.data(), lengths.size(),
      [&](std::size_t i, char* out, std::size_t capacity) {
        return JSStringGetUTF8CString(strings.all[i], out, capacity);
      },
      eol, bom, threads);
  if (!body) return sentence(ctx, body.message().c_str());
  encoded = std::move(body.value());
  return JSValueMakeNull(ctx);
}

// A body made while the page makes its pieces: encodeBegin(bom, eol,
// ...lengths), then encodePiece(index, text) for every piece, each
// converted on a thread of its own while the page makes the next, then
// encodeEnd(), which answers null or the sentence of what failed. The
// pieces are held until then.
struct Making {
  HeldStrings strings;
  std::vector<std::size_t> lengths;
  // Last, so that it is gone first: it waits for the threads that read the strings.
  std::unique_ptr<tv::Utf8BodyMaker> maker;
};
std::unique_ptr<Making> making;

JSValueRef encode_begin(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
  making.reset();
  encoded.reset();
  if (argc < 2) return sentence(ctx, kRefused);
  const bool bom = JSValueToBoolean(ctx, argv[0]);
  const double code = JSValueIsNumber(ctx, argv[1]) ? JSValueToNumber(ctx, argv[1], nullptr) : 0;
  const tv::LineEnd eol = code == 1 ? tv::LineEnd::crlf : code == 2 ? tv::LineEnd::cr : tv::LineEnd::lf;
  auto m = std::make_unique<Making>();
  for (size_t i = 2; i < argc; ++i) {
    const double n = JSValueIsNumber(ctx, argv[i]) ? JSValueToNumber(ctx, argv[i], nullptr) : -1;
    if (!(n >= 0 && n <= 9e15)) return sentence(ctx, kRefused);
    m->lengths.push_back(static_cast<std::size_t>(n));
  }
  m->maker = std::make_unique<tv::Utf8BodyMaker>(m->lengths.data(), m->lengths.size(), eol, bom);
  making = std::move(m);
  return JSValueMakeNull(ctx);
}

JSValueRef encode_piece(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
  if (!making || argc < 2 || !JSValueIsNumber(ctx, argv[0]) || !JSValueIsString(ctx, argv[1])) {
    making.reset();
    return sentence(ctx, kRefused);
  }
  const double at = JSValueToNumber(ctx, argv[0], nullptr);
  JSStringRef s = JSValueToStringCopy(ctx, argv[1], nullptr);
  if (!s) {
    making.reset();
    return sentence(ctx, "Out of memory");
  }
  making->strings.all.push_back(s);
  // A piece of another length than announced would be written short or cut.
  if (!(at >= 0 && at < static_cast<double>(making->lengths.size())) ||
      JSStringGetLength(s) != making->lengths[static_cast<std::size_t>(at)]) {
    making.reset();
    return sentence(ctx, kRefused);
  }
  making->maker->add(static_cast<std::size_t>(at),
                     [s](char* out, std::size_t capacity) { return JSStringGetUTF8CString(s, out, capacity); });
  return JSValueMakeNull(ctx);
}

// The message that hands a body to the back end.
WebKitUserMessage* body_message(tv::Utf8Body body) {
  if (body.fd < 0) return webkit_user_message_new("torvane.give", g_variant_new("(t)", guint64{0}));
  int fd = std::exchange(body.fd, -1);
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message =
      webkit_user_message_new_with_fd_list("torvane.give", g_variant_new("(t)", body.size), fds);
  g_object_unref(fds);
  return message;
}

// A body laid out on a thread of its own once its last piece is in, so
// that the page's thread never waits for the conversions nor for the
// layout: encodeEnd() starts it, and the giveEncoded that follows in the
// same turn is answered once it is sent. Both halves meet on this thread.
// It is shared by the layout's thread, the call back to this thread and the
// body not yet claimed, and goes when the last of them lets go of it.
struct Finishing {
  std::unique_ptr<Making> making;
  unsigned threads = 1;
  std::optional<tv::Result<tv::Utf8Body>> body;  // set once laid out
  // Read and written on this thread only: the layout's thread is done with it.
  bool ready = false;
  std::unique_ptr<Waiting> waiting;  // set by giveEncoded
  gpointer page = nullptr;
};
// The body encodeEnd started and no giveEncoded has claimed yet.
std::shared_ptr<Finishing> unclaimed;

// Sends the body once it is laid out and claimed; nothing before.
void send_finished(Finishing* f) {
  if (!f->ready || !f->waiting) return;
  std::unique_ptr<Waiting> w = std::move(f->waiting);
  WebKitWebPage* page = page_of(f->page);
  if (!*f->body) {
    finish(w.get(), f->body->message().c_str());
  } else if (!page) {
    finish(w.get(), kRefused);
  } else {
    WebKitUserMessage* message = body_message(std::move(f->body->value()));
    webkit_web_page_send_message_to_view(page, message, nullptr, given, w.release());
  }
}

// Lets go of the body no giveEncoded claimed: now when it is laid out,
// else once it is.
void drop_unclaimed() { unclaimed.reset(); }

// Back on this thread once laid out; `data` is the call's own share.
gboolean laid_out(gpointer data) {
  Finishing* f = static_cast<std::shared_ptr<Finishing>*>(data)->get();
  f->ready = true;
  // Claimed already: sent now. Still unclaimed: the giveEncoded of this
  // turn sends it. Neither: the page gave the body up, and it goes with
  // this call's share.
  send_finished(f);
  return G_SOURCE_REMOVE;
}

void let_go_share(gpointer data) { delete static_cast<std::shared_ptr<Finishing>*>(data); }

// encodeEnd([keep]): the pieces are all in; answers null or the sentence
// of what failed. With keep false the body is let go of instead.
JSValueRef encode_end(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
  encoded.reset();
  drop_unclaimed();
  const bool keep = argc < 1 || JSValueToBoolean(ctx, argv[0]);
  if (!making || !keep) {
    making.reset();
    return keep ? sentence(ctx, kRefused) : JSValueMakeNull(ctx);
  }
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  auto f = std::make_shared<Finishing>();
  f->making = std::move(making);
  f->threads = static_cast<unsigned>(std::clamp<long>(cores, 1, 8));
  unclaimed = f;
  auto lay_out = [](Finishing& at) {
    at.body = at.making->maker->finish(at.threads);
    // The pieces are let go of here, beside the page.
    at.making.reset();
  };
  try {
    std::thread([f, lay_out]() mutable {
      lay_out(*f);
      // The call back takes this thread's share with it.
      g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, laid_out, new std::shared_ptr<Finishing>(std::move(f)),
                                 let_go_share);
    }).detach();
  } catch (const std::system_error&) {
    // No thread: laid out here, and sent by the giveEncoded that follows.
    lay_out(*f);
    f->ready = true;
  }
  return JSValueMakeNull(ctx);
}

void give_encoded(JSCValue* done, gpointer data) {
  WebKitWebPage* page = page_of(data);
  if (!encoded && unclaimed && page && jsc_value_is_function(done)) {
    std::shared_ptr<Finishing> f = std::exchange(unclaimed, nullptr);
    f->waiting = take_back(wait_for(done));
    f->page = data;
    // Laid out already: sent now; else once it is, by the layout's call back.
    send_finished(f.get());
    return;
  }
  drop_unclaimed();
  if (!page || !encoded || !jsc_value_is_function(done)) {
    encoded.reset();
    return refuse_now(done);
  }
  tv::Utf8Body body = std::move(*encoded);
  encoded.reset();
  webkit_web_page_send_message_to_view(page, body_message(std::move(body)), nullptr, given, wait_for(done));
}

// A large graph of objects was let go (closed documents): the engine's old
// objects are collected now, not when the heap next grows (the public
// JSGarbageCollect only hints at a collection that may never come while the
// window is idle), and what the allocator then holds free goes back to the
// system. The engine exports the synchronous collection without declaring
// it in its installed headers, so it is looked up when first needed: an
// engine without it gets the public hint instead, and the module still
// loads.
using SyncCollect = void (*)(JSContextRef);
SyncCollect sync_collect() {
  static const SyncCollect found =
      reinterpret_cast<SyncCollect>(dlsym(RTLD_DEFAULT, "JSSynchronousGarbageCollectForDebugging"));
  return found;
}

// The engine's own allocator keeps freed pages for reuse and hands them
// back to the system only a while later, a little at a time; its call that
// hands them all back now is exported the same way.
using Scavenge = void (*)();
Scavenge engine_scavenge() {
  static const Scavenge found =
      reinterpret_cast<Scavenge>(dlsym(RTLD_DEFAULT, "_ZN3WTF27releaseFastMallocFreeMemoryEv"));
  return found;
}

JSValueRef release_memory(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
  if (SyncCollect collect = sync_collect()) collect(ctx);
  else JSGarbageCollect(ctx);
  if (Scavenge scavenge = engine_scavenge()) scavenge();
  malloc_trim(0);
  return JSValueMakeNull(ctx);
}

// The engine's function for encodeText, under a name the installer takes
// away again before any page script runs. The GLib interface has no way to
// hand a function the engine's own strings, so this one is made with the
// engine's C interface.
constexpr const char* kEncodeName = "__torvaneEncodeText";
constexpr const char* kBeginName = "__torvaneEncodeBegin";
constexpr const char* kPieceName = "__torvaneEncodePiece";
constexpr const char* kEndName = "__torvaneEncodeEnd";
constexpr const char* kReleaseName = "__torvaneReleaseMemory";

void add_encoder(WebKitFrame* frame, WebKitScriptWorld* world) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  JSGlobalContextRef global = webkit_frame_get_javascript_context_for_script_world(frame, world);
#pragma GCC diagnostic pop
  if (!global) return;
  const std::pair<const char*, JSObjectCallAsFunctionCallback> functions[] = {{kEncodeName, encode_text},
                                                                              {kBeginName, encode_begin},
                                                                              {kPieceName, encode_piece},
                                                                              {kEndName, encode_end},
                                                                              {kReleaseName, release_memory}};
  for (const auto& [text, callback] : functions) {
    JSStringRef name = JSStringCreateWithUTF8CString(text);
    JSObjectRef fn = JSObjectMakeFunctionWithCallback(global, name, callback);
    JSObjectSetProperty(global, JSContextGetGlobalObject(global), name, fn, kJSPropertyAttributeDontEnum, nullptr);
    JSStringRelease(name);
  }
}

// Puts the frozen object on the page's window, not writable, not configurable.
void install(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || std::strncmp(uri, config.page_prefix.c_str(), config.page_prefix.size()) != 0) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return;
  gpointer id = GUINT_TO_POINTER(webkit_web_page_get_id(page));
  JSCValue* take_fn = jsc_value_new_function(context, "take", G_CALLBACK(take), id, nullptr, G_TYPE_NONE, 2,
                                             G_TYPE_STRING, JSC_TYPE_VALUE);
  JSCValue* give_fn = jsc_value_new_function(context, "give", G_CALLBACK(give), id, nullptr, G_TYPE_NONE, 2,
                                             JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  JSCValue* text_fn = jsc_value_new_function(context, "takeText", G_CALLBACK(take_text), id, nullptr, G_TYPE_NONE, 3,
                                             G_TYPE_STRING, G_TYPE_DOUBLE, JSC_TYPE_VALUE);
  JSCValue* encoded_fn = jsc_value_new_function(context, "giveEncoded", G_CALLBACK(give_encoded), id, nullptr,
                                                G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  add_encoder(frame, world);
  JSCValue* test_fn = config.automation
                          ? jsc_value_new_function(context, "giveBroken", G_CALLBACK(give_broken), id, nullptr,
                                                   G_TYPE_NONE, 3, JSC_TYPE_VALUE, G_TYPE_STRING, JSC_TYPE_VALUE)
                          : jsc_value_new_undefined(context);
  const char* script = tv::bytes_api_script();
  JSCValue* installer = jsc_context_evaluate(context, script, -1);
  if (installer && jsc_value_is_function(installer)) {
    JSCValue* r = jsc_value_function_call(installer, JSC_TYPE_VALUE, take_fn, JSC_TYPE_VALUE, give_fn, JSC_TYPE_VALUE,
                                          test_fn, JSC_TYPE_VALUE, text_fn, JSC_TYPE_VALUE, encoded_fn, G_TYPE_NONE);
    if (r) g_object_unref(r);
  }
  if (installer) g_object_unref(installer);
  g_object_unref(test_fn);
  g_object_unref(text_fn);
  g_object_unref(encoded_fn);
  g_object_unref(give_fn);
  g_object_unref(take_fn);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  auto* value = const_cast<GVariant*>(data);
  if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE("(sb)"))) return;
  const char* prefix = nullptr;
  gboolean automation = FALSE;
  g_variant_get(value, "(&sb)", &prefix, &automation);
  if (!prefix || !*prefix) return;
  config.page_prefix = prefix;
  config.automation = automation;
  config.extension = extension;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(install), nullptr);
}
