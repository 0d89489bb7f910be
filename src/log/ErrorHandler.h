// The one reporting facility: console and log-file lines, process exit on fatal errors,
// and the error states of OpenGL, SDL2 and SDL_ttf turned into log lines and texts.
#pragma once

#include <string>

class ErrorHandler {
public:
    // A fixed underlying type: a caller's out-of-range value is reported, not undefined.
    enum message_type : int { INFORM = 0, WARN = 1, FATAL = 2, NORMAL_EXIT = 3 };
    enum exit_type { EH_NORMAL = 0, EH_ERROR = 1 };
    enum stream_ready { EH_READY = 0, EH_NOT_READY = 1 };

    static const std::string LOG_FILE_NAME;
    // The log is moved aside to this one older file when it grows past OLD_LOG_FILE_SIZE bytes,
    // so that a slot that lives for weeks of starts keeps at most twice that.
    static const std::string OLD_LOG_FILE_NAME;
    static const long OLD_LOG_FILE_SIZE = 1L << 20;

    ErrorHandler();
    virtual ~ErrorHandler();

    // Creates the log file empty.
    static void initialise();

    // Writes one message to the console and the log file; does not return for FATAL and NORMAL_EXIT.
    static void record(std::string message, message_type type);

    // From now on every message goes to standard error only, for when the log file's folder has
    // been emptied (the task's slot once the task has ended): no log file is made there again.
    static void useStandardErrorOnly();

    // Writes `message` as a FATAL record does and ends the process at once, without the atexit
    // handlers: for when one of them would hang (SDL_Quit on a display that has gone).
    static void recordFatalAndLeave(const std::string& message);

    // Called with the message of a FATAL record once it is logged, before the process ends (the
    // Windows program shows it to a user who is watching); none by default.
    using FatalNotifier = void (*)(const std::string& message);
    static void setFatalNotifier(FatalNotifier notifier);

    // Drains the OpenGL error queue, one WARN line per error; true when any was pending.
    static bool check_OpenGL_Error();
    static void check_OpenGL_Error(const char* file, int line);

    static const std::string& check_SDL2_Error(const char* file, int line);
    static const std::string& check_SDL2_TTF_Error();

    static std::string convertGLstring(const unsigned char* text);

private:
    static bool standardErrorOnly;
    static std::string last_SDL2_error;
    static std::string last_SDL2_TTF_error;
    static FatalNotifier s_fatalNotifier;
};
