// Words for files and bytes in messages.
#include "platform/core/Describe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <fstream>

#include "support/TempDir.h"

using platform::Printable;
using platform::WhyNotReadable;

// Valid UTF-8 passes through unchanged, while control characters and malformed sequences come out
// as escapes. The backslash is itself doubled, so a file holding a backslash followed by n cannot
// be mistaken for one holding a newline.
TEST(Describe, BytesOfAnyFileReachAMessageOnlyAsPrintableText) {
    struct Case {
        std::string bytes, shown;
    };
    // The row with a NUL gives its length, 3 + 1 + 4 = 8, because a string built from the bare
    // literal would end at "nul".
    const Case cases[] = {
        {"plain text", "plain text"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"}, // UTF-8 stays
        {"a\nb\tc", "a\\nb\\tc"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"\x1b[2J", "\\x1b[2J"}, // a terminal escape
        {"\xff\xfe", "\\xff\\xfe"}, // not UTF-8
        {"\xc3", "\\xc3"}, // cut short
        {"\xc0\xaf", "\\xc0\\xaf"}, // overlong
        {"\xc2\x9b", "\\xc2\\x9b"}, // a C1 control
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.bytes), c.shown);
}

TEST(Describe, APathThatCannotBeReadIsNamedForWhatItIs) {
    TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // checks.
    std::ofstream(dir / "file") << "x";
    std::filesystem::create_directory(dir / "folder");
    // A symlink can be made without its target existing, which allows both this one and the one
    // that points to itself.
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    std::filesystem::create_symlink(dir / "loop", dir / "loop");
    EXPECT_EQ(WhyNotReadable(dir / "file"), "");
    EXPECT_EQ(WhyNotReadable(dir / "missing"), "the file does not exist");
    EXPECT_EQ(WhyNotReadable(dir / "folder"), "it is a directory, not a file");
    // Following the link gives the same "not found" as a missing path; only looking at the link
    // itself tells them apart.
    EXPECT_EQ(WhyNotReadable(dir / "dangling"), "it is a link to nothing");
    EXPECT_NE(WhyNotReadable(dir / "loop").find("cannot be reached"), std::string::npos) << WhyNotReadable(dir / "loop");
    EXPECT_EQ(WhyNotReadable("/dev/null"), "it is a device, not a plain file");
    // A pipe is refused from what it is, at once: opening it to read would wait for a writer.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(WhyNotReadable(dir / "pipe"), "it is a FIFO (a named pipe), not a plain file");
    // Root reads files whatever their permission bits, so the refusal can only be seen as another
    // user.
    if (geteuid() != 0) {
        std::filesystem::permissions(dir / "file", std::filesystem::perms::none);
        EXPECT_EQ(WhyNotReadable(dir / "file"), "the file cannot be read (permission denied)");
    }
}
