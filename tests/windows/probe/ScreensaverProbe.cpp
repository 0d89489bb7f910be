// Does to the graphics program what BOINC's Windows screensaver, a user and a launcher do, under Wine,
// for tests/windows/test_WindowsProgram.cpp; prints what it saw as "name=value" lines.
//   window SECONDS   finds the window of class BOINC_app, waits (at most SECONDS) until it is
//                    the foreground window with the cursor hidden, prints those two and whether
//                    it is topmost, and closes it with WM_CLOSE (as a user's close button does).
//                    Exit code 0, or 2 when no window is found.
//   end SECONDS      ends the program as BOINC's screensaver ends its graphics: finds the window
//                    of class BOINC_app, CloseWindow (a minimise), waits a second and kills the
//                    process (TerminateProcess, exit code 99) when it is still running; prints
//                    whether it ended within the second, after how long, and whether it was
//                    killed. Exit code 0, or 2 when no window is found.
//   foreground SECONDS
//                    finds the window of class BOINC_app, takes the foreground with a window of
//                    its own, broadcasts the registered message "BOINCSetForegroundWindow" as
//                    BOINC's screensaver does, and waits (at most SECONDS) for the program's
//                    window to be the foreground one; prints both. Exit code 0, or 2 when no
//                    window is found.
//   count STOPFILE   prints "ready", then every 20 ms counts the top-level windows of class
//                    BOINC_app (shown or not) until the file STOPFILE exists; prints how many
//                    different ones it saw, how many of them were ever visible, and the polls.
//   dialog SECONDS   finds the program's message box (title "Orvanta"), prints its text and
//                    presses its OK button. Exit code 0, or 2 when none is found.
//   launch SECONDS PROGRAM [ARGUMENTS...]
//                    starts PROGRAM in the current folder, prints its process id, waits for its
//                    window and ends SECONDS after it appeared, printing whether the window is
//                    still there: the launcher whose end the program watches. Exit code 0, or 2
//                    when no window appears within 120 s.
//   dpi SECONDS DPI  finds the window of class BOINC_app, sends it WM_DPICHANGED with DPI and the
//                    rectangle Windows would suggest (its client area scaled from 96 DPI to DPI),
//                    waits (at most SECONDS) until its client area has that size, prints the
//                    sizes before, suggested and after, and closes it with WM_CLOSE. Exit code 0,
//                    or 2 when no window is found.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Steps of the polling: the window's state is asked for, not waited out.
const DWORD POLL_MILLISECONDS = 50;

template <typename Condition> bool waitFor(double seconds, Condition condition) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    while(!condition()) {
        if(GetTickCount64() >= end) return false;
        Sleep(POLL_MILLISECONDS);
    }
    return true;
}

bool cursorHidden() {
    CURSORINFO cursor;
    cursor.cbSize = sizeof cursor;
    if(!GetCursorInfo(&cursor)) return false;
    return !(cursor.flags & CURSOR_SHOWING) || cursor.hCursor == nullptr;
}

int closeWindow(double seconds) {
    HWND window = nullptr;
    if(!waitFor(seconds, [&] { return (window = FindWindowW(L"BOINC_app", nullptr)) != nullptr; })) {
        std::printf("window=none\n");
        return 2;
    }
    const auto foreground = [&] { return GetForegroundWindow() == window; };
    const auto topmost = [&] { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    // Topmost comes with the switch to full screen, before the window takes the foreground.
    waitFor(seconds, [&] { return foreground() && cursorHidden(); });
    std::printf("window=found\nforeground=%d\ntopmost=%d\ncursor_hidden=%d\n", foreground(), topmost(), cursorHidden());
    std::fflush(stdout);
    // As a user closes the window (BOINC's screensaver ends it otherwise: see "end").
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

HWND findProgramWindow(double seconds) {
    HWND window = nullptr;
    waitFor(seconds, [&] { return (window = FindWindowW(L"BOINC_app", nullptr)) != nullptr; });
    return window;
}

int endAsTheScreensaverDoes(double seconds) {
    const HWND window = findProgramWindow(seconds);
    if(window == nullptr) {
        std::printf("window=none\n");
        return 2;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    std::printf("window=found\n");
    const ULONGLONG closedAt = GetTickCount64();
    CloseWindow(window);
    // The screensaver's second.
    const bool ended = process != nullptr && WaitForSingleObject(process, 1000) == WAIT_OBJECT_0;
    const ULONGLONG endedAfter = GetTickCount64() - closedAt;
    bool killed = false;
    if(!ended && process != nullptr) killed = TerminateProcess(process, 99) != 0;
    std::printf("ended_within_second=%d\nended_after_ms=%llu\nkilled=%d\n", ended, ended ? endedAfter : 0ull, killed);
    if(process != nullptr) CloseHandle(process);
    return 0;
}

// Runs the probe's own window's messages (it gets the broadcast too) while it waits.
void pumpMessages() {
    MSG message;
    while(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int askToTheForeground(double seconds) {
    const HWND window = findProgramWindow(seconds);
    if(window == nullptr) {
        std::printf("window=none\n");
        return 2;
    }
    WNDCLASSW probeClass = {};
    probeClass.lpfnWndProc = DefWindowProcW;
    probeClass.hInstance = GetModuleHandleW(nullptr);
    probeClass.lpszClassName = L"orv_probe_front";
    RegisterClassW(&probeClass);
    const HWND own = CreateWindowExW(WS_EX_TOPMOST, probeClass.lpszClassName, L"probe", WS_POPUP | WS_VISIBLE, 0, 0,
                                     200, 200, nullptr, nullptr, probeClass.hInstance, nullptr);
    const bool tookIt = waitFor(seconds, [&] {
        pumpMessages();
        SetForegroundWindow(own);
        return GetForegroundWindow() == own;
    });
    std::printf("window=found\nprobe_foreground=%d\n", tookIt);
    // No longer topmost: the program's window may come in front of it again.
    SetWindowPos(own, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const UINT message = RegisterWindowMessageW(L"BOINCSetForegroundWindow");
    PostMessageW(HWND_BROADCAST, message, 0, 0);
    const bool answered = waitFor(seconds, [&] {
        pumpMessages();
        return GetForegroundWindow() == window;
    });
    std::printf("foreground_after=%d\n", answered);
    DestroyWindow(own);
    return 0;
}

int countProgramWindows(const wchar_t* stopFile) {
    std::printf("ready\n");
    std::fflush(stdout);
    std::set<HWND> seen, visible;
    unsigned long polls = 0;
    // At most five minutes; the test ends it much sooner with its file.
    const ULONGLONG end = GetTickCount64() + 300000;
    while(GetFileAttributesW(stopFile) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < end) {
        for(HWND window = FindWindowExW(nullptr, nullptr, L"BOINC_app", nullptr); window != nullptr;
            window = FindWindowExW(nullptr, window, L"BOINC_app", nullptr)) {
            seen.insert(window);
            if(IsWindowVisible(window)) visible.insert(window);
        }
        ++polls;
        Sleep(20);
    }
    std::printf("windows=%zu\nvisible_windows=%zu\npolls=%lu\n", seen.size(), visible.size(), polls);
    return 0;
}

int pressDialogButton(double seconds) {
    HWND dialog = nullptr;
    if(!waitFor(seconds, [&] { return (dialog = FindWindowW(L"#32770", L"Orvanta")) != nullptr; })) {
        std::printf("dialog=none\n");
        return 2;
    }
    // A message box's text is its static control 0xFFFF.
    wchar_t text[2048] = L"";
    GetDlgItemTextW(dialog, 0xFFFF, text, 2048);
    char utf8[4096] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("dialog=found\ntext=%s\n", utf8);
    std::fflush(stdout);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return 0;
}

int launch(double seconds, int argc, wchar_t** argv) {
    std::wstring commandLine;
    for(int i = 0; i < argc; ++i) commandLine += (i > 0 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if(!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("launch=failed %lu\n", GetLastError());
        return 1;
    }
    std::printf("pid=%lu\n", process.dwProcessId);
    std::fflush(stdout);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // However slowly the program starts, it has been running for SECONDS when this ends: the
    // launcher's life is what the program is tested against.
    if(!waitFor(120.0, [] { return FindWindowW(L"BOINC_app", nullptr) != nullptr; })) return 2;
    Sleep(static_cast<DWORD>(seconds * 1000));
    // The program is still there as the launcher ends.
    std::printf("window_at_end=%d\n", FindWindowW(L"BOINC_app", nullptr) != nullptr);
    return 0;
}

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

// Memory at one address in this process and in `process`: whether or not the system copies the
// message's rectangle across, the window's procedure reads the one written.
RECT* sharedRect(HANDLE process, const RECT& rect) {
    // Addresses 64 KB apart from 1 GB up, until one is free in both processes.
    for(ULONG_PTR address = 0x40000000; address < 0x80000000; address += 0x10000) {
        void* wanted = reinterpret_cast<void*>(address);
        void* here = VirtualAlloc(wanted, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if(here != wanted) {
            if(here != nullptr) VirtualFree(here, 0, MEM_RELEASE);
            continue;
        }
        void* there = VirtualAllocEx(process, wanted, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        SIZE_T written = 0;
        if(there == wanted && WriteProcessMemory(process, there, &rect, sizeof rect, &written) &&
           written == sizeof rect) {
            *static_cast<RECT*>(here) = rect;
            return static_cast<RECT*>(here);
        }
        if(there != nullptr) VirtualFreeEx(process, there, 0, MEM_RELEASE);
        VirtualFree(here, 0, MEM_RELEASE);
    }
    std::printf("shared_error=%lu\n", GetLastError());
    return nullptr;
}

int changeDpi(double seconds, int dpi) {
    HWND window = nullptr;
    if(!waitFor(seconds, [&] { return (window = FindWindowW(L"BOINC_app", nullptr)) != nullptr; })) {
        std::printf("window=none\n");
        return 2;
    }
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    const LONG width = MulDiv(client.right, dpi, 96), height = MulDiv(client.bottom, dpi, 96);
    const RECT suggested{frame.left, frame.top, frame.right + width - client.right,
                         frame.bottom + height - client.bottom};
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
    if(process == nullptr) std::printf("open_error=%lu\n", GetLastError());
    RECT* shared = process != nullptr ? sharedRect(process, suggested) : nullptr;
    std::printf("client_before=%ldx%ld\nsuggested=%ldx%ld\nshared=%d\n", client.right, client.bottom, width, height,
                shared != nullptr);
    std::fflush(stdout);
    if(shared == nullptr) return 1;
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(shared));
    waitFor(seconds, [&] {
        GetClientRect(window, &client);
        return client.right == width && client.bottom == height;
    });
    std::printf("client_after=%ldx%ld\n", client.right, client.bottom);
    std::fflush(stdout);
    PostMessageW(window, WM_CLOSE, 0, 0);
    CloseHandle(process);
    return 0;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if(argv == nullptr || argc < 3) {
        std::fprintf(stderr,
                     "usage: orv_screensaver_probe window|end|foreground|dialog SECONDS | count STOPFILE | "
                     "launch SECONDS PROGRAM [ARGS...] | dpi SECONDS DPI\n");
        return 64;
    }
    const std::wstring command = argv[1];
    if(command == L"count") return countProgramWindows(argv[2]);
    const double seconds = std::wcstod(argv[2], nullptr);
    if(command == L"window") return closeWindow(seconds);
    if(command == L"end") return endAsTheScreensaverDoes(seconds);
    if(command == L"foreground") return askToTheForeground(seconds);
    if(command == L"dialog") return pressDialogButton(seconds);
    if(command == L"launch" && argc >= 4) return launch(seconds, argc - 3, argv + 3);
    if(command == L"dpi" && argc >= 4) return changeDpi(seconds, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    std::fprintf(stderr, "unknown command\n");
    return 64;
}
