#include "app_sounds.h"

#include <algorithm>
#include <cmath>

namespace quelvar::sounds {
namespace {

// A bell's upper partials: an octave and a twelfth, quieter and shorter than the note itself.
const std::vector<Partial> kBell = {{2.0, 0.35, 0.5}, {3.0, 0.12, 0.33}};
// Brighter, for rewards and stars: a touch of the fourth partial as well.
const std::vector<Partial> kBrightBell = {{2.0, 0.4, 0.55}, {3.0, 0.18, 0.35}, {4.0, 0.08, 0.25}};

// The notes used, in hertz.
constexpr double D4 = 293.66, G4 = 392.00;
constexpr double C5 = 523.25, E5 = 659.26, G5 = 783.99;
constexpr double C6 = 1046.50, D6 = 1174.66, E6 = 1318.51, G6 = 1567.98, C7 = 2093.00;

Samples finish(Samples s, double fade_in_ms, double fade_out_ms) {
    fade_edges(s, fade_in_ms, fade_out_ms);
    normalise(s);
    return s;
}

// A tone with only odd harmonics and a slow beating twin: the hollow, slightly sour colour of
// a warning.
void add_hollow_tone(Samples& out, double start_s, double freq_hz, double amp, double decay_tau_s) {
    for (const auto& [harmonic, weight] : {std::pair{1.0, 1.0}, {3.0, 0.3}, {5.0, 0.12}}) {
        add_partial(out, start_s, freq_hz * harmonic, amp * weight, 0.010, decay_tau_s);
        add_partial(out, start_s, freq_hz * harmonic * 1.006, amp * weight * 0.5, 0.010, decay_tau_s);
    }
}

// One coin landing on others: a few inharmonic partials of a thin metal disc.
void add_clink(Samples& out, double start_s, double freq_hz, double amp) {
    for (const auto& [ratio, weight, tau] :
         {std::tuple{1.0, 1.0, 0.09}, {1.47, 0.6, 0.07}, {2.09, 0.4, 0.05}, {2.56, 0.25, 0.04}}) {
        add_partial(out, start_s, freq_hz * ratio, amp * weight, 0.0008, tau);
    }
}

// Adds notes one after the other, `step_s` apart: the rising runs of rewards and payouts.
void add_arpeggio(Samples& out, double start_s, const std::vector<double>& notes, double step_s, double amp,
                  double decay_tau_s, const std::vector<Partial>& partials) {
    for (std::size_t i = 0; i < notes.size(); ++i)
        add_bell(out, start_s + step_s * static_cast<double>(i), notes[i], amp, decay_tau_s, partials);
}

}  // namespace

Samples button_click() {
    Samples s = silence(0.050);
    Noise noise(0xC11C);
    add_resonant_tick(s, 0.0, 2400, 8, 0.6, 0.003, noise, 0.03);
    add_partial(s, 0.0, 1200, 0.35, 0.0005, 0.005);
    add_partial(s, 0.0, 180, 0.30, 0.0010, 0.008);  // the body of the key
    return finish(std::move(s), 0.5, 10);
}

Samples notification_chime() {
    Samples s = silence(0.75);
    add_bell(s, 0.00, G5, 0.5, 0.18, kBell);
    add_bell(s, 0.11, D6, 0.5, 0.25, kBell);
    return finish(std::move(s), 1, 80);
}

Samples reward_chime() {
    Samples s = silence(1.2);
    add_arpeggio(s, 0.0, {C5, E5, G5}, 0.08, 0.4, 0.30, kBrightBell);
    add_bell(s, 0.24, C6, 0.5, 0.45, kBrightBell);
    add_partial(s, 0.26, C7, 0.12, 0.02, 0.30);  // a shimmer above the last note
    return finish(std::move(s), 1, 150);
}

Samples wrong_chime() {
    Samples s = silence(0.6);
    add_hollow_tone(s, 0.00, G4, 0.5, 0.12);
    add_hollow_tone(s, 0.15, D4, 0.5, 0.18);
    return finish(std::move(s), 2, 80);
}

Samples payout() {
    // Lasts as long as the program waits before the celebration box that follows it.
    Samples s = silence(1.3);
    add_arpeggio(s, 0.0, {C5, E5, G5}, 0.10, 0.30, 0.25, kBell);
    add_bell(s, 0.35, C6, 0.30, 0.40, kBrightBell);
    add_bell(s, 0.35, E6, 0.20, 0.40, kBell);
    // A pour of coins, thick at first and thinning out.
    Noise noise(0xC01);
    double at = 0.02;
    for (int i = 0; i < 16; ++i) {
        const double pitch = 2600 + 800 * (0.5 + 0.5 * noise.white());
        add_clink(s, at, pitch, 0.25 * (1.0 - 0.035 * i));
        at += 0.035 + 0.004 * i + 0.012 * (0.5 + 0.5 * noise.white());
    }
    return finish(std::move(s), 1, 150);
}

Samples slot_rolling_loop() {
    // The program plays it once per spin and stops it when the last slot lands: it lasts a
    // whole spin of the default slot times (750 + 1050 + 1350 + 1500 ms) with time to spare.
    // Eighteen pawl ticks a second, each dying away well before the next, placed so that the
    // first and last samples fall in the quiet between two ticks: repeated end to start it
    // keeps its beat with no seam.
    constexpr int kTicks = 90;
    constexpr int kPeriod = SAMPLE_RATE / 18;  // 2450 samples
    constexpr int kOffset = 600;
    Samples s(static_cast<std::size_t>(kTicks * kPeriod), 0.0);
    Noise noise(0x5107);
    for (int i = 0; i < kTicks; ++i) {
        const double at = static_cast<double>(i * kPeriod + kOffset) / SAMPLE_RATE;
        const double pitch = (i % 2 == 0) ? 2100 : 1950;  // the two pawls of the ratchet
        add_resonant_tick(s, at, pitch, 6, 0.8, 0.0025, noise, 0.020);
        add_resonant_tick(s, at, 3400, 10, 0.3, 0.0020, noise, 0.015);
        add_partial(s, at, 140, 0.25, 0.0008, 0.004);
    }
    // No fades: the ends are already silent, and a fade would dent the beat at the seam.
    normalise(s);
    return s;
}

Samples slot_result() {
    Samples s = silence(0.4);
    Noise noise(0x1A7C);
    add_partial(s, 0.0, 120, 0.7, 0.001, 0.040);  // the reel's thud as it stops
    add_partial(s, 0.0, 240, 0.3, 0.001, 0.025);
    add_resonant_tick(s, 0.0, 1800, 5, 0.5, 0.003, noise, 0.03);  // the latch
    add_bell(s, 0.012, G6, 0.35, 0.12, kBell);                   // and a small ding
    return finish(std::move(s), 0.5, 40);
}

Samples engine_start() {
    const double length = 1.8;
    Samples s = silence(length);
    Noise noise(0xE461);
    // The starter motor: a buzz whose pitch rises a little, pulsing with each compression.
    const double crank_end = 0.55;
    double starter_phase = 0, firing_phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        double v = 0;
        if (t < crank_end + 0.05) {
            const double f = 190 + 20 * t / crank_end;
            starter_phase += 2 * PI * f / SAMPLE_RATE;
            double tone = 0;
            for (int k = 1; k <= 6; ++k) tone += std::sin(k * starter_phase) / k;
            const double pulse = 0.55 + 0.45 * std::sin(2 * PI * 14 * t);
            const double env = std::min(1.0, t / 0.03) * std::clamp((crank_end + 0.05 - t) / 0.05, 0.0, 1.0);
            v += 0.25 * tone * pulse * env;
        }
        if (t >= crank_end - 0.05) {
            // The engine catches: firing rises to a blip, then settles to idle.
            const double u = t - (crank_end - 0.05);
            double firing;
            if (u < 0.30) {
                firing = 25 + 70 * u / 0.30;
            } else {
                firing = 40 + 55 * std::exp(-(u - 0.30) / 0.18);
            }
            firing_phase += 2 * PI * firing / SAMPLE_RATE;
            double tone = 0;
            for (int k = 1; k <= 12; ++k) tone += std::sin(k * firing_phase) / std::pow(k, 0.8);
            // Each firing is a puff: noise that swells with the cylinder's pulse.
            const double puff = std::pow(0.5 + 0.5 * std::cos(firing_phase), 4);
            const double env = std::min(1.0, u / 0.04) * (0.65 + 0.35 * std::exp(-std::max(0.0, u - 0.30) / 0.25));
            v += env * (0.22 * tone + 0.25 * puff * noise.white());
        }
        s[i] = v;
    }
    return finish(std::move(s), 2, 350);
}

Samples star_collect(int stars) {
    stars = std::clamp(stars, 1, 3);
    const double notes[] = {C6, E6, G6};
    Samples s = silence(0.6 + 0.15 * (stars - 1));
    Noise noise(0x57A0 + static_cast<unsigned>(stars));
    for (int i = 0; i < stars; ++i) {
        const double at = 0.12 * i;
        add_bell(s, at, notes[i], 0.45, 0.22, kBrightBell);
        // Glitter: a few very high, very short sparkles after each note.
        for (int k = 0; k < 3; ++k) {
            const double pitch = 5200 + 1600 * (0.5 + 0.5 * noise.white());
            add_resonant_tick(s, at + 0.02 + 0.035 * k, pitch, 30, 0.10, 0.006, noise, 0.05);
        }
    }
    if (stars == 3) add_partial(s, 0.26, C7, 0.15, 0.02, 0.30);
    return finish(std::move(s), 1, 120);
}

const std::vector<SoundFile>& sound_files() {
    static const std::vector<SoundFile> files = {
        {"app_button.wav", Format::wave, &button_click},
        {"app_notification.wav", Format::wave, &notification_chime},
        {"app_reward.wav", Format::wave, &reward_chime},
        {"app_wrong.wav", Format::wave, &wrong_chime},
        {"app_payout.wav", Format::wave, &payout},
        {"app_slot_rolling_sound.mp3", Format::mp3, &slot_rolling_loop},
        {"app_slot_result.wav", Format::wave, &slot_result},
        {"app_engine.wav", Format::wave, &engine_start},
        {"app_collect_1star.wav", Format::wave, [] { return star_collect(1); }},
        {"app_collect_2star.wav", Format::wave, [] { return star_collect(2); }},
        {"app_collect_3star.wav", Format::wave, [] { return star_collect(3); }},
    };
    return files;
}

}  // namespace quelvar::sounds
