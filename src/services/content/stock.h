#pragma once
// Who made a car, track or weather: the game's maker ("Kunos" or one of its official DLC packs),
// a mod author, or nobody known; and the fixed sets naming the game's own content.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "services/content/pool.h"

namespace quelvar::content {

// The DLC label table (label -> pack name); only its labels are consulted, case included.
using DlcLabels = std::span<const std::pair<std::string_view, std::string_view>>;

bool is_dlc_label(std::string_view text, DlcLabels dlc_labels);

// The row's author, trimmed: its Author column when the row has one (even empty), else the
// older Origin column; empty text for anything that is not a record.
std::string get_content_author(const ordered_json& row);
// "Kunos" for a DLC label, the trimmed author otherwise.
std::string get_author_display_name(std::string_view author, DlcLabels dlc_labels);
// Exactly "Kunos" or a DLC label, after trimming.
bool is_kunos_author(std::string_view author, DlcLabels dlc_labels);
// Any other non-empty author.
bool is_mod_author(std::string_view author, DlcLabels dlc_labels);

// A fixed, sorted set of ids, compared exactly.
template <std::size_t N>
struct IdSet {
    std::array<std::string_view, N> ids;

    constexpr bool contains(std::string_view id) const { return std::binary_search(ids.begin(), ids.end(), id); }
    constexpr std::size_t size() const { return N; }
    constexpr auto begin() const { return ids.begin(); }
    constexpr auto end() const { return ids.end(); }
};

inline constexpr IdSet<21> KUNOS_TRACKS{{
    "imola",
    "ks_barcelona",
    "ks_brands_hatch",
    "ks_highlands",
    "ks_laguna_seca",
    "ks_monza_eno_historic",
    "ks_nordschleife",
    "ks_red_bull_ring",
    "ks_silverstone_national",
    "ks_vallelunga",
    "ks_zandvoort",
    "magione",
    "monza",
    "monza66",
    "mugello",
    "nurburgring",
    "silverstone",
    "silverstone67",
    "spa",
    "trento-bondone",
    "vallelunga",
}};

inline constexpr IdSet<59> KUNOS_CARS{{
    "abarth500",
    "abarth500_s1",
    "alfa_romeo_giulietta_qv",
    "alfa_romeo_giulietta_qv_le",
    "bmw_1m",
    "bmw_1m_s3",
    "bmw_m3_e30",
    "bmw_m3_e30_drift",
    "bmw_m3_e30_dtm",
    "bmw_m3_e30_gra",
    "bmw_m3_e30_s1",
    "bmw_m3_e92",
    "bmw_m3_e92_drift",
    "bmw_m3_e92_s1",
    "bmw_m3_gt2",
    "bmw_z4",
    "bmw_z4_drift",
    "bmw_z4_gt3",
    "bmw_z4_s1",
    "ferrari_312t",
    "ferrari_458",
    "ferrari_458_gt2",
    "ferrari_458_s3",
    "ferrari_599xxevo",
    "ferrari_f40",
    "ferrari_f40_s3",
    "ferrari_laferrari",
    "ktm_xbow_r",
    "lotus_2_eleven",
    "lotus_2_eleven_gt4",
    "lotus_49",
    "lotus_98t",
    "lotus_elise_sc",
    "lotus_elise_sc_s1",
    "lotus_elise_sc_s2",
    "lotus_evora_gtc",
    "lotus_evora_gte",
    "lotus_evora_gte_carbon",
    "lotus_evora_gx",
    "lotus_evora_s",
    "lotus_evora_s_s2",
    "lotus_exige_240",
    "lotus_exige_240_s3",
    "lotus_exige_s",
    "lotus_exige_s_roadster",
    "lotus_exige_scura",
    "lotus_exige_v6_cup",
    "lotus_exos_125",
    "lotus_exos_125_s1",
    "mclaren_mp412c",
    "mclaren_mp412c_gt3",
    "mercedes_sls",
    "mercedes_sls_gt3",
    "p4-5_2011",
    "pagani_huayra",
    "pagani_zonda_r",
    "ruf_yellowbird",
    "shelby_cobra_427sc",
    "tatuusfa1",
}};

inline constexpr IdSet<7> KUNOS_WEATHER{{
    "1_heavy_fog",
    "2_light_fog",
    "3_clear",
    "4_mid_clear",
    "5_light_clouds",
    "6_mid_clouds",
    "7_heavy_clouds",
}};

// Car verdicts that are never paired with a track flagged narrow.
inline constexpr IdSet<1> NARROW_INCOMPATIBLE_CAR_VERDICTS{{"very_hard"}};

// Membership is a binary search: keep the tables sorted.
static_assert(std::is_sorted(KUNOS_TRACKS.begin(), KUNOS_TRACKS.end()));
static_assert(std::is_sorted(KUNOS_CARS.begin(), KUNOS_CARS.end()));
static_assert(std::is_sorted(KUNOS_WEATHER.begin(), KUNOS_WEATHER.end()));

}  // namespace quelvar::content
