#pragma once

namespace vesk {

// The program: a second start hands over to the running one; otherwise class initialisation,
// launch and the event loop. Returns the process exit code.
int runVesk(int argc, char **argv);

}  // namespace vesk
