// Zintor: parses the options and runs the engine.
#include "platform/app/Program.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv); }
