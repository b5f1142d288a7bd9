// vn480-controller: the VN480-TH logger controller's window program.

#include "shell/controller_main.h"

int main(int argc, char **argv)
{
    return RunController(argc, argv);
}
