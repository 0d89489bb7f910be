// Does to the graphics program what BOINC's Windows screensaver and a launcher do, under Wine,
// for tests/windows/test_WindowsProgram.cpp; prints what it saw as "name=value" lines.
//   window SECONDS   finds the window of class BOINC_app, waits (at most SECONDS) until it is
//                    the foreground window with the cursor hidden, prints those two and whether
//                    it is topmost, and closes it with WM_CLOSE. Exit code 0, or 2 when no window
//                    is found.
//   dialog SECONDS   finds the program's message box (title "Orvanta"), prints its text and
//                    presses its OK button. Exit code 0, or 2 when none is found.
//   launch SECONDS PROGRAM [ARGUMENTS...]
//                    starts PROGRAM in the current folder, prints its process id, waits for its
//                    window and ends SECONDS after it appeared, printing whether the window is
//                    still there: the launcher whose end the program watches. Exit code 0, or 2
//                    when no window appears within 120 s.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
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
    // As the screensaver ends a graphics application: a WM_CLOSE to the window.
    PostMessageW(window, WM_CLOSE, 0, 0);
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

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if(argv == nullptr || argc < 3) {
        std::fprintf(stderr, "usage: orv_screensaver_probe window|dialog SECONDS | launch SECONDS PROGRAM [ARGS...]\n");
        return 64;
    }
    const std::wstring command = argv[1];
    const double seconds = std::wcstod(argv[2], nullptr);
    if(command == L"window") return closeWindow(seconds);
    if(command == L"dialog") return pressDialogButton(seconds);
    if(command == L"launch" && argc >= 4) return launch(seconds, argc - 3, argv + 3);
    std::fprintf(stderr, "unknown command\n");
    return 64;
}
