// The dialogue seen from outside: bytes in, exact bytes out, status 0, and
// one pause call after all output is out.
#include "case_name.hpp"
#include "process.hpp"
#include "test_main.hpp"
#include "verdict_cases.hpp"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

std::vector<Operand> const usage = {
    {"PROGRAM", "the program, e.g. build/dev/libexec/parite/parite, or a command that runs it",
     Kind::command},
    {"ARGUMENTS", "that command's arguments", Kind::word, true},
};

namespace {

using namespace verdicts;

process::Command const& program = operands();

class Verdict : public testing::TestWithParam<Case> {};

TEST_P(Verdict, ExactOutputOnePauseAfterItAndStatusZero)
{
    EXPECT_TRUE(matches(process::run(program, GetParam().input), good_run(dialogue(GetParam().verdict))));
}

INSTANTIATE_TEST_SUITE_P(Dialogue, Verdict, testing::ValuesIn(cases), case_name);

TEST(Dialogue, ArgumentsAreIgnored)
{
    auto command = program;
    command.insert(command.end(), {"--help", "8"});
    EXPECT_TRUE(matches(process::run(command, "7\n"), good_run(dialogue(odd))));
}

// Output that cannot be delivered changes neither the pause step nor the status.
TEST(Dialogue, StatusZeroAndOnePauseWhenOutputFails)
{
    int reader_gone[2];
    ASSERT_EQ(pipe(reader_gone), 0) << "test setup: pipe";
    close(reader_gone[0]);
    int const full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0) << "test setup: /dev/full";
    // A file already at the size limit, which leaves room below it for what
    // a wrapper such as valgrind writes of its own.
    constexpr std::size_t limit = 4096;
    std::FILE* at_limit = std::tmpfile();
    ASSERT_TRUE(at_limit != nullptr) << "test setup: tmpfile";
    ASSERT_EQ(std::fwrite(std::string(limit, 'x').data(), 1, limit, at_limit), limit);
    ASSERT_EQ(std::fflush(at_limit), 0);

    struct Sink {
        char const* name;
        process::Command limit; // runs the program under it
        int stdout_fd;
        std::size_t held; // bytes the sink holds when the pause starts
    };
    Sink const sinks[] = {
        {"reader gone", {}, reader_gone[1], 0},
        {"device full", {}, full, 0},
        {"file over its size limit",
         {"/usr/bin/prlimit", "--fsize=" + std::to_string(limit), "--"},
         fileno(at_limit),
         limit},
    };
    for (Sink const& sink : sinks) {
        SCOPED_TRACE(sink.name);
        auto command = sink.limit;
        command.insert(command.end(), program.begin(), program.end());
        auto const outcome = process::run(command, "7\n", {.stdout_fd = sink.stdout_fd});
        EXPECT_TRUE(matches(outcome, {.out = "", .pause_log = process::one_pause_call(sink.held)}));
    }
    close(reader_gone[1]);
    close(full);
    std::fclose(at_limit);
}

// Signals the caller ignored stay ignored for the pause command, those the
// program catches for itself among them.
TEST(Dialogue, SignalsTheCallerIgnoredStayIgnoredForThePause)
{
    // qemu-user catches a signal the caller ignored, so the host's exec of the
    // command interpreter sets it back to its default, unless the program
    // itself ignores it again, as it does SIGPIPE and SIGXFSZ: under an
    // emulator, only those are tried.
    bool const emulated = !process::emulator.empty();
    std::string const script = std::string("trap '' ") + (emulated ? "" : "HUP ") + "PIPE XFSZ; exec \"$@\"";
    process::Command command = {"/bin/sh", "-c", script, "sh"};
    command.insert(command.end(), program.begin(), program.end());
    std::uint64_t const ignored =
        (emulated ? 0U : 1U << (SIGHUP - 1)) | 1U << (SIGPIPE - 1) | 1U << (SIGXFSZ - 1);
    std::string const out = dialogue(odd);
    EXPECT_TRUE(matches(process::run(command, "7\n"), {out, process::one_pause_call(out.size(), ignored)}));
}

// stdin is an open pipe with nothing in it yet: the prompt must already be out.
TEST(Dialogue, PromptComesBeforeTheProgramWaits)
{
    int input[2];
    int output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0) << "test setup: pipe";
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0) << "test setup: pipe";
    int const err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t const pid =
        process::start(program, process::recording_environment("/dev/null"), input[0], output[1], err);
    close(input[0]);
    close(output[1]);
    close(err);

    std::string shown;
    pollfd ready{output[0], POLLIN, 0};
    while (shown.size() < prompt.size() && poll(&ready, 1, 5000) > 0) {
        char bytes[64];
        ssize_t const got = read(output[0], bytes, sizeof bytes);
        if (got <= 0) {
            break;
        }
        shown.append(bytes, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(process::visible(shown), process::visible(prompt));

    ASSERT_EQ(write(input[1], "7\n", 2), 2);
    close(input[1]);
    EXPECT_EQ(process::wait(pid).exit_status, 0);
    close(output[0]);
}

} // namespace
