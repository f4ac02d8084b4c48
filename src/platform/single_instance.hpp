// One running instance per user session: the first process owns a name on
// the session bus; a later launch hands it its arguments and working folder
// and waits for its answer before it exits, without opening any window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv::platform {

// The answer a later launch waits for: it ends with status 0 once accepted,
// and with the sentence and a failure status once refused. A hand-over that
// is dropped unanswered is refused. Any thread; the first answer counts.
class HandOver {
 public:
  struct Call;
  explicit HandOver(std::shared_ptr<Call> call) : call_(std::move(call)) {}
  void accept() const;
  void refuse(const std::string& sentence) const;

 private:
  std::shared_ptr<Call> call_;
};

// Whether process `other` started after process `self` (by the process
// table's start times); false when either cannot be read.
bool launched_after(unsigned other, unsigned self);

using SecondLaunch = std::function<void(std::vector<std::string> argv, std::string cwd, HandOver answer)>;

class SingleInstance {
 public:
  enum class Role { first, handed_over, refused, alone };

  // Claims the name. `first`: this process runs, and `on_second` is called on
  // the main thread for each later launch of the same user. Until `commit`
  // the claim gives way to a launch that started earlier and reached the bus
  // later, so two launches racing each other keep the earlier one. `handed_over`: the
  // running instance took the arguments; exit with status 0. `refused`: it
  // did not; `refusal()` says why. `alone`: no session bus, or the running
  // instance is gone; run without hand-over. The later launch waits up to
  // `patience` for the running instance's answer.
  Role claim(const std::string& identifier, const std::vector<std::string>& argv, const std::string& cwd,
             SecondLaunch on_second, int patience_ms);
  // Keeps the name for good, before anything this process does can be seen.
  // `first` when it still holds it; otherwise an earlier launch took it
  // meanwhile, and this one has handed over to it as `claim` would have.
  Role commit();
  const std::string& refusal() const { return refusal_; }
  SingleInstance();
  ~SingleInstance();

  struct State;

 private:
  Role settle(bool may_take);
  std::unique_ptr<State> state_;
  std::string refusal_;
  std::string identifier_;
  std::vector<std::string> argv_;
  std::string cwd_;
  int patience_ms_ = 0;
};

}  // namespace tv::platform
