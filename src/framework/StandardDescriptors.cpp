#include "StandardDescriptors.h"

#ifdef _WIN32
#include <windows.h>

#include <io.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

bool g_done = false;

#ifdef _WIN32
// A GUI program started without redirection has no console: its streams have no descriptor, or
// the process no standard handle behind them.
bool streamClosed(std::FILE* stream, DWORD standardHandle) {
    const HANDLE handle = GetStdHandle(standardHandle);
    return _fileno(stream) < 0 || handle == nullptr || handle == INVALID_HANDLE_VALUE;
}
#endif

void openClosed() {
#ifdef _WIN32
    std::FILE* const streams[] = {stdin, stdout, stderr};
    const DWORD handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const char* const modes[] = {"r", "w", "w"};
    for(int i = 0; i < 3; ++i) {
        // The stream stays the C runtime's own: only where it goes changes.
        if(streamClosed(streams[i], handles[i])) std::freopen("NUL", modes[i], streams[i]);
    }
#else
    for(int descriptor = 0; descriptor <= 2; ++descriptor) {
        if(::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the lower ones are open by now.
        const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if(opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
#endif
}

// Before the constructors of the program's own static objects, some of which open files.
__attribute__((constructor(101))) void openClosedAtLoad() { StandardDescriptors::openClosedOnNullDevice(); }

} // namespace

void StandardDescriptors::openClosedOnNullDevice() {
    if(g_done) return;
    g_done = true;
    openClosed();
}
