#pragma once

namespace vesk::FileSizeLimitSignal {

// A write past the user's file-size limit (`ulimit -f`, RLIMIT_FSIZE) raises SIGXFSZ, whose default
// action ends the process on the spot, with the capture or recording being written. Caught (and
// not ignored, which programs started from here would inherit), the write fails with EFBIG
// instead and takes the road of a full disk: the recording is cut short and kept, a file written
// atomically keeps its old contents. Installed once, before anything is written; any thread.
void install();

}  // namespace vesk::FileSizeLimitSignal
