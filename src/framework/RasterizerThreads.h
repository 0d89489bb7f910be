// How many threads Mesa's software renderer, llvmpipe, draws with. Its default is one per core,
// and each of them wakes at every frame and at rest: beside a science application that keeps
// every core busy, one or two draw a frame at a fraction of the cost. A user's own LP_NUM_THREADS
// is left alone. llvmpipe reads the variable as it starts on a display connection, so the choice
// is made before the program's first context.
#pragma once

#include <string>

class RasterizerThreads {
public:
    // The threads chosen where the user chose none.
    static const int CHOSEN_THREADS = 1;

    // Before the driver is asked (GLDriverProbe): sets LP_NUM_THREADS to CHOSEN_THREADS when it is
    // not set. Nothing on Windows (the GL there takes no setting of ours).
    static void choose();
    // With the renderer's GL_RENDERER (empty: not known): keeps the choice and logs it in one INFO
    // line where the renderer is llvmpipe; where it is not, takes LP_NUM_THREADS back (when it was
    // ours) and says nothing.
    static void settle(const std::string& renderer);

private:
    static bool s_chosen;
};
