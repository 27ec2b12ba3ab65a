#pragma once
// What the sounds are made of: a buffer of samples at the shipped rate, a few partials and
// envelopes to add into it, a seeded noise source, and the finishing steps every shipped sound
// goes through (loudness, edge fades, 16-bit wave file).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quelvar::sounds {

inline constexpr int SAMPLE_RATE = 44100;
inline constexpr double PI = 3.14159265358979323846;

// Every sound is brought to this short-term loudness: the RMS of its loudest LOUDNESS_WINDOW_MS
// (the whole sound when it is shorter), in dB below full scale.
inline constexpr double TARGET_RMS_DBFS = -18.0;
inline constexpr int LOUDNESS_WINDOW_MS = 100;
// No sample comes closer to full scale than this: louder peaks are rounded off below it.
inline constexpr double PEAK_CEILING_DBFS = -1.0;

using Samples = std::vector<double>;

inline int to_samples(double seconds) { return static_cast<int>(seconds * SAMPLE_RATE + 0.5); }
Samples silence(double seconds);

// A small, fixed-seed generator: the same sequence on every machine and every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    double white();  // evenly spread over -1 .. 1
private:
    std::uint32_t state_;
};

// How a struck or plucked partial fades: a short linear rise, then an exponential decay.
double strike(double t, double attack_s, double decay_tau_s);

// Adds a sine partial that starts at `start_s`, of amplitude `amp`, shaped by strike().
void add_partial(Samples& out, double start_s, double freq_hz, double amp, double attack_s, double decay_tau_s,
                 double phase = 0.0);

// Adds a bell-like note: the fundamental and a few quieter partials above it, each fading
// faster than the one below.
struct Partial {
    double ratio;
    double amp;
    double decay_scale;
};
void add_bell(Samples& out, double start_s, double freq_hz, double amp, double decay_tau_s,
              const std::vector<Partial>& partials);

// Adds a burst of noise through a two-pole resonator at `freq_hz` (a tick, a clink, a latch).
void add_resonant_tick(Samples& out, double start_s, double freq_hz, double q, double amp, double decay_tau_s,
                       Noise& noise, double length_s);

// The finishing steps: the short-term loudness above, then fades of `fade_in_ms` and
// `fade_out_ms` so that neither end starts or stops on a step.
struct Loudness {
    double rms_dbfs;
    double peak_dbfs;
};
Loudness measure(const Samples& samples);
void normalise(Samples& samples);
void fade_edges(Samples& samples, double fade_in_ms, double fade_out_ms);

// 16-bit PCM, mono, SAMPLE_RATE. Returns false when the file cannot be written.
bool write_wave(const std::filesystem::path& file, const Samples& samples);

}  // namespace quelvar::sounds
