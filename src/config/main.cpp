// The configuration program.
#include "config/app/ui/ParametrosMain.h"

int main(int argc, char **argv)
{
    return orv::ejecutarParametros(argc, argv);
}
