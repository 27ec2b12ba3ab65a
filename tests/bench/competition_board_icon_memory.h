#pragma once
// What the competition board keeps after a page of channel icons has come and gone: the board at
// one row, then two hundred rows whose 1,024-pixel PNG icons are downloaded from the stand-in
// backend over loopback, decoded and shown, then the one row again once every icon worker has
// ended. Prints `value icon_memory_before_mb`, `icon_memory_peak_mb` and `icon_memory_after_mb`
// (the process's resident memory) for the parent process.

namespace quelvar::bench::competition_board {

int run_icon_memory(int rows);

}  // namespace quelvar::bench::competition_board
