/*
 * Works on a changed copy of the terminal settings, so the saved ones can be put back.
 */
#include "recovery/filesystems/apfs/TerminalPassword.h"

#include <termios.h>
#include <unistd.h>

bool GetPassword(std::string& password, int fd, std::ostream& out)
{
    termios saved{};
    if (tcgetattr(fd, &saved) != 0)
        return false;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH discards input typed ahead while echo was still on.
    if (tcsetattr(fd, TCSAFLUSH, &quiet) != 0)
        return false;
    password.clear();
    char c = 0;
    // End of input or a read error also ends the line.
    while (read(fd, &c, 1) == 1 && c != '\n')
        password += c;
    tcsetattr(fd, TCSAFLUSH, &saved);
    out << '\n';
    return true;
}
