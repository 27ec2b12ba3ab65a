#pragma once
// The memory the program's allocator keeps after the allocations in it were freed. The start
// frees far more than it keeps (documents read once, pictures decoded and reduced, the screens'
// measuring), and the allocator returns only what lies at the top of its heap by itself: the
// rest would stay resident for the whole session.

namespace quelvar::platform {

// Hands every whole free page of the allocator's arenas back to the system (glibc's
// malloc_trim); nothing where the allocator cannot. Costs about a millisecond: call it once a
// stretch of work that freed much is over, not in a loop.
void release_freed_heap();

// From now on, for the whole process, every block of LARGE_BLOCK_BYTES or more (a decoded
// picture, a downloaded file) comes straight from the system and goes straight back when freed,
// and no arena keeps more than KEPT_TOP_BYTES free at its top. glibc otherwise raises both bounds
// to the largest block freed so far: the blocks below it then come from the arena of the thread
// that asks, and a worker's arena keeps the free room at its top, which release_freed_heap does
// not hand back (it trims the top of the main arena only). Two hundred channel icons decoded on
// their workers left 17 to 40 MB behind that way. Cheap and idempotent; any thread.
inline constexpr int LARGE_BLOCK_BYTES = 1024 * 1024;
inline constexpr int KEPT_TOP_BYTES = 128 * 1024;  // glibc's own bound before it moves it
void return_large_blocks_when_freed();

}  // namespace quelvar::platform
