// One running instance per user session: the first process owns a name on
// the session bus; a later launch hands it its arguments and working folder
// and exits before it opens any window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv::platform {

using SecondLaunch = std::function<void(std::vector<std::string> argv, std::string cwd)>;

class SingleInstance {
 public:
  enum class Role { first, handed_over, alone };

  // Claims the name. `first`: this process runs, and `on_second` is called on
  // the main thread for each later launch of the same user. `handed_over`: the
  // running instance has the arguments; exit with status 0. `alone`: no
  // session bus; run without hand-over.
  Role claim(const std::string& identifier, const std::vector<std::string>& argv, const std::string& cwd,
             SecondLaunch on_second);
  SingleInstance();
  ~SingleInstance();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tv::platform
