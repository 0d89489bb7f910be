// The driver asked before the program's window exists: under the tests' X server it names Mesa's
// software renderer, and it leaves no window behind (none named or classed like the program is
// ever made: that is shown with the whole program in tests/program/test_window.cpp); with no X
// server to ask it answers nothing, and the window's own context tells then.
#include "GLDriverProbe.h"
#include "PrivateDisplayEnvironment.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The root window's children now.
unsigned int topLevelWindows() {
    Display* display = XOpenDisplay(nullptr);
    if(display == nullptr) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    if(children != nullptr) XFree(children);
    XCloseDisplay(display);
    return count;
}

TEST(GLDriverProbe, NamesTheSoftwareRendererAndLeavesNoWindow) {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const unsigned int before = topLevelWindows();
    const std::string renderer = GLDriverProbe::renderer();
    EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
    EXPECT_EQ(topLevelWindows(), before);
    // Asked again (a connection of its own each time): the same answer.
    EXPECT_EQ(GLDriverProbe::renderer(), renderer);
}

TEST(GLDriverProbe, AnswersNothingWithoutAServer) {
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", ":1097", 1);
    EXPECT_EQ(GLDriverProbe::renderer(), "");
    ::setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
