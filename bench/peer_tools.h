// The command-line peers a benchmark measures beside itself: a figure whose
// peer is missing or failed is no figure, so each of these ends the program
// with a message instead of letting a ratio be printed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace yomiku::bench {

// text as one word of a shell command line.
std::string ShellQuoted(std::string_view text);

// Every tool must be on the PATH.
void RequirePeers(const char* benchmark, std::initializer_list<const char*> tools);

// Runs a shell command once, untimed, with every command of its pipe checked
// (bash's pipefail); the timed runs then go through the plain shell.
void CheckPeer(const char* benchmark, const std::string& command);

// Runs a shell command, as a timed run does; it must succeed.
void RunPeer(const char* benchmark, const std::string& command);

// Runs a program (found on the PATH) with its arguments and no shell between,
// its output to /dev/null; it must succeed. Two programs whose starts are
// compared are each run so: a shell's start, a millisecond, would hide a
// third of either.
void RunDirect(const char* benchmark, const std::vector<std::string>& argv);

}  // namespace yomiku::bench
