#pragma once

#include <exception>
#include <string>
#include <vector>

namespace vorlenta::pack {

enum class ExitStatus { Success = 0, NoMovie = 1, Failure = 2 };

// Runs vorlenta-pack with its arguments (UTF-8, less the program's name), writing to the standard
// output and error as the command line does, and returns its exit status.
int RunPackCommandLine(const std::vector<std::string>& args);

// The message of an exception escaping a command, as the command line writes it after
// "vorlenta-pack: ".
std::string DescribeFailure(const std::exception_ptr& failure);

}  // namespace vorlenta::pack
