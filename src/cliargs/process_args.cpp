/*
 * Holds one argument list and one working folder for the whole process, both empty until set; the
 * getters return references whose contents a later set replaces.
 */
#include "process_args.hpp"

namespace tv {

namespace {
std::vector<std::string>& argv_store() {
  static std::vector<std::string> argv;
  return argv;
}
std::string& cwd_store() {
  static std::string cwd;
  return cwd;
}
}  // namespace

void set_process_arguments(std::vector<std::string> argv, std::string cwd) {
  argv_store() = std::move(argv);
  cwd_store() = std::move(cwd);
}

const std::vector<std::string>& process_arguments() { return argv_store(); }
const std::string& process_cwd() { return cwd_store(); }

}  // namespace tv
