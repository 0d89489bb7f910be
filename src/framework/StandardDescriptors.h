// Standard input, output and error as the program finds them at its start. A launcher may start
// it with any of them closed (a desktop entry, a daemon, `prog >&-`): the next file or connection
// opened would then take that number, and log lines would go into the X connection or the log
// file be read as input. A closed one is opened on the null device first.
#pragma once

class StandardDescriptors {
public:
    // Opens each of descriptors 0 to 2 that is closed on /dev/null (NUL on Windows, where the
    // C runtime's standard streams are what counts). Runs by itself before the program's static
    // objects are made; calling it again does nothing more.
    static void openClosedOnNullDevice();
};
