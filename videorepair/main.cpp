/*
 * Passes the process arguments to DeravidivMain and returns its result as the exit code.
 */
#include "videorepair/shell/VideoRepairStart.h"

int main(int argc, char* argv[])
{
    return DeravidivMain(argc, argv);
}
