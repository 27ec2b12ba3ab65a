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

}  // namespace quelvar::platform
