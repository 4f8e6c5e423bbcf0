// The table of cases on a Windows host, where the POSIX process helper does
// not build: each run goes through the command interpreter with stdin,
// stdout and stderr redirected to files, so that cmd's own pause meets the
// same spent input. Exit status 1 for a wrong run, 2 for a broken set-up.
#include "verdict_table.hpp"
#include "visible.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

using namespace verdicts;

struct SetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Run {
    int status;
    std::string out;
    std::string err;
};

std::string read_bytes(char const* name)
{
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        throw SetupError(std::string("test setup: cannot read ") + name);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs `command` at the command interpreter on the input bytes.
Run run(std::string const& command, std::string const& input)
{
    if (!(std::ofstream("case.in", std::ios::binary) << input)) {
        throw SetupError("test setup: cannot write case.in");
    }
    // cmd drops the outer pair of quotes and keeps those around the program.
    std::string const line = "\"" + command + " < case.in > case.out 2> case.err\"";
    int const status = std::system(line.c_str());
    if (status == -1) {
        throw SetupError("test setup: no command interpreter");
    }
    return {status, read_bytes("case.out"), read_bytes("case.err")};
}

int check_every_case(std::string const& program)
{
    // What this host's pause says on spent input, in the host's language.
    Run const pause = run("pause", "");
    if (pause.status != 0 || pause.out.empty()) {
        throw SetupError("test setup: cmd's pause gave status " + std::to_string(pause.status) + ", output " +
                         process::visible(pause.out));
    }
    std::size_t failed = 0;
    for (Case const& c : cases) {
        // Named before it runs, so that a run that never ends is named too.
        std::cout << c.name << std::endl;
        Run const got = run(program, c.input);
        std::string const out = dialogue(c.verdict, "\r\n") + pause.out;
        if (got.status != 0 || got.out != out || !got.err.empty()) {
            ++failed;
            std::cout << "FAILED " << c.name << ": input " << process::visible(c.input) << "\n  status "
                      << got.status << ", expected 0\n  stdout " << process::visible(got.out)
                      << "\n    expected " << process::visible(out) << "\n  stderr "
                      << process::visible(got.err) << std::endl;
        }
    }
    std::cout << std::size(cases) - failed << " of " << std::size(cases) << " cases passed\n";
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " PARITE_EXE\n";
        return 2;
    }
    try {
        // cmd reads a forward slash as the start of an option.
        return check_every_case("\"" + std::filesystem::path(argv[1]).make_preferred().string() + "\"");
    } catch (SetupError const& error) {
        std::cout << error.what() << "\n";
        return 2;
    }
}
