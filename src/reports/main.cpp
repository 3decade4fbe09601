// The listings program.
#include "reports/ui/ReportsMain.h"

int main(int argc, char **argv)
{
    return orv::ejecutarReports(argc, argv);
}
