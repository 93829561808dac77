// vorlenta-pack: makes, inspects and unpacks Vorlenta player files.
#include <algorithm>
#include <exception>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movie/embedded_movie.hpp"
#include "pack_commands.hpp"
#include "third_party_notices.hpp"

namespace {

constexpr std::string_view Usage =
    "Usage:\n"
    "  vorlenta-pack build --stub STUB --movie MOVIE.swf --output OUT\n"
    "      Write OUT: the player stub STUB with the movie appended. A movie already in STUB is\n"
    "      replaced.\n"
    "  vorlenta-pack info FILE\n"
    "      Show the movie a player file carries (or a bare movie's header) and the window size\n"
    "      the player gives it.\n"
    "  vorlenta-pack extract FILE OUT.swf\n"
    "      Write the movie a player file carries to OUT.swf.\n"
    "  vorlenta-pack licenses\n"
    "      Show the licence of Vorlenta and the notices of the components in every player file.\n"
    "  vorlenta-pack --help | --version\n"
    "\n"
    "Exit status: 0 on success, 1 when FILE carries no movie (extract), 2 on any error.\n";

enum ExitStatus { Success = 0, NoMovie = 1, Failure = 2 };

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "--name VALUE" or "--name=VALUE", each of `names` exactly once.
std::map<std::string, std::string> ParseOptions(const std::vector<std::string_view>& args,
                                                const std::vector<std::string_view>& names) {
    std::map<std::string, std::string> options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> value;
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        if (std::find(names.begin(), names.end(), arg) == names.end()) {
            throw UsageError("unknown argument " + std::string(arg));
        }
        if (!value) {
            if (++i == args.size()) throw UsageError(std::string(arg) + " needs a value");
            value = args[i];
        }
        if (!options.emplace(arg, *value).second) {
            throw UsageError(std::string(arg) + " is given twice");
        }
    }
    for (const auto name : names) {
        if (!options.contains(std::string(name)))
            throw UsageError(std::string(name) + " is missing");
    }
    return options;
}

void ExpectOperands(const std::vector<std::string_view>& args, std::size_t count,
                    std::string_view command) {
    if (args.size() != count) {
        throw UsageError(std::string(command) + " takes " + std::to_string(count) +
                         (count == 1 ? " file" : " files"));
    }
}

ExitStatus Run(std::string_view command, const std::vector<std::string_view>& args) {
    if (command == "--help" || command == "-h") {
        std::cout << Usage;
        return Success;
    }
    if (command == "--version") {
        std::cout << "vorlenta-pack " VORLENTA_VERSION "\n";
        return Success;
    }
    if (command == "licenses") {
        ExpectOperands(args, 0, command);
        std::cout << vorlenta::pack::ThirdPartyNotices();
        return Success;
    }
    if (command == "build") {
        const auto options = ParseOptions(args, {"--stub", "--movie", "--output"});
        vorlenta::pack::BuildPlayerFile(options.at("--stub"), options.at("--movie"),
                                        options.at("--output"));
        return Success;
    }
    if (command == "info") {
        ExpectOperands(args, 1, command);
        vorlenta::pack::PrintMovieInfo(args[0], std::cout);
        return Success;
    }
    if (command == "extract") {
        ExpectOperands(args, 2, command);
        if (!vorlenta::ExtractEmbeddedMovie(args[0], vorlenta::pack::OutputFile(args[1]))) {
            std::cerr << "vorlenta-pack: " << args[0] << " carries no movie\n";
            return NoMovie;
        }
        return Success;
    }
    throw UsageError("unknown command " + std::string(command));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 2) throw UsageError("no command given");
        const ExitStatus status =
            Run(argv[1], std::vector<std::string_view>(argv + 2, argv + argc));
        if (!std::cout.flush()) {
            std::cerr << "vorlenta-pack: cannot write the standard output\n";
            return Failure;
        }
        return status;
    } catch (const UsageError& error) {
        std::cerr << "vorlenta-pack: " << error.what() << " (see vorlenta-pack --help)\n";
    } catch (const std::bad_alloc&) {
        std::cerr << "vorlenta-pack: out of memory\n";
    } catch (const std::exception& error) {
        std::cerr << "vorlenta-pack: " << error.what() << '\n';
    }
    return Failure;
}
