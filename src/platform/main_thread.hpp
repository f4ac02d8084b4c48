// Runs a function on the GTK main thread; callable from any thread.
#pragma once

#include <chrono>
#include <functional>

namespace tv::platform {

void on_main_thread(std::function<void()> fn);
// Runs a function on the main thread once `delay` has passed.
void on_main_thread_after(std::chrono::milliseconds delay, std::function<void()> fn);

}  // namespace tv::platform
