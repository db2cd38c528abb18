/*
 * Builds the texts that messages need about files. Printable rewrites a string in one pass, byte
 * by byte or one UTF-8 sequence at a time. WhyNotReadable goes from the kind of file to a real
 * attempt to open it, and returns the first reason it meets.
 */
#include "platform/core/Describe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

std::string Printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Takes an unsigned char so that a high byte prints as two digits, such as \xff, and is not
    // sign-extended.
    auto escape = [&out](unsigned char b) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", b);
        out += buf;
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\n') out += "\\n", ++i;
        else if (b == '\t') out += "\\t", ++i;
        else if (b == '\\') out += "\\\\", ++i;
        else if (b < 0x20 || b == 0x7f) escape(b), ++i;
        else if (b < 0x80) out += static_cast<char>(b), ++i;
        else {
            // One whole, shortest-form UTF-8 sequence that is not a C1 control, or an escape.
            const std::size_t len = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
            // The length check comes before any continuation byte is read, so a sequence cut off
            // by the end of the text is escaped. Lead bytes 0xc0 and 0xc1 could only begin
            // overlong forms.
            bool ok = len > 0 && i + len <= bytes.size() && b >= 0xc2 && b <= 0xf4;
            for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(bytes[i + k]) & 0xc0) == 0x80;
            if (ok && len == 2 && b == 0xc2 && static_cast<unsigned char>(bytes[i + 1]) < 0xa0) ok = false; // C1
            // After 0xe0, a second byte below 0xa0 would encode less than U+0800, which fits in
            // two bytes; the 0xf0 test does the same for U+10000 and three bytes.
            if (ok && len == 3 && b == 0xe0 && static_cast<unsigned char>(bytes[i + 1]) < 0xa0) ok = false;
            if (ok && len == 4 && b == 0xf0 && static_cast<unsigned char>(bytes[i + 1]) < 0x90) ok = false;
            if (ok) {
                out.append(bytes.substr(i, len));
                i += len;
            } else {
                // Only the lead byte is given up, and the scan resumes right behind it: 0xe2
                // followed by 'A' becomes \xe2A.
                escape(b);
                ++i;
            }
        }
    }
    return out;
}

std::string WhyNotReadable(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    // Tested before `ec`, which can be set for a missing file too. status() follows links, so a
    // dangling one also lands here, and symlink_status() tells the two apart.
    if (st.type() == fs::file_type::not_found) {
        std::error_code linkEc;
        if (fs::is_symlink(fs::symlink_status(file, linkEc))) return "it is a link to nothing";
        return "the file does not exist";
    }
    if (ec) return "the file cannot be reached (" + ec.message() + ")";
    if (st.type() == fs::file_type::directory) return "it is a directory, not a file";
    switch (st.type()) {
    case fs::file_type::regular: break;
    case fs::file_type::fifo: return "it is a FIFO (a named pipe), not a plain file";
    case fs::file_type::character:
    case fs::file_type::block: return "it is a device, not a plain file";
    case fs::file_type::socket: return "it is a socket, not a plain file";
    default: return "it is not a plain file";
    }
    // Without blocking: a file that turned into a pipe since the look above must not hold the game.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, since building the string could overwrite errno.
        const int err = errno;
        return std::string("the file cannot be read (") + (err == EACCES ? "permission denied" : std::strerror(err)) + ")";
    }
    ::close(fd);
    return {};
}

} // namespace platform
