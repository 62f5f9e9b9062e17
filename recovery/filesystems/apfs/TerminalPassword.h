#pragma once

#include <ostream>
#include <string>

// Reads one line from a terminal with its echo switched off, restores the
// terminal and ends the prompt's line on `out`. False, with nothing read,
// when `fd` is not a terminal whose attributes can be changed.
bool GetPassword(std::string& password, int fd, std::ostream& out);
