// The station console.
#include "console/app/ui/ConsoleMain.h"

int main(int argc, char **argv)
{
    return orv::ejecutarConsola(argc, argv);
}
