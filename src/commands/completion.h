// Shell completion for bash, zsh and fish, made from the command definitions themselves so
// that it offers exactly the commands and options the program takes.
#pragma once

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace quarnel {

// The completion script of `shell` ("bash", "zsh" or "fish") for the app's commands and
// options; empty for another shell.
std::string CompletionScript(const CLI::App& app, std::string_view shell);

}  // namespace quarnel
