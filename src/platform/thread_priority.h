#pragma once
// Work the player does not wait on (pictures fetched and decoded for a list) runs below the
// window's thread: a processor kept busy by the game or by the work itself still gives the
// window its turn first.
//
// The form is the thread's own nice value, which Linux keeps for each thread: ten steps above
// the thread that started it, the usual mark of background work. It keeps a share of the
// processor however busy the window is, so the work always comes to an end; an idle-class thread
// gets none while anything else runs, and one that holds a lock the window then waits for (the
// allocator's, the log's) would hold the window back with it.
namespace quelvar::platform {

inline constexpr int BACKGROUND_NICE_STEPS = 10;

// Raises the calling thread's nice value by BACKGROUND_NICE_STEPS (to at most 19); the other
// threads of the process keep theirs. False where the system does not allow it.
bool run_current_thread_in_background();

}  // namespace quelvar::platform
