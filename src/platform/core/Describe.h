#pragma once
// Words for messages about files and their contents.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// `bytes` fit for a terminal or a log line: printable UTF-8 stays as it is; control bytes, invalid
// UTF-8 and backslashes are written as escapes (\n, \t, \xNN, \\), so a damaged file cannot put raw
// bytes on the player's terminal.
std::string Printable(std::string_view bytes);

// Why `file` cannot be read as a file: "" when it can; otherwise "the file does not exist",
// "it is a directory, not a file", "it is a link to nothing", "the file cannot be read (permission
// denied)", ...
std::string WhyNotReadable(const std::filesystem::path& file);

} // namespace platform
