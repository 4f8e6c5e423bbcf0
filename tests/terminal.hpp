// A pseudo-terminal for the tests: starts a command at it as its controlling
// terminal, types keys, and shows what the terminal displays.
#pragma once

#include "process.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

// A terminal's settings as text, so that a check shows what differs.
std::string settings_text(termios const& settings);

// What a screen shows for output drawn with cursor controls: the text, each
// cursor step forward over empty cells shown as a space, the controls gone.
std::string screen_text(std::string_view output);

// How many processes of the group have not ended (zombies left for a parent
// that does not collect them do not count).
int running_in_group(pid_t group);

// Waits until no process of the group is left; false past the limit.
bool group_gone(pid_t group, std::chrono::milliseconds limit);

// How many of them are stopped.
int stopped_in_group(pid_t group);

// How many read calls the process has made.
long reads_made(pid_t process);

// Waits until the process has made more than `reads` read calls; false past the limit.
bool read_since(pid_t process, long reads, std::chrono::milliseconds limit);

// Waits until none of them is stopped; false past the limit.
bool none_stopped_in_group(pid_t group, std::chrono::milliseconds limit);

// Waits until the process sleeps, so it has run since it was last woken;
// false past the limit.
bool asleep(pid_t process, std::chrono::milliseconds limit);

// Waits until the process sleeps in a timer (nanosleep); false past the limit.
bool in_a_timed_sleep(pid_t process, std::chrono::milliseconds limit);

// The processes of the group with that name, or with another if not `named`.
std::vector<pid_t> named_in_group(pid_t group, std::string const& name, bool named = true);

// The terminal's far side stays open with the test, so that its settings and
// its unread input can still be seen after the program has gone.
class Terminal {
  public:
    enum class Place { foreground, background };

    Terminal();
    ~Terminal();
    Terminal(Terminal const&) = delete;
    Terminal& operator=(Terminal const&) = delete;

    // Starts the command in a session of its own with this terminal as its
    // controlling terminal and standard streams, every signal in its default
    // state and none blocked, and no core dumps; in the
    // background, another process group holds the foreground meanwhile.
    pid_t start(process::Command const& command, process::Environment const& environment,
                Place place = Place::foreground);

    termios settings() const;
    void set_settings(termios const& settings) const;
    // The process group the terminal's foreground is.
    pid_t foreground_group() const;
    // Closes our side, as a terminal window closed: the programs at it see a hang-up.
    void hang_up();
    bool hung_up() const { return master_ < 0; }
    int file_status_flags() const;
    void set_file_status_flags(int flags) const;
    int unread_input() const;

    void type(std::string_view keys) const;

    // Reads what the terminal shows until it ends with `ending`, shown after
    // its first `past` bytes, or the limit.
    void show_until(std::string_view ending, std::chrono::milliseconds limit = std::chrono::seconds(5),
                    std::size_t past = 0);
    // Reads until the screen text ends with `ending`, or the limit.
    void show_on_screen(std::string_view ending, std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Reads what the terminal shows within `wait_ms`; false if nothing came.
    bool show_more(int wait_ms) { return take_output(wait_ms); }

    // Everything shown so far, once output has stopped coming.
    std::string const& shown();
    // Everything shown so far, at once.
    std::string const& shown_now() const { return shown_; }

    // True once the program reading the terminal has turned echo off.
    bool wait_for_echo_off(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // Waits until the settings are these again, or the limit.
    void wait_for_settings(termios const& settings, std::chrono::milliseconds limit) const;

  private:
    bool take_output(int wait_ms);

    int master_ = -1;
    int slave_ = -1;
    std::string shown_;
};

// The stand-in's folder first on PATH, as the run target and an install give
// it; an empty `term` leaves TERM unset.
process::Environment stand_in_environment(std::string const& pause_program, std::string const& term = "dumb",
                                          process::Environment extra = {});

// An interactive shell with job control, as the tests start it: the line it
// is first given where PS1 in the environment sets no prompt, and how it
// says the terminal's settings and the last status. Some keep a mode of
// their own for line editing while they wait at their prompt, some keep
// each job's mode, dash keeps none.
struct ShellKind {
    char const* name;
    process::Command command;
    char const* setup = "";
    char const* stty = "echo \"<$(stty -g)>\"";
    char const* status = "echo \"status=$?\"";
    char const* fg = "fg %1"; // by number: after SIGSTOP and bg, tcsh has no current job
    // Runs later commands in the mode the terminal had when a job stopped:
    // after SIGSTOP, which nothing in the job can act on, that is the job's.
    bool keeps_the_mode_of_a_stop = false;
};

inline ShellKind const bash{"bash", {"/bin/bash", "--norc", "--noprofile", "-i"}};
inline ShellKind const dash{"dash", {"/bin/dash", "-i"}};
inline ShellKind const zsh{"zsh", {"/usr/bin/zsh", "-f", "-i"}};
inline ShellKind const fish{
    "fish",
    {"/usr/bin/fish", "--no-config", "-i", "-C",
     "function fish_prompt; printf 'PROMPT$ '; end; set -g fish_autosuggestion_enabled 0"},
    "",
    "echo \"<$(stty -g)>\"",
    "echo \"status=$status\"",
    "fg"};
inline ShellKind const mksh{"mksh", {"/usr/bin/mksh", "-i"}, "PS1='PROMPT$ '"};
inline ShellKind const ksh93{"ksh93", {"/usr/bin/ksh93", "-i"}};
inline ShellKind const ash{"ash", {"/usr/bin/busybox", "ash", "-i"}};
inline ShellKind const yash{"yash",
                            {"/usr/bin/yash", "-i", "--norcfile", "--noprofile"},
                            "PS1='PROMPT$ '",
                            "echo \"<$(stty -g)>\"",
                            "echo \"status=$?\"",
                            "fg %1",
                            true};
inline ShellKind const tcsh{"tcsh",
                            {"/usr/bin/tcsh", "-f", "-i"},
                            "set prompt='PROMPT$ '",
                            "echo \"<`stty -g`>\"",
                            "echo \"status=$status\""};

class Shell {
  public:
    static constexpr char const* ready = "PROMPT$ ";
    // The program's path reaches the shell in a variable, never as text it parses.
    static inline std::string const start_parite = "\"$PARITE\"";

    // Refuses the set-up where the shell is not installed.
    Shell(Terminal& terminal, ShellKind const& kind, std::string const& parite,
          process::Environment environment);
    ~Shell();
    Shell(Shell const&) = delete;
    Shell& operator=(Shell const&) = delete;

    ShellKind const& kind() const { return kind_; }

    // True once the screen shows a prompt drawn after `mark`, on a line past
    // it where a line was typed there; false past the limit.
    bool prompt_after(std::size_t mark, std::chrono::milliseconds limit = std::chrono::seconds(5),
                      bool line_typed = false);

    // Types a command line and returns what the terminal shows until the next prompt.
    std::string run(std::string const& line);

    // The terminal's settings while the shell waits at its prompt.
    std::string settings_at_prompt();

    // What stty -g says: the settings the shell gives the commands it runs.
    std::string stty();

    // The last command's status, as the shell says it.
    std::string status();

    // Brings the one job to the foreground, and waits until the job has the terminal and runs again;
    // false past the limit.
    bool resume(pid_t job, std::chrono::milliseconds limit = std::chrono::seconds(5));

  private:
    Terminal& terminal_;
    ShellKind const& kind_;
    process::ScratchFolder const own_files_; // removed once the shell has ended
    pid_t pid_;
};
