// Start-up and shut-down: portable mode, the single-instance hand-over, the
// shared state, the application context, the set-up hook that opens the
// window, the event loop and the clean-up after it.
#include <gtk/gtk.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <memory>
#include <thread>

#include "drives/drive_table.hpp"
#include "startup/app_config.hpp"
#include "bridge/app_state.hpp"
#include "startup/assets.hpp"
#include "startup/command_families.hpp"
#include "startup/hand_over_queue.hpp"
#include "bridge/invoke_handler.hpp"
#include "startup/portable.hpp"
#include "startup/private_folders.hpp"
#include "fsops/io_save_journal.hpp"
#include "cliargs/process_args.hpp"
#include "startup/run.hpp"
#include "startup/test_commands.hpp"
#include "lsp/lsp_bridge.hpp"
#include "platform/desktop.hpp"
#include "platform/byte_channel.hpp"
#include "platform/inspector_env.hpp"
#include "startup/inspector_address.hpp"
#include "platform/main_thread.hpp"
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

// The event that carries a later launch's arguments to the page.
constexpr const char* kCliArgsEvent = "torvane-cli-args";

// How long a later launch's arguments wait for the page to listen: long
// enough for a slow start on a busy machine. Test runs may shorten it.
std::chrono::milliseconds hand_over_wait(bool automated) {
  if (const char* ms = std::getenv("TORVANE_TEST_HANDOVER_WAIT_MS"); automated && ms && *ms) {
    return std::chrono::milliseconds(std::strtol(ms, nullptr, 10));
  }
  return std::chrono::seconds(60);
}

// A later launch waits this long for the running instance's answer: longer
// than the running instance lets arguments wait.
constexpr int kSecondLaunchPatienceMs = 90000;

// Stops what must not outlive the window: the language servers, taken out of
// the registry first so none is stopped while its lock is held.
void on_run_event(AppState& state) { stop_language_servers(state); }

}  // namespace

[[noreturn]] void run(int argc, char** argv) {
  // Only a test run lets a driver in through WebKit's inspector; otherwise
  // no inspector port may open, whatever the environment says.
  const char* automation = std::getenv("TORVANE_AUTOMATION");
  const bool automated = automation && std::string(automation) == "1";
  if (!automated) platform::forget_inspector_servers();
  // Even then it listens on this machine only.
  if (automated) {
    for (const char* variable : kInspectorAddressVariables) {
      const char* value = std::getenv(variable);
      if (!value || !*value) continue;
      if (auto checked = check_inspector_address(variable, value); !checked) {
        std::fprintf(stderr, "Torvane: %s\n", checked.message().c_str());
        std::exit(1);
      }
    }
  }

  std::vector<std::string> arguments(argv, argv + argc);
  set_process_arguments(arguments, current_folder());

  // Portable mode moves the data folder beside the executable.
  auto portable_dir = portable_data_dir();
  if (portable_dir) setenv("TORVANE_DATA_DIR", portable_dir->c_str(), 1);

  // The per-run key that every request from the page carries.
  auto key = platform::make_run_key();
  if (!key) die("no random bytes from the operating system");

  // Single instance: a second launch hands over, waits until the page has
  // taken its arguments, and ends here.
  std::unique_ptr<platform::Desktop> desktop;
  std::shared_ptr<HandOverQueue> hand_overs;
  const auto wait = hand_over_wait(automated);
  platform::SingleInstance instance;
  auto role = instance.claim(
      kIdentifier, arguments, process_cwd(),
      [&desktop, &hand_overs, wait](std::vector<std::string> args, std::string cwd, platform::HandOver answer) {
        on_second_instance(desktop.get(), hand_overs, args, cwd, std::move(answer), wait);
      },
      kSecondLaunchPatienceMs);
  if (role == platform::SingleInstance::Role::handed_over) std::exit(0);
  if (role == platform::SingleInstance::Role::refused) {
    std::fprintf(stderr, "Torvane: %s\n", instance.refusal().c_str());
    std::exit(1);
  }

  const bool software = platform::prefer_software_rendering();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Torvane: cannot open a window: no display (is DISPLAY or WAYLAND_DISPLAY set?)\n");
    std::exit(1);
  }
  platform::forget_rendering_hint();

  // The application context.
  platform::AppConfig config = build_context_on_big_stack();

  // Nothing of this run is seen or written before the name is ours for
  // good: a launch that started earlier may still take it until here, and
  // then this one hands over to it instead.
  if (role == platform::SingleInstance::Role::first) {
    if (const char* hold = std::getenv("TORVANE_TEST_HOLD_BEFORE_COMMIT"); automated && hold && *hold == '1') {
      raise(SIGSTOP);
    }
    role = instance.commit();
    if (role == platform::SingleInstance::Role::handed_over) std::exit(0);
    if (role == platform::SingleInstance::Role::refused) {
      std::fprintf(stderr, "Torvane: %s\n", instance.refusal().c_str());
      std::exit(1);
    }
  }

  // The shared state and the window's options.
  auto state = std::make_unique<AppState>();
  platform::DesktopOptions options;
  options.run_key = *key;
  // The web view's storage: beside the executable in portable mode, else
  // the web engine's default place, named here so it can be kept private.
  const char* program = g_get_prgname();
  const std::string prgname = program && *program ? program : "torvane";
  options.web_data_dir = portable_dir ? *portable_dir : std::string(g_get_user_data_dir()) + "/" + prgname;
  options.web_cache_dir = portable_dir ? *portable_dir + "/cache" : std::string(g_get_user_cache_dir()) + "/" + prgname;
  if (auto dir = data_dir()) {
    options.window_state_file = *dir + "/.window-state.json";
    keep_folder_private(*dir);
  }
  if (!portable_dir) {
    keep_folder_private(*options.web_data_dir);
    keep_folder_private(*options.web_cache_dir);
  }
  // The part files of saves an earlier run left unfinished, off the start's
  // path; when no thread can start, here (an unguarded start would abort).
  try {
    std::thread(clean_unfinished_saves).detach();
  } catch (const std::system_error&) {
    clean_unfinished_saves();
  }
  options.automation = automated;
  options.software_rendering = software;
  // The byte extension lives beside the executable, portable or not.
  if (auto dir = exe_dir()) options.extension_dir = platform::find_extension_dir(*dir);

  // The command table and the worker pool that runs the command bodies.
  // Tests point the update check at a server of their own; nothing reaches
  // the network.
  const char* test_site = options.automation ? std::getenv("TORVANE_TEST_WEBSITE") : nullptr;
  auto table =
      std::make_shared<CommandTable>(test_site && *test_site ? build_command_table(test_site) : build_command_table());
  if (options.automation) register_test_commands(*table);
  auto pool = std::make_shared<platform::WorkerPool>(12, 6);
  AppState& st = *state;
  platform::CallHandler handler = [table, pool, &st](platform::Call&& call, platform::Responder reply) {
    return invoke_handler(
        *table, st, std::move(call), std::move(reply),
        [pool](platform::Lane lane, std::function<void()> job) { pool->submit(lane, std::move(job)); });
  };
  desktop = std::make_unique<platform::Desktop>(std::move(config), std::move(options), std::move(handler));
  platform::Desktop* window = desktop.get();
  hand_overs = HandOverQueue::create([window](const Json& list, std::function<void(bool)> delivered) {
    window->emit_confirmed(kCliArgsEvent, list, std::move(delivered));
  });
  desktop->watch_listening([queue = std::weak_ptr<HandOverQueue>(hand_overs)](const std::string& event, bool on) {
    if (event != kCliArgsEvent) return;
    if (auto q = queue.lock()) q->set_listening(on);
  });

  // The set-up hook.
  if (Status ok = setup_hook(*desktop); !ok) die(ok.message());

  // The event loop, then the clean-up.
  desktop->run();
  hand_overs->refuse_all(HandOverQueue::closing_sentence());
  on_run_event(st);
  std::exit(0);
}

Status setup_hook(platform::Desktop& desktop) {
  register_on_path_at_start();
  return desktop.create_main_window();
}

void on_second_instance(platform::Desktop* desktop, const std::shared_ptr<HandOverQueue>& queue,
                        const std::vector<std::string>& argv, const std::string& cwd, platform::HandOver answer,
                        std::chrono::milliseconds wait) {
  if (!desktop || !queue) {
    answer.refuse(HandOverQueue::closing_sentence());
    return;
  }
  Json list = second_launch_arguments(argv, cwd);
  if (list.empty()) {
    answer.accept();
  } else {
    queue->add(
        std::move(list), [answer](Status taken) { taken ? answer.accept() : answer.refuse(taken.message()); },
        HandOverQueue::Clock::now(), wait);
    platform::on_main_thread_after(wait, [weak = std::weak_ptr<HandOverQueue>(queue)] {
      if (auto q = weak.lock()) q->expire(HandOverQueue::Clock::now());
    });
  }
  desktop->present();
}

}  // namespace tv
