// A content list as the player's spreadsheet or a hand edit leaves it, read as the donor of a list
// build over an empty game folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_temp.h"
#include "services/whitelist/list_build.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder folder;
    static const nlohmann::ordered_json no_overrides = nlohmann::ordered_json::object();
    quelvar::whitelist::ListBuildRequest request;
    request.ac_path = folder.root() / "ac";
    request.donor_csv_paths = {folder.write("donor.csv", std::string_view(reinterpret_cast<const char*>(data), size))};
    request.target_csv_path = folder.root() / "out" / "list.csv";
    request.virtual_base_weather = {{"vw", {{"Name", "V"}, {"Weather_Type", "15"}}}};
    request.track_limits_overrides = &no_overrides;
    const auto result = quelvar::whitelist::scan_and_merge_whitelist(request);
    if (result.count != 1) __builtin_trap();
    return 0;
}
