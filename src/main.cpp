#include "shell/VeskMain.h"

int main(int argc, char **argv) { return vesk::runVesk(argc, argv); }
