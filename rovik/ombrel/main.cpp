// The application object. Like the program's globals it is constructed
// before every framework global; its constructor touches no framework facility.
#include "rovik/ombrel/firstinit.h"
#include "rovik/ombrel/ombrelapp.h"

COmbrelApp theApp OMBREL_FIRST_INIT;
