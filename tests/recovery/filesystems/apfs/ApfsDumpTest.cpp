/*
 * Checks the text listings of bytes and names, and the password prompt, against exact expected
 * output. The listings write to string streams. The prompt is tried first on a pipe, which it must
 * refuse, and then on a pseudo-terminal where a second thread does the typing.
 */
#include "recovery/filesystems/apfs/ApfsDump.h"
#include "recovery/filesystems/apfs/TerminalPassword.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(ApfsDump, ListingsOfBytesAndNames)
{
    // The values sit on the edges of printable ASCII: space and ~ are shown as they are, while
    // 0x1F, 0x7F and 0x80 turn into dots.
    const uint8_t bytes[20] = {'A', 'P', 'F', 'S', 0, 1, 0x7F, 0xFF, 'z', ' ', '~', 0x1F,
                               0x80, 'k', 'e', 'y', 's', 0xAB, 0xCD, 0xEF};
    const struct
    {
        // A short line is padded with three columns for each missing byte, so the text column
        // stays aligned: 4 bytes of 8 leave 12 extra spaces.
        size_t length;
        size_t perLine;
        const char* expected;
    } cases[] = {
        {0, 16, ""},
        {4, 8, "0000: 41 50 46 53             - APFS\n"},
        {20, 16,
         "0000: 41 50 46 53 00 01 7F FF 7A 20 7E 1F 80 6B 65 79 - APFS....z ~..key\n"
         "0010: 73 AB CD EF                                     - s...\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        DumpHex(out, bytes, c.length, c.perLine);
        EXPECT_EQ(out.str(), c.expected) << c.length;
    }

    std::ostringstream buffer;
    DumpBuffer(buffer, bytes, 4, "superblock");
    // The 36 spaces stand for 12 missing bytes, which means DumpBuffer lists 16 bytes to a line.
    EXPECT_EQ(buffer.str(), "dumping superblock\n0000: 41 50 46 53 " + std::string(36, ' ') + "- APFS\n");

    std::ostringstream name;
    dump_utf8(name, "caf\xC3\xA9");
    // The numbers are code points and not bytes: C3 A9 decodes to E9, and the name follows
    // unchanged.
    EXPECT_EQ(name.str(), "63 61 66 E9 caf\xC3\xA9\n");
    std::ostringstream points;
    const char32_t cps[] = {U'A', 0x301, 0x1F600, U'~'};
    dump_utf32(points, cps, 4);
    EXPECT_EQ(points.str(), "41 301 1F600 7E A..~\n");
    // The stream's own format is left as it was.
    std::ostringstream after;
    // Were the stream still in hexadecimal, 255 would come out as two letters.
    DumpHex(after, bytes, 1, 4);
    after << 255;
    EXPECT_EQ(after.str().substr(after.str().size() - 4), "\n255");
}

// Not a terminal: nothing is read. A terminal: the line is read with the echo
// off, and the terminal's settings come back afterwards.
TEST(ApfsDump, GetPasswordReadsALineWithTheEchoOff)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], "secret\n", 7), 7);
    std::string password = "untouched";
    std::ostringstream out;
    EXPECT_FALSE(GetPassword(password, pipeFds[0], out));
    EXPECT_EQ(password, "untouched");
    EXPECT_EQ(out.str(), "");
    // Reading all 7 bytes back shows that the refused call took nothing from the pipe.
    char left[8] = {};
    EXPECT_EQ(read(pipeFds[0], left, 7), 7) << "the line was consumed";
    close(pipeFds[0]);
    close(pipeFds[1]);

    // The master end plays the keyboard and screen, and the slave end is the terminal handed to
    // GetPassword. O_NOCTTY keeps either from becoming the test's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // The typist waits for the echo to go off, which means something only if it starts on.
    ASSERT_TRUE(before.c_lflag & ECHO);

    std::thread typist([master, slave] {
        // Types once the echo is off, as a person would after the prompt.
        termios now{};
        while (tcgetattr(slave, &now) == 0 && (now.c_lflag & ECHO))
            std::this_thread::yield();
        // The two-byte letter and the space must both survive; the length passed to write leaves
        // out the terminating zero.
        const char line[] = "p\xC3\xA4ss word\n";
        (void)!write(master, line, sizeof line - 1);
    });
    ASSERT_TRUE(GetPassword(password, slave, out));
    typist.join();
    EXPECT_EQ(password, "p\xC3\xA4ss word");
    // The typed Enter is not echoed, so GetPassword ends the line itself.
    EXPECT_EQ(out.str(), "\n");
    termios restored{};
    ASSERT_EQ(tcgetattr(slave, &restored), 0);
    EXPECT_EQ(restored.c_lflag, before.c_lflag);
    // Nothing of the password came back on the terminal.
    fcntl(master, F_SETFL, O_NONBLOCK);
    // With the master non-blocking, an empty terminal gives n <= 0 instead of a wait.
    char echoed[64];
    const ssize_t n = read(master, echoed, sizeof echoed);
    EXPECT_TRUE(n <= 0 || std::string(echoed, static_cast<size_t>(n)).find("ss word") == std::string::npos);
    close(slave);
    close(master);
}

} // namespace
