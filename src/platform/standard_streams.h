// What the process's standard streams are connected to.
#pragma once

namespace quarnel {

// True when standard error is a terminal, where a progress line that is rewritten in
// place can be shown; a file or a pipe gets no such line.
bool StandardErrorIsTerminal();

}  // namespace quarnel
