// vorlenta-pack: makes, inspects and unpacks Vorlenta player files.
#include <string>
#include <vector>

#include "pack_command_line.hpp"

int main(int argc, char** argv) {
    return vorlenta::pack::RunPackCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
