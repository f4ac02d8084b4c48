// Start-up and shut-down: portable mode, the single-instance hand-over, the
// shared state, the application context, the set-up hook that opens the
// window, the event loop and the clean-up after it.
#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "drives/drive_table.hpp"
#include "lib/app_config.hpp"
#include "lib/app_state.hpp"
#include "lib/assets.hpp"
#include "lib/command_table.hpp"
#include "lib/invoke_handler.hpp"
#include "lib/portable.hpp"
#include "lib/process_args.hpp"
#include "lib/run.hpp"
#include "lib/test_commands.hpp"
#include "platform/desktop.hpp"
#include "platform/byte_channel.hpp"
#include "platform/run_key.hpp"
#include "platform/single_instance.hpp"
#include "platform/worker_pool.hpp"

namespace tv {

namespace {

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "error while running Torvane: %s\n", why.c_str());
  std::exit(1);
}

platform::AppConfig build_context() {
  platform::AppConfig config;
  config.product_name = kProductName;
  config.identifier = kIdentifier;
  config.content_security_policy = content_security_policy(embedded_script_hashes(), "");
  config.window_operations = allowed_window_operations();
  config.assets = embedded_assets();
  return config;
}

// The context is built on a thread of its own with a large stack.
platform::AppConfig build_context_on_big_stack() {
  struct Job {
    platform::AppConfig config;
  } job{};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        j->config = build_context();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0 || pthread_join(thread, nullptr) != 0) die("the application context could not be built");
  return std::move(job.config);
}

std::string current_folder() {
  std::string buffer(4096, '\0');
  if (!getcwd(buffer.data(), buffer.size())) return "";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// Stops what must not outlive the window: the language servers, taken out of
// the registry first so none is stopped while its lock is held.
void on_run_event(AppState& state) {
  std::map<std::uint32_t, std::shared_ptr<LspServer>> servers;
  state.lsp_servers.with([&](auto& map) { servers.swap(map); });
  servers.clear();
}

}  // namespace

[[noreturn]] void run(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  set_process_arguments(arguments, current_folder());

  // Portable mode moves the data folder beside the executable.
  auto portable_dir = portable_data_dir();
  if (portable_dir) setenv("TORVANE_DATA_DIR", portable_dir->c_str(), 1);

  // The per-run key that every request from the page carries.
  auto key = platform::make_run_key();
  if (!key) die("no random bytes from the operating system");

  // Single instance: a second launch hands over and ends here.
  std::unique_ptr<platform::Desktop> desktop;
  platform::SingleInstance instance;
  auto role = instance.claim(kIdentifier, arguments, process_cwd(),
                             [&desktop](std::vector<std::string> args, std::string cwd) {
                               on_second_instance(desktop.get(), args, cwd);
                             });
  if (role == platform::SingleInstance::Role::handed_over) std::exit(0);

  const bool software = platform::prefer_software_rendering();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Torvane: cannot open a window: no display (is DISPLAY or WAYLAND_DISPLAY set?)\n");
    std::exit(1);
  }
  platform::forget_rendering_hint();

  // The shared state and the window's options.
  auto state = std::make_unique<AppState>();
  platform::DesktopOptions options;
  options.run_key = *key;
  options.web_data_dir = portable_dir;
  if (auto dir = data_dir()) options.window_state_file = *dir + "/.window-state.json";
  const char* automation = std::getenv("TORVANE_AUTOMATION");
  options.automation = automation && std::string(automation) == "1";
  options.software_rendering = software;
  // The byte extension lives beside the executable, portable or not.
  if (auto dir = exe_dir()) options.extension_dir = platform::find_extension_dir(*dir);

  // The application context.
  platform::AppConfig config = build_context_on_big_stack();

  // The command table and the worker pool that runs the command bodies.
  auto table = std::make_shared<CommandTable>(build_command_table());
  if (options.automation) register_test_commands(*table);
  auto pool = std::make_shared<platform::WorkerPool>(12, 6);
  AppState& st = *state;
  platform::CallHandler handler = [table, pool, &st](platform::Call&& call, platform::Responder reply) {
    return invoke_handler(*table, st, std::move(call), std::move(reply),
                          [pool](platform::Lane lane, std::function<void()> job) { pool->submit(lane, std::move(job)); });
  };
  desktop = std::make_unique<platform::Desktop>(std::move(config), std::move(options), std::move(handler));

  // The set-up hook.
  if (Status ok = setup_hook(*desktop); !ok) die(ok.message());

  // The event loop, then the clean-up.
  desktop->run();
  on_run_event(st);
  std::exit(0);
}

Status setup_hook(platform::Desktop& desktop) {
  register_on_path_at_start();
  return desktop.create_main_window();
}

void on_second_instance(platform::Desktop* desktop, const std::vector<std::string>& argv, const std::string& cwd) {
  if (!desktop) return;
  Json list = second_launch_arguments(argv, cwd);
  if (!list.empty()) desktop->events()->emit("torvane-cli-args", list);
  desktop->present();
}

}  // namespace tv
