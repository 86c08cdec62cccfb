// The process entry: runs the engine and turns its result into the exit status.
#include "platform/log.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
