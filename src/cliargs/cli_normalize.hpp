// Turns command-line arguments, typed the Windows way or the Linux way, into
// the plain absolute paths and caret options the page understands. Pure: the
// environment and the existence test are passed in, so a second launch can
// normalise against its own working folder and tests need no real files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tv {

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
using ExistsTest = std::function<bool(const std::string& path)>;

// The variable's value when it is set and valid UTF-8.
std::optional<std::string> env_var_lookup(const std::string& name);
// True when the path's metadata can be read, links followed.
bool path_exists(const std::string& path);

// The text with white space (Unicode White_Space) cut from both ends.
std::string trim_space(const std::string& text);

// "/a", "-w", "/PT", "-n12", "-C3" ... in any letter case, on the trimmed text.
bool is_cli_option(const std::string& text);

// The path made absolute against `base` and rebuilt component by component:
// empty and "." components dropped, ".." removes the preceding name. Nothing
// is looked up on disk.
std::string absolutize_path(const std::string& path, const std::string& base);

// The percent-decoded text, or nothing when there is no "%", when the bytes
// are not UTF-8 or when decoding changes nothing.
std::optional<std::string> percent_decoded_variant(const std::string& text);

// Replaces %NAME% references by their values; unknown ones stay as written.
std::string expand_env_refs(const std::string& text, const EnvLookup& env);

// The outputs for one argument (never empty).
std::vector<std::string> normalize_cli_arg(const std::string& arg, const std::string& base, const EnvLookup& env,
                                           const ExistsTest& exists);

// The outputs for a list of arguments (program name already dropped): blank
// arguments dropped, options passed through as given, the rest normalised.
std::vector<std::string> normalize_cli_list(const std::vector<std::string>& args, const std::string& base,
                                            const EnvLookup& env, const ExistsTest& exists);

// What a second launch hands over: its argv (program name first) and its
// working folder. The answer is the payload of the forwarding event.
std::vector<std::string> second_instance_args(const std::vector<std::string>& argv, const std::string& cwd,
                                              const EnvLookup& env, const ExistsTest& exists);

// The same with the real environment and file system.
std::vector<std::string> second_instance_args(const std::vector<std::string>& argv, const std::string& cwd);

}  // namespace tv
