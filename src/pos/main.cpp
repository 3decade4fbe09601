// The point of sale.
#include "pos/app/ui/TPVMain.h"

int main(int argc, char **argv)
{
    return orv::ejecutarTPV(argc, argv);
}
