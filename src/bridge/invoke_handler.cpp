/*
 * Carries one call from its name to its reply. invoke_handler finds the entry and picks the
 * thread; run_call then reads the arguments, runs the handler under run_guarded and replies, so
 * immediate and pooled commands differ only in where run_call runs. Refused arguments, a failed
 * Result and an exception from the handler all become error replies. Queued work holds the entry
 * by pointer and the state by reference, so the table and the AppState must outlive it.
 */
#include "invoke_handler.hpp"

#include <exception>
#include <new>
#include <string_view>

#include "core/json_args.hpp"

namespace tv {

Result<Answer> run_guarded(const CommandEntry& entry, Args& args, AppState& state) {
  try {
    return entry.handler(args, state);
  } catch (const std::bad_alloc&) {
    return fail("command " + args.command() + " failed: out of memory");
  } catch (const std::exception& e) {
    return fail("command " + args.command() + " failed: " + e.what());
  } catch (...) {
    return fail("command " + args.command() + " failed");
  }
}

platform::Reply to_reply(Result<Answer> result) {
  if (!result) return platform::Reply::error(result.message());
  Answer& answer = result.value();
  if (auto* bytes = std::get_if<Bytes>(&answer.body)) return platform::Reply::bytes(std::move(*bytes));
  if (auto* file = std::get_if<FileSpan>(&answer.body)) return platform::Reply::bytes(std::move(*file));
  // With the replace handler, invalid UTF-8 in a string becomes U+FFFD. A strict dump would throw
  // here, outside run_guarded's catch.
  return platform::Reply::json(std::get<Json>(answer.body).dump(-1, ' ', false, Json::error_handler_t::replace));
}

namespace {

// The call's arguments read into Args, or the answer that refuses them.
Result<Args> read_args(platform::Call& call) {
  Args args;
  if (call.raw) {
    args = Args::raw(call.command, std::move(call.body), std::move(call.headers));
  } else {
    std::string_view text(reinterpret_cast<const char*>(call.body.data()), call.body.size());
    Result<Json> object = text.empty() ? Result<Json>(Json::object()) : parse_argument_json(text);
    if (!object) return fail("invalid args for command `" + call.command + "`: " + object.message());
    // The text is a view of these bytes, so they are released only after the parse, and before the
    // handler runs.
    call.body = {};
    args = Args::named(call.command, std::move(object.value()));
  }
  // Set after the branches, since each of them assigns a whole new Args.
  args.set_channel_factory(call.channels);
  args.set_events(call.events);
  args.set_print_view(std::move(call.print_view));
  return args;
}

void run_call(const CommandEntry& entry, platform::Call& call, AppState& state, const platform::Responder& reply) {
  Result<Args> args = read_args(call);
  if (!args) {
    reply(platform::Reply::error(args.message()));
    return;
  }
  reply(to_reply(run_guarded(entry, args.value(), state)));
}

}  // namespace

bool invoke_handler(const CommandTable& table, AppState& state, platform::Call&& call, platform::Responder reply,
                    const BlockingRunner& run_blocking) {
  const CommandEntry* entry = table.find(call.command);
  // The call has not been moved from yet, so the caller can still use it.
  if (!entry) return false;

  if (entry->mode == Mode::immediate) {
    run_call(*entry, call, state, reply);
    return true;
  }
  // A pooled command's arguments are read on its lane too: a large argument
  // object takes its parse off the main thread with the body.
  auto lane = entry->mode == Mode::long_work ? platform::Lane::long_work : platform::Lane::quick;
  run_blocking(lane, [entry, call = std::move(call), &state, reply = std::move(reply)]() mutable {
    run_call(*entry, call, state, reply);
  });
  return true;
}

}  // namespace tv
