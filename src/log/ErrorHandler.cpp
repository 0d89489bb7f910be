// Every report of the program passes through here; see ErrorHandler.h.
#include "ErrorHandler.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

const std::string ErrorHandler::LOG_FILE_NAME("orvss_stderr.txt");
const std::string ErrorHandler::OLD_LOG_FILE_NAME("orvss_stderr.old");
bool ErrorHandler::standardErrorOnly = false;
std::string ErrorHandler::last_SDL2_error;
std::string ErrorHandler::last_SDL2_TTF_error;
ErrorHandler::FatalNotifier ErrorHandler::s_fatalNotifier = nullptr;

namespace {

const char* glErrorDescription(GLenum code) {
    switch(code) {
    case GL_INVALID_ENUM: return "An unacceptable value is specified for an enumerated argument";
    case GL_INVALID_VALUE: return "A numeric argument is out of range";
    case GL_INVALID_OPERATION: return "The specified operation is not allowed in the current state";
    case GL_STACK_OVERFLOW:
        return "An attempt has been made to perform an operation that would cause an internal stack to overflow";
    case GL_STACK_UNDERFLOW:
        return "An attempt has been made to perform an operation that would cause an internal stack to underflow";
    case GL_OUT_OF_MEMORY: return "There is not enough memory left to execute the command";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "The framebuffer object is not complete";
    default: return nullptr;
    }
}

// The folder in which this process made the log file; empty when none, or when the log was moved
// aside by us. A log that has gone from there since was removed by someone else (the client
// emptying the task's slot) and is not made again.
std::string g_logFolder;

std::string currentFolder() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// True when a line may go to the log file: it is there, or making it is ours to do.
bool mayOpenLog() {
    std::error_code error;
    if(std::filesystem::exists(ErrorHandler::LOG_FILE_NAME, error)) return true;
    const std::string here = currentFolder();
    if(!g_logFolder.empty() && here == g_logFolder) return false;
    g_logFolder = here;
    return true;
}

// A message with its type's prefix to standard error alone; does not return for FATAL and NORMAL_EXIT.
void recordToStandardError(const std::string& message, ErrorHandler::message_type type) {
    static const char* const prefixes[] = {"INFO : ", "WARN : ", "FATAL EXIT: ", "NORMAL EXIT : "};
    const bool known = type >= ErrorHandler::INFORM && type <= ErrorHandler::NORMAL_EXIT;
    std::cerr << (known ? prefixes[type] : "") << message << std::endl;
    if(type == ErrorHandler::FATAL) std::exit(ErrorHandler::EH_ERROR);
    if(type == ErrorHandler::NORMAL_EXIT) std::exit(ErrorHandler::EH_NORMAL);
}

// True when the log stream opened; says so on standard error otherwise.
bool logReady(const std::ofstream& log) {
    if(log.is_open()) return true;
    std::cerr << "Could not open '" << ErrorHandler::LOG_FILE_NAME << "' for writing !!" << std::endl;
    return false;
}

// The report of a message type that record() does not know.
std::string unknownTypeText(int type, const std::string& message) {
    return "ErrorHandler::record() - default switch case reached ! \n"
           "switch variable value = " +
           std::to_string(type) + "\nMessage string passed = '" + message + "'\n";
}

// Closes the log; one that has grown past the limit replaces the older file.
void closeLog(std::ofstream& log) {
    if(!log.is_open()) return;
    const bool tooLong = log.tellp() > static_cast<std::streamoff>(ErrorHandler::OLD_LOG_FILE_SIZE);
    log.close();
    if(!tooLong) return;
#ifdef _WIN32
    // Windows renames nothing over an existing file.
    std::remove(ErrorHandler::OLD_LOG_FILE_NAME.c_str());
#endif
    std::rename(ErrorHandler::LOG_FILE_NAME.c_str(), ErrorHandler::OLD_LOG_FILE_NAME.c_str());
    g_logFolder.clear();
}

} // namespace

ErrorHandler::ErrorHandler() {}

ErrorHandler::~ErrorHandler() {}

void ErrorHandler::setFatalNotifier(FatalNotifier notifier) { s_fatalNotifier = notifier; }

void ErrorHandler::initialise() {
    g_logFolder = currentFolder();
    std::ofstream log(LOG_FILE_NAME.c_str(), std::ios::out | std::ios::trunc);
    closeLog(log);
}

void ErrorHandler::useStandardErrorOnly() { standardErrorOnly = true; }

void ErrorHandler::record(std::string message, message_type type) {
    if(standardErrorOnly || !mayOpenLog()) return recordToStandardError(message, type);
    // A fresh stream per call: nothing of the log survives between calls but the file itself.
    std::ofstream log(LOG_FILE_NAME.c_str(), std::ios::out | std::ios::app);
    const stream_ready state = logReady(log) ? EH_READY : EH_NOT_READY;

    switch(type) {
    case INFORM: {
        const std::string text = "INFO : " + message;
        std::cout << text << std::endl;
        if(state == EH_READY) log << text << std::endl;
        break;
    }
    case WARN: {
        const std::string text = "WARN : " + message;
        std::cerr << text << std::endl;
        std::cout << text << std::endl;
        if(state == EH_READY) log << text << std::endl;
        break;
    }
    case FATAL: {
        std::cerr << message << std::endl;
        std::cout << message << std::endl;
        if(state == EH_READY) log << "FATAL EXIT: " + message << std::endl;
        // Pending OpenGL errors follow the fatal line in the log, as WARN lines; with no context
        // current there is none to ask (and no GL call is made without one).
        if(SDL_GL_GetCurrentContext() != nullptr) check_OpenGL_Error();
        closeLog(log);
        // After the log is complete: the notifier may wait for the user.
        if(s_fatalNotifier != nullptr) s_fatalNotifier(message);
        std::exit(EH_ERROR);
    }
    case NORMAL_EXIT: {
        const std::string text = "NORMAL EXIT : " + message;
        std::cout << text << std::endl;
        if(state == EH_READY) log << text << std::endl;
        closeLog(log);
        std::exit(EH_NORMAL);
    }
    default: {
        const std::string text = unknownTypeText(static_cast<int>(type), message);
        std::cerr << text << std::endl;
        std::cout << text << std::endl;
        if(state == EH_READY) log << text << std::endl;
        closeLog(log);
        std::exit(EH_ERROR);
    }
    }
    closeLog(log);
}

void ErrorHandler::recordFatalAndLeave(const std::string& message) {
    std::cerr << message << std::endl;
    std::cout << message << std::endl;
    if(mayOpenLog()) {
        std::ofstream log(LOG_FILE_NAME.c_str(), std::ios::out | std::ios::app);
        if(log.is_open()) log << "FATAL EXIT: " + message << std::endl;
        closeLog(log);
    }
    std::_Exit(EH_ERROR);
}

bool ErrorHandler::check_OpenGL_Error() {
    bool found = false;
    // With no context current the GL reports no error, so this loop ends there too.
    GLenum code = glGetError();
    while(code != GL_NO_ERROR) {
        found = true;
        const char* description = glErrorDescription(code);
        if(description == nullptr) {
            const std::string text =
                "\nErrorHandler::check_OpenGL_Error() - default switch case reached ! \n"
                "switch variable value = " +
                std::to_string(code);
            std::cerr << text << std::endl;
            std::cout << text << std::endl;
            std::exit(EH_ERROR);
        }
        record("ErrorHandler::check_OpenGL_Error() - Reported OpenGL error with code : " + std::to_string(code) +
                   " - " + description,
               WARN);
        code = glGetError();
    }
    return found;
}

void ErrorHandler::check_OpenGL_Error(const char* file, int line) {
    if(check_OpenGL_Error()) {
        record(std::string(file) + "\t LINE = " + std::to_string(line), INFORM);
    }
}

const std::string& ErrorHandler::check_SDL2_Error(const char* file, int line) {
    last_SDL2_error = SDL_GetError();
    if(!last_SDL2_error.empty()) {
        record(std::string(file) + "\t LINE = " + std::to_string(line) + "\t ERROR = " + last_SDL2_error, INFORM);
    }
    SDL_ClearError();
    return last_SDL2_error;
}

const std::string& ErrorHandler::check_SDL2_TTF_Error() {
    // SDL_ttf reports its errors through SDL's error text.
    last_SDL2_TTF_error = SDL_GetError();
    SDL_SetError("%s", "");
    return last_SDL2_TTF_error;
}

std::string ErrorHandler::convertGLstring(const unsigned char* text) {
    if(text == nullptr) return std::string();
    return std::string(reinterpret_cast<const char*>(text));
}
