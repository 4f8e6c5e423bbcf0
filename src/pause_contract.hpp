// What the program and the pause stand-in agree on while the pause runs.
//
// The pause sets key mode only in the foreground and gives back the mode it
// found before it stops or ends, whatever stops or ends it. The program stops
// or ends only once the pause has stopped or ended, and then gives back the
// mode it found itself where the terminal still has key mode: the pause
// could not (SIGSTOP, SIGKILL).
//
// The program keeps one end of a socket; the pause finds the other in the
// environment. Each byte is the number of a signal key's signal that the
// terminal sent the job and that the pause may have started too late to see
// (/bin/sh may catch it before it becomes the pause). The end of input is the
// program's end.
#pragma once

#include <termios.h>

namespace pause_contract {

// No line editing, no echo, no signal keys, no extensions.
inline constexpr tcflag_t key_mode_off = ICANON | ECHO | ISIG | IEXTEN;

inline bool is_key_mode(termios const& mode)
{
    return (mode.c_lflag & key_mode_off) == 0;
}

// Names the pause's end of the socket, as a descriptor number.
inline constexpr char job_socket_variable[] = "PARITE_JOB_SOCKET";

} // namespace pause_contract
