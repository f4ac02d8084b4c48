// Runs a function on the GTK main thread; callable from any thread.
#pragma once

#include <functional>

namespace tv::platform {

void on_main_thread(std::function<void()> fn);

}  // namespace tv::platform
