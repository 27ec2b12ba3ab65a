#pragma once
// The program's sounds, one function each. Every function returns the finished samples: shaped,
// faded at its ends and brought to the shared loudness.
#include <string_view>
#include <vector>

#include "sound_kit.h"

namespace quelvar::sounds {

Samples button_click();
Samples notification_chime();  // information and question boxes
Samples reward_chime();        // celebration boxes
Samples wrong_chime();         // warning and error boxes
Samples payout();
Samples slot_rolling_loop();  // runs while the slots spin; its end runs on into its start
Samples slot_result();
Samples engine_start();
Samples star_collect(int stars);  // 1 to 3, each a step higher

enum class Format { wave, mp3 };
struct SoundFile {
    std::string_view file;
    Format format;
    Samples (*make)();
};
const std::vector<SoundFile>& sound_files();

}  // namespace quelvar::sounds
