// What the host needs for the dialogue to run soundly on it.
#pragma once

namespace host {

// Before the first word: the standard streams as this host needs them.
void prepare_streams();

// Once all output is out: has the host's command interpreter run "pause",
// whatever it makes of it.
void run_pause();

} // namespace host
