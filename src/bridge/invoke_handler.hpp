// The command table behind the bridge: finds the command, reads its
// arguments and runs it (at once on the main thread, or on the blocking
// pool), and turns its outcome into the page's answer.
#pragma once

#include <functional>

#include "bridge/command_table.hpp"
#include "platform/bridge_types.hpp"
#include "platform/worker_pool.hpp"

namespace tv {

// Moves a body onto the blocking pool: long work on its own lane, so quick
// calls never queue behind it.
using BlockingRunner = std::function<void(platform::Lane, std::function<void()>)>;

// False when the name is not in the table (the bridge then answers
// "Command {name} not found").
bool invoke_handler(const CommandTable& table, AppState& state, platform::Call&& call, platform::Responder reply,
                    const BlockingRunner& run_blocking);

// Runs one handler; whatever it throws becomes its answer's sentence.
Result<Answer> run_guarded(const CommandEntry& entry, Args& args, AppState& state);
platform::Reply to_reply(Result<Answer> result);

}  // namespace tv
