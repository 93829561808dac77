/*
 * Turns the program's arguments into one command, runs it and reports the outcome as an exit
 * status. RunPackCommandLine passes the first argument to Run, which finds the command in a table
 * and has ParseCommandLine sort the remaining arguments by that command's row. For build,
 * RequestOf makes a BuildRequest from the parsed line, and Build adds the stub before
 * BuildPlayerFile gets it. Errors travel as exceptions up to RunPackCommandLine, where
 * DescribeFailure words them, while a file carrying no movie or bundle is an ordinary status that
 * Run returns.
 */
#include "pack_command_line.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "movie/embedded_movie.hpp"
#include "movie/failure.hpp"
#include "pack_commands.hpp"
#include "target_stub.hpp"
#include "third_party_notices.hpp"
#include "utf8_path.hpp"

namespace vorlenta::pack {
namespace {

// Each command has a usage text of its own, so that --help can print them in a row and COMMAND
// --help just one. The "Usage:" heading is left to Run, and each text ends its own last line.
constexpr std::string_view BuildUsage =
    "  vorlenta-pack build (--target PLATFORM | --stub STUB) --movie MOVIE.swf -o OUT\n"
    "  vorlenta-pack build (--target PLATFORM | --stub STUB) --movie MOVIE.swf --content DIR -o "
    "OUT\n"
    "  vorlenta-pack build (--target PLATFORM | --stub STUB) --bundle DIR|FILE.ruf -o OUT\n"
    "      Write OUT: the player stub with the movie appended. --target linux, windows (32-bit)\n"
    "      or windows-x64 takes the stub of that platform that comes with vorlenta-pack; --stub\n"
    "      names a stub file. --target all writes OUT (linux), OUT.exe (windows) and\n"
    "      OUT-x64.exe (windows-x64). MOVIE may also be a Flash projector or a player file:\n"
    "      the movie it carries is packed. A movie already in the stub is replaced.\n"
    "      --content carries the files in DIR for the movie to load; --bundle carries a Ruffle\n"
    "      bundle (ruffle-bundle.toml and content/) with its movie and settings.\n"
    "      --files-beside lets the movie load files from the folder that holds OUT.\n"
    "      -o is short for --output.\n"
    "      --icon ICON.ico|ICON.png: the icon the window and a Windows player file show.\n"
    "      --title TEXT, --version 1.2.3.4, --company TEXT, --description TEXT, --copyright TEXT:\n"
    "      a Windows player file's properties: the title (product name; by default the movie's\n"
    "      name), the description (by default the title), the version, the company and the\n"
    "      copyright.\n";
constexpr std::string_view InfoUsage =
    "  vorlenta-pack info FILE\n"
    "      Show the movie a player file carries (or a bare movie's header) and the window size\n"
    "      the player gives it.\n";
constexpr std::string_view ExtractUsage =
    "  vorlenta-pack extract FILE OUT.swf\n"
    "  vorlenta-pack extract --bundle DIR FILE\n"
    "      Write the movie a player file carries to OUT.swf, or the bundle it carries to the new\n"
    "      folder DIR.\n";
constexpr std::string_view LicensesUsage =
    "  vorlenta-pack licenses\n"
    "      Show the licence of Vorlenta and the notices of the components in every player file.\n";
// Printed by the general --help alone, after the commands. The statuses listed here repeat the
// values of ExitStatus and must change with them.
constexpr std::string_view CommonUsage =
    "  vorlenta-pack --help | --version | COMMAND --help\n"
    "\n"
    "-- ends the options: what follows is a file name even if it starts with -.\n"
    "Exit status: 0 on success, 1 when FILE carries no movie or no bundle (extract), 2 on any\n"
    "error.\n";

// A mistake in how the command line is written. It has its own type so that DescribeFailure can
// add the pointer to --help, which would be no help for a file that cannot be read.
class UsageError : public Failure {
public:
    using Failure::Failure;
};

// The options and flags own their text, but the operands are views into the argument strings, so a
// CommandLine must not outlive the vector given to RunPackCommandLine.
struct CommandLine {
    std::map<std::string, std::string> options;  // by long name
    std::vector<std::string> flags;
    std::vector<std::string_view> operands;
    bool help = false;

    bool Has(std::string_view flag) const {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }
    // An option that was not given yields nullopt; one given an empty value, as in "--movie=",
    // still counts as given.
    std::optional<std::filesystem::path> Path(const std::string& name) const {
        const auto found = options.find(name);
        if (found == options.end()) return std::nullopt;
        return PathFromUtf8(found->second);
    }
};

// GNU style: "--name VALUE", "--name=VALUE", "-o VALUE" for --output, "--help", and "--" ending
// the options. `names` are the options that take a value, `flagNames` those that take none, each
// given once at most.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args,
                             const std::vector<std::string_view>& names,
                             const std::vector<std::string_view>& flagNames) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // A lone "-" and an empty argument are operands too, not options.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            line.operands.push_back(arg);
            continue;
        }
        // Only the first "--" is dropped: a second one meets the test above and becomes an
        // operand.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after --help, so an unknown option on the same line is still an error.
        // Missing options and operand counts are not, because Run answers help before it checks
        // them.
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        std::optional<std::string_view> value;
        // Only the first "=" splits: "--title=a=b" gives --title the value "a=b". A short option
        // is not split, so "-o=x" ends as an unknown argument. The value is taken before arg is
        // cut down to the name.
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        const std::string name = arg == "-o" ? "--output" : std::string(arg);
        if (std::find(flagNames.begin(), flagNames.end(), name) != flagNames.end()) {
            // An empty value is refused as well: "--files-beside=" sets value to an empty view,
            // not to nullopt.
            if (value) throw UsageError(name + " takes no value");
            if (line.Has(name)) throw UsageError(name + " is given twice");
            line.flags.push_back(name);
            continue;
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            throw UsageError("unknown argument " + std::string(arg));
        }
        // The next argument is the value whatever it looks like: "--title --help" sets the title
        // to "--help". Advancing i here also keeps the loop from reading the value again as an
        // argument.
        if (!value) {
            if (++i == args.size()) throw UsageError(std::string(arg) + " needs a value");
            value = args[i];
        }
        // emplace leaves an existing entry alone and reports false. Since -o is stored as
        // --output, "-o a --output b" counts as given twice.
        if (!line.options.emplace(name, *value).second) {
            throw UsageError(name + " is given twice");
        }
    }
    return line;
}

void ExpectOperands(const CommandLine& line, std::size_t count, std::string_view command) {
    if (line.operands.size() != count) {
        throw UsageError(std::string(command) + " takes " + std::to_string(count) +
                         (count == 1 ? " file" : " files"));
    }
}

// The reference points into line.options and is good only while the line lives.
const std::string& Required(const CommandLine& line, const std::string& name) {
    const auto found = line.options.find(name);
    if (found == line.options.end()) throw UsageError(name + " is missing");
    return found->second;
}

// A target's player file for `build --target all`, named from OUT less a final ".exe".
struct PlatformOutput {
    StubTarget target;
    std::string_view suffix;
};
// Added to the base name: both "game" and "game.exe" as OUT give game, game.exe and game-x64.exe.
// BuildForEveryPlatform pairs its stubs with these rows by index.
constexpr PlatformOutput EveryPlatform[] = {
    {StubTarget::Linux, ""},
    {StubTarget::Windows, ".exe"},
    {StubTarget::WindowsX64, "-x64.exe"},
};

// Drops a final ".exe" in any letter case, so "Game.EXE" gives "Game". An output that is just
// ".exe" stays whole, as nothing would be left of it.
std::string BaseNameForEveryPlatform(std::string output) {
    constexpr std::string_view Exe = ".exe";
    if (output.size() > Exe.size()) {
        std::string ending = output.substr(output.size() - Exe.size());
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which the bytes of a UTF-8 name can be where char is signed.
        std::transform(ending.begin(), ending.end(), ending.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ending == Exe) output.resize(output.size() - Exe.size());
    }
    return output;
}

// Every stub is found before any player file is written: a missing one leaves nothing behind.
void BuildForEveryPlatform(BuildRequest request) {
    std::vector<std::unique_ptr<TargetStub>> stubs;
    std::string missing;
    for (const PlatformOutput& platform : EveryPlatform) {
        try {
            stubs.push_back(OpenTargetStub(platform.target));
        } catch (const Failure& error) {
            // Failures are gathered, not thrown at the first, so that one message names every stub
            // that could not be opened.
            missing += (missing.empty() ? "" : "; ") + std::string(error.what());
        }
    }
    // Past this check there is one stub for each row of EveryPlatform. A skipped one would shift
    // the indexes below and give a stub another platform's suffix.
    if (!missing.empty()) throw Failure("--target all needs every stub: " + missing);
    const std::string base = BaseNameForEveryPlatform(Utf8FromPath(request.output));
    // Only the stub and the output change between builds. Each call commits its own file, so a
    // failure in a later build leaves the earlier files in place.
    for (std::size_t i = 0; i < stubs.size(); ++i) {
        request.stub = stubs[i]->Path();
        request.output = PathFromUtf8(base + std::string(EveryPlatform[i].suffix));
        BuildPlayerFile(request);
    }
}

std::optional<std::string> Optional(const CommandLine& line, const std::string& name) {
    const auto found = line.options.find(name);
    if (found == line.options.end()) return std::nullopt;
    return found->second;
}

// Values not given stay unset and nothing is checked here: BuildPlayerFile does that through
// CheckedIdentity, to which it also hands the movie's or bundle's name.
vorlenta::pack::PlayerIdentity IdentityOf(const CommandLine& line) {
    vorlenta::pack::PlayerIdentity identity;
    if (const auto icon = line.Path("--icon")) identity.icon = icon->native();
    identity.title = Optional(line, "--title");
    identity.version = Optional(line, "--version");
    identity.company = Optional(line, "--company");
    identity.description = Optional(line, "--description");
    identity.copyright = Optional(line, "--copyright");
    return identity;
}

// Fills in all but the stub, which Build chooses, so that one request can serve several targets.
BuildRequest RequestOf(const CommandLine& line) {
    BuildRequest request;
    request.movie = line.Path("--movie");
    request.bundle = line.Path("--bundle");
    request.content = line.Path("--content");
    request.filesBeside = line.Has("--files-beside");
    request.identity = IdentityOf(line);
    if (request.bundle && (request.movie || request.content)) {
        throw UsageError(
            "--bundle names its own movie and content: give neither --movie nor "
            "--content with it");
    }
    if (request.content && !request.movie) throw UsageError("--content needs --movie");
    // From here on exactly one of bundle and movie is set. BuildPlayerFile relies on it: without a
    // bundle it dereferences the movie unasked.
    if (!request.bundle && !request.movie) throw UsageError("--movie is missing");
    request.output = PathFromUtf8(Required(line, "--output"));
    return request;
}

void Build(const CommandLine& line) {
    const bool named = line.options.contains("--stub");
    const auto target = line.options.find("--target");
    // The two sides are equal when both options are given or neither is. Past this check, target
    // can be dereferenced whenever named is false.
    if (named == (target != line.options.end())) {
        throw UsageError("give either --target or --stub");
    }
    BuildRequest request = RequestOf(line);
    if (named) {
        request.stub = PathFromUtf8(line.options.at("--stub"));
        BuildPlayerFile(request);
        return;
    }
    // Tested before ParseStubTarget because "all" stands for several targets and not for one
    // StubTarget.
    if (target->second == "all") {
        BuildForEveryPlatform(std::move(request));
        return;
    }
    const auto platform = ParseStubTarget(target->second);
    if (!platform) {
        throw UsageError("unknown target " + target->second +
                         " (linux, windows, windows-x64, all)");
    }
    const auto stub = OpenTargetStub(*platform);
    request.stub = stub->Path();
    BuildPlayerFile(request);
}

ExitStatus Run(std::string_view command, const std::vector<std::string_view>& args) {
    if (command == "--help" || command == "-h") {
        std::cout << "Usage:\n"
                  << BuildUsage << InfoUsage << ExtractUsage << LicensesUsage << CommonUsage;
        return ExitStatus::Success;
    }
    // This holds only for the first argument: after build, --version is an option that takes the
    // player file's version.
    if (command == "--version") {
        std::cout << "vorlenta-pack " VORLENTA_VERSION "\n";
        return ExitStatus::Success;
    }
    struct Command {
        std::string_view name;
        std::string_view usage;
        std::vector<std::string_view> options;
        std::vector<std::string_view> flags;
    };
    // A new command needs a row here and a branch below, since whatever passes all the branches is
    // handled as licenses.
    const Command commands[] = {
        {"build",
         BuildUsage,
         {"--target", "--stub", "--movie", "--bundle", "--content", "--output", "--icon", "--title",
          "--version", "--company", "--description", "--copyright"},
         {"--files-beside"}},
        {"info", InfoUsage, {}, {}},
        {"extract", ExtractUsage, {"--bundle"}, {}},
        {"licenses", LicensesUsage, {}, {}},
    };
    const auto* found = std::find_if(std::begin(commands), std::end(commands),
                                     [command](const Command& c) { return c.name == command; });
    if (found == std::end(commands)) throw UsageError("unknown command " + std::string(command));
    const CommandLine line = ParseCommandLine(args, found->options, found->flags);
    if (line.help) {
        std::cout << "Usage:\n" << found->usage;
        return ExitStatus::Success;
    }

    if (command == "build") {
        ExpectOperands(line, 0, command);
        Build(line);
        return ExitStatus::Success;
    }
    if (command == "info") {
        ExpectOperands(line, 1, command);
        PrintMovieInfo(PathFromUtf8(line.operands[0]), std::cout);
        return ExitStatus::Success;
    }
    // With --bundle the folder is the option's value, which leaves one operand. This branch must
    // come before the plain extract, which would ask for two files and ignore the option.
    if (command == "extract" && line.options.contains("--bundle")) {
        ExpectOperands(line, 1, command);
        const std::string_view file = line.operands[0];
        if (!ExtractBundle(PathFromUtf8(file), PathFromUtf8(line.options.at("--bundle")))) {
            std::cerr << "vorlenta-pack: " << file << " carries no bundle\n";
            return ExitStatus::NoMovie;
        }
        return ExitStatus::Success;
    }
    if (command == "extract") {
        ExpectOperands(line, 2, command);
        const auto& [file, output] = std::pair(line.operands[0], line.operands[1]);
        const auto outputPath = PathFromUtf8(output);
        // Refuses a folder or a device as the output before any extraction starts.
        CheckOutputFile(outputPath);
        if (!ExtractEmbeddedMovie(PathFromUtf8(file), outputPath)) {
            std::cerr << "vorlenta-pack: " << file << " carries no movie\n";
            return ExitStatus::NoMovie;
        }
        return ExitStatus::Success;
    }
    // Only licenses gets this far: the table lookup has turned away unknown names, and the
    // branches above return.
    ExpectOperands(line, 0, command);
    std::cout << ThirdPartyNotices();
    return ExitStatus::Success;
}

}  // namespace

// Rethrows the exception to learn its type, so the pointer must not be null. The handlers are
// tried in order, and std::bad_alloc has to come before std::exception, its base. An exception of
// a type not derived from std::exception passes on to the caller.
std::string DescribeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const UsageError& error) {
        return std::string(error.what()) + " (see vorlenta-pack --help)";
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    }
}

int RunPackCommandLine(const std::vector<std::string>& args) {
    try {
        if (args.empty()) throw UsageError("no command given");
        const ExitStatus status =
            Run(args[0], std::vector<std::string_view>(args.begin() + 1, args.end()));
        // Buffered output may fail only when it is flushed, for example on a full disk. Without
        // this check, cut-off output would still exit with 0; a failure here replaces the
        // command's own status with 2.
        if (!std::cout.flush()) {
            std::cerr << "vorlenta-pack: cannot write the standard output\n";
            return static_cast<int>(ExitStatus::Failure);
        }
        return static_cast<int>(status);
    } catch (...) {
        std::cerr << "vorlenta-pack: " << DescribeFailure(std::current_exception()) << '\n';
    }
    return static_cast<int>(ExitStatus::Failure);
}

}  // namespace vorlenta::pack
