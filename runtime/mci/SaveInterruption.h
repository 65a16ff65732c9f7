// Stopping saves that are under way, from a signal handler: the program's SIGTERM, SIGHUP and
// SIGINT handlers call interruptSaves(), and a save that copies its recording checks the flag
// between chunks, so it fails, removes its temporary file and leaves the target as it was.
#pragma once

namespace tv::mci {

// Async-signal-safe: it only sets a lock-free atomic flag. Saves stay refused from then on.
void interruptSaves() noexcept;
bool savesInterrupted() noexcept;

} // namespace tv::mci
