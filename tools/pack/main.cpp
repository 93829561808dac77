// vorlenta-pack: makes, inspects and unpacks Vorlenta player files.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "movie/embedded_movie.hpp"
#include "movie/failure.hpp"
#include "pack_commands.hpp"
#include "stub_location.hpp"
#include "third_party_notices.hpp"

namespace {

// Each command has its own text, so Run can print one for COMMAND --help and all of them for
// --help. An option described here must also stand in the command's row in Run, or
// ParseCommandLine refuses it.
constexpr std::string_view BuildUsage =
    "  vorlenta-pack build (--target PLATFORM | --stub STUB) --movie MOVIE.swf -o OUT\n"
    "  vorlenta-pack build (--target PLATFORM | --stub STUB) --movie MOVIE.swf --content DIR -o "
    "OUT\n"
    "  vorlenta-pack build (--target PLATFORM | --stub STUB) --bundle DIR|FILE.ruf -o OUT\n"
    "      Write OUT: the player stub with the movie appended. --target linux, windows (32-bit)\n"
    "      or windows-x64 takes the installed stub of that platform, else the one in the build\n"
    "      tree; --stub names a stub file. A movie already in the stub is replaced.\n"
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
constexpr std::string_view CommonUsage =
    "  vorlenta-pack --help | --version | COMMAND --help\n"
    "\n"
    "-- ends the options: what follows is a file name even if it starts with -.\n"
    "Exit status: 0 on success, 1 when FILE carries no movie or no bundle (extract), 2 on any\n"
    "error.\n";

// The values are the process's exit status, as the usage text promises, so scripts may depend on
// them. In this file a bare Failure is this enumerator, which is why the exception class is
// written vorlenta::Failure.
enum ExitStatus { Success = 0, NoMovie = 1, Failure = 2 };

// A mistake in the command line itself, as opposed to a failure while working; main adds a pointer
// to --help for these alone.
class UsageError : public vorlenta::Failure {
public:
    using vorlenta::Failure::Failure;
};

struct CommandLine {
    // Keys keep their dashes, and -o is stored as "--output".
    std::map<std::string, std::string> options;  // by long name
    std::vector<std::string> flags;
    // Views of the program's arguments, not copies; those outlive the run.
    std::vector<std::string_view> operands;
    bool help = false;

    bool Has(std::string_view flag) const {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }
    // Tells an option that was not given (nullopt) from one given an empty value, as in
    // "--movie=", which yields an empty path.
    std::optional<std::filesystem::path> Path(const std::string& name) const {
        const auto found = options.find(name);
        if (found == options.end()) return std::nullopt;
        return found->second;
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
        // Comes first, so that after "--" even "--help" is an operand. A lone "-" is one as well.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after this, so an unknown option beside --help is still an error.
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        std::optional<std::string_view> value;
        // Only the first "=" splits: "--title=a=b" gives the value "a=b". The short form is not
        // split, so "-o=x" ends as an unknown argument.
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        // Renamed before the lookups, so -o together with --output counts as given twice.
        const std::string name = arg == "-o" ? "--output" : std::string(arg);
        if (std::find(flagNames.begin(), flagNames.end(), name) != flagNames.end()) {
            if (value) throw UsageError(name + " takes no value");
            if (line.Has(name)) throw UsageError(name + " is given twice");
            line.flags.push_back(name);
            continue;
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            throw UsageError("unknown argument " + std::string(arg));
        }
        // The next argument is taken whatever it looks like: "--title -x" gives "-x". The ++i also
        // makes the loop pass over it. "--title=" does not come here, since its empty value is
        // already set.
        if (!value) {
            if (++i == args.size()) throw UsageError(std::string(arg) + " needs a value");
            value = args[i];
        }
        // emplace leaves an existing entry alone and reports false, which is how a repeated option
        // is noticed.
        if (!line.options.emplace(name, *value).second) {
            throw UsageError(name + " is given twice");
        }
    }
    return line;
}

// Also called with 0, so a stray file name after build or licenses is an error instead of being
// ignored.
void ExpectOperands(const CommandLine& line, std::size_t count, std::string_view command) {
    if (line.operands.size() != count) {
        throw UsageError(std::string(command) + " takes " + std::to_string(count) +
                         (count == 1 ? " file" : " files"));
    }
}

// The reference points into line.options and is good for as long as `line` lives.
const std::string& Required(const CommandLine& line, const std::string& name) {
    const auto found = line.options.find(name);
    if (found == line.options.end()) throw UsageError(name + " is missing");
    return found->second;
}

std::filesystem::path StubOf(const CommandLine& line) {
    const bool named = line.options.contains("--stub");
    const auto target = line.options.find("--target");
    // The two sides are equal when both options are given and when neither is, so one test refuses
    // both cases. Below it exactly one is present, which makes target->second valid once --stub is
    // ruled out.
    if (named == (target != line.options.end())) {
        throw UsageError("give either --target or --stub");
    }
    if (named) return line.options.at("--stub");
    const auto platform = vorlenta::pack::ParseStubTarget(target->second);
    if (!platform) {
        throw UsageError("unknown target " + target->second + " (linux, windows, windows-x64)");
    }
    // On Linux /proc/self/exe links to the running program, so FindStub gets the folder the
    // program really lies in, whatever the current folder or the way it was called.
    return vorlenta::pack::FindStub(*platform,
                                    std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

std::optional<std::string> Optional(const CommandLine& line, const std::string& name) {
    const auto found = line.options.find(name);
    if (found == line.options.end()) return std::nullopt;
    return found->second;
}

// Options not given stay nullopt rather than becoming empty text, so later code can tell the two
// apart. No defaults are filled in here.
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

// Answers the bare --help and --version, finds the command's row, parses the arguments by it, and
// only then runs the command. Mistakes leave as UsageError; NoMovie is returned only by the two
// forms of extract.
ExitStatus Run(std::string_view command, const std::vector<std::string_view>& args) {
    if (command == "--help" || command == "-h") {
        std::cout << "Usage:\n"
                  << BuildUsage << InfoUsage << ExtractUsage << LicensesUsage << CommonUsage;
        return Success;
    }
    if (command == "--version") {
        std::cout << "vorlenta-pack " VORLENTA_VERSION "\n";
        return Success;
    }
    struct Command {
        std::string_view name;
        std::string_view usage;
        std::vector<std::string_view> options;
        std::vector<std::string_view> flags;
    };
    // A row decides what the parser accepts, so "info --output x" is refused as unknown. In
    // build's row --version takes a value, which is apart from the bare --version handled above.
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
    // Before the operands and required options are checked, so "build --help" works with nothing
    // else given.
    if (line.help) {
        std::cout << "Usage:\n" << found->usage;
        return Success;
    }

    if (command == "build") {
        ExpectOperands(line, 0, command);
        vorlenta::pack::BuildRequest request;
        request.movie = line.Path("--movie");
        request.bundle = line.Path("--bundle");
        request.content = line.Path("--content");
        request.filesBeside = line.Has("--files-beside");
        request.identity = IdentityOf(line);
        // The combinations are settled before the stub is looked up and BuildPlayerFile is called,
        // so a contradictory command line writes nothing. Past these tests the request has either
        // a bundle alone, or a movie with or without content.
        if (request.bundle && (request.movie || request.content)) {
            throw UsageError(
                "--bundle names its own movie and content: give neither --movie nor "
                "--content with it");
        }
        if (request.content && !request.movie) throw UsageError("--content needs --movie");
        if (!request.bundle && !request.movie) throw UsageError("--movie is missing");
        request.output = Required(line, "--output");
        request.stub = StubOf(line);
        vorlenta::pack::BuildPlayerFile(request);
        return Success;
    }
    if (command == "info") {
        ExpectOperands(line, 1, command);
        vorlenta::pack::PrintMovieInfo(line.operands[0], std::cout);
        return Success;
    }
    // Stands before the plain extract, which has the same command name. Here the output is the
    // option's value, so only one operand is left.
    if (command == "extract" && line.options.contains("--bundle")) {
        ExpectOperands(line, 1, command);
        const std::string_view file = line.operands[0];
        // A false result means the file was examined and carries no bundle. That gives status 1,
        // while real errors arrive as exceptions and give 2.
        if (!vorlenta::pack::ExtractBundle(std::string(file), line.options.at("--bundle"))) {
            std::cerr << "vorlenta-pack: " << file << " carries no bundle\n";
            return NoMovie;
        }
        return Success;
    }
    if (command == "extract") {
        ExpectOperands(line, 2, command);
        const auto& [file, output] = std::pair(line.operands[0], line.operands[1]);
        // The output is checked before the extraction is started.
        vorlenta::pack::CheckOutputFile(output);
        if (!vorlenta::ExtractEmbeddedMovie(std::string(file), std::string(output))) {
            std::cerr << "vorlenta-pack: " << file << " carries no movie\n";
            return NoMovie;
        }
        return Success;
    }
    // Only licenses is left at this point. A command added to the table needs its own branch
    // above, or it would print the notices.
    ExpectOperands(line, 0, command);
    std::cout << vorlenta::pack::ThirdPartyNotices();
    return Success;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Also guards the range below: with a command alone, argv + 2 equals argv + argc and the
        // list is empty, but with fewer arguments it would start past the end.
        if (argc < 2) throw UsageError("no command given");
        const ExitStatus status =
            Run(argv[1], std::vector<std::string_view>(argv + 2, argv + argc));
        // Output may still be buffered. Flushing here lets a full disk or a closed output show as
        // status 2, even when the command itself succeeded.
        if (!std::cout.flush()) {
            std::cerr << "vorlenta-pack: cannot write the standard output\n";
            return Failure;
        }
        return status;
    } catch (const UsageError& error) {
        std::cerr << "vorlenta-pack: " << error.what() << " (see vorlenta-pack --help)\n";
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception too, so this handler has to stand ahead of the general
        // one.
        std::cerr << "vorlenta-pack: out of memory\n";
    } catch (const std::exception& error) {
        std::cerr << "vorlenta-pack: " << error.what() << '\n';
    }
    // Each of the three handlers falls through to here, so a reported error ends with status 2.
    return Failure;
}
