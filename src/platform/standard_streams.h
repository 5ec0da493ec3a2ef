// What the process's standard streams are connected to.
#pragma once

#include <optional>

namespace quarnel {

// True when standard error is a terminal, where a progress line that is rewritten in
// place can be shown; a file or a pipe gets no such line.
bool StandardErrorIsTerminal();

// The columns of the terminal standard output is, for an answer redrawn in place; nullopt
// when it is a file or a pipe. A terminal that cannot tell its width counts as 80 wide.
std::optional<int> StandardOutputColumns();

}  // namespace quarnel
