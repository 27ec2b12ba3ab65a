#include "sound_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace quelvar::sounds {

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(to_samples(seconds)), 0.0); }

double Noise::white() {
    // xorshift32: tiny, and its sequence is fixed by the seed alone.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
}

double strike(double t, double attack_s, double decay_tau_s) {
    if (t < 0) return 0.0;
    if (t < attack_s) return t / attack_s;
    return std::exp(-(t - attack_s) / decay_tau_s);
}

namespace {

// A partial has faded below hearing after this many decay times; its samples are not added.
constexpr double AUDIBLE_TAUS = 9.0;

std::size_t first_sample(double start_s) { return static_cast<std::size_t>(std::max(0, to_samples(start_s))); }

}  // namespace

void add_partial(Samples& out, double start_s, double freq_hz, double amp, double attack_s, double decay_tau_s,
                 double phase) {
    const std::size_t from = first_sample(start_s);
    const std::size_t to =
        std::min(out.size(), from + static_cast<std::size_t>(to_samples(attack_s + AUDIBLE_TAUS * decay_tau_s)));
    for (std::size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(i - from) / SAMPLE_RATE;
        out[i] += amp * strike(t, attack_s, decay_tau_s) * std::sin(2 * PI * freq_hz * t + phase);
    }
}

void add_bell(Samples& out, double start_s, double freq_hz, double amp, double decay_tau_s,
              const std::vector<Partial>& partials) {
    add_partial(out, start_s, freq_hz, amp, 0.004, decay_tau_s);
    for (const Partial& p : partials) {
        add_partial(out, start_s, freq_hz * p.ratio, amp * p.amp, 0.002, decay_tau_s * p.decay_scale);
    }
}

void add_resonant_tick(Samples& out, double start_s, double freq_hz, double q, double amp, double decay_tau_s,
                       Noise& noise, double length_s) {
    const std::size_t from = first_sample(start_s);
    const std::size_t to = std::min(out.size(), from + static_cast<std::size_t>(to_samples(length_s)));
    if (from >= to) return;
    const double w = 2 * PI * freq_hz / SAMPLE_RATE;
    const double r = std::exp(-PI * freq_hz / (q * SAMPLE_RATE));
    Samples tick(to - from, 0.0);
    double y1 = 0, y2 = 0, peak = 0;
    for (std::size_t i = 0; i < tick.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double x = noise.white() * strike(t, 0.0004, decay_tau_s);
        const double y = x + 2 * r * std::cos(w) * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        // The resonator rings on after its burst: let it die away with the burst's own decay.
        tick[i] = y * strike(t, 0.0004, decay_tau_s * 1.5);
        peak = std::max(peak, std::abs(tick[i]));
    }
    // Each tick is scaled to its own peak, so `amp` says how loud it is whatever its Q.
    if (peak <= 0) return;
    for (std::size_t i = 0; i < tick.size(); ++i) out[from + i] += amp * tick[i] / peak;
}

Loudness measure(const Samples& samples) {
    if (samples.empty()) return {-200.0, -200.0};
    const std::size_t window =
        std::min(samples.size(), static_cast<std::size_t>(SAMPLE_RATE * LOUDNESS_WINDOW_MS / 1000));
    double sum = 0, peak = 0;
    for (std::size_t i = 0; i < window; ++i) sum += samples[i] * samples[i];
    double loudest = sum;
    for (std::size_t i = window; i < samples.size(); ++i) {
        sum += samples[i] * samples[i] - samples[i - window] * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    for (const double s : samples) peak = std::max(peak, std::abs(s));
    const auto db = [](double v) { return v > 0 ? 20 * std::log10(v) : -200.0; };
    return {db(std::sqrt(std::max(0.0, loudest) / static_cast<double>(window))), db(peak)};
}

namespace {

// Above the knee, peaks are rounded off towards the ceiling instead of setting the gain: a sharp
// tick then reaches the same loudness as a chime without clipping. Below it nothing changes.
constexpr double LIMITER_KNEE_DBFS = -7.0;

double soft_limit(double x) {
    const double knee = std::pow(10.0, LIMITER_KNEE_DBFS / 20);
    const double ceiling = std::pow(10.0, PEAK_CEILING_DBFS / 20);
    const double a = std::abs(x);
    if (a <= knee) return x;
    const double limited = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
    return x < 0 ? -limited : limited;
}

}  // namespace

void normalise(Samples& samples) {
    const Samples original = samples;
    if (measure(original).rms_dbfs <= -200.0) return;
    // The limiter takes a little off the loudness it is aimed at: close in on the target.
    double gain = 1.0;
    for (int round = 0; round < 12; ++round) {
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = soft_limit(original[i] * gain);
        const double miss_db = TARGET_RMS_DBFS - measure(samples).rms_dbfs;
        if (std::abs(miss_db) < 0.01) break;
        gain *= std::pow(10.0, miss_db / 20);
    }
}

void fade_edges(Samples& samples, double fade_in_ms, double fade_out_ms) {
    // Raised-cosine ramps: they start and end flat, so the ramp itself makes no click.
    const auto ramp = [](double x) { return 0.5 - 0.5 * std::cos(PI * std::clamp(x, 0.0, 1.0)); };
    const std::size_t in = std::min(samples.size(), static_cast<std::size_t>(to_samples(fade_in_ms / 1000)));
    const std::size_t out = std::min(samples.size(), static_cast<std::size_t>(to_samples(fade_out_ms / 1000)));
    for (std::size_t i = 0; i < in; ++i) samples[i] *= ramp(static_cast<double>(i) / static_cast<double>(in));
    for (std::size_t i = 0; i < out; ++i) {
        samples[samples.size() - 1 - i] *= ramp(static_cast<double>(i) / static_cast<double>(out));
    }
}

namespace {

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

bool write_wave(const std::filesystem::path& file, const Samples& samples) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes;
    bytes.reserve(44 + data_bytes);
    bytes += "RIFF";
    put_u32(bytes, 36 + data_bytes);
    bytes += "WAVEfmt ";
    put_u32(bytes, 16);
    put_u16(bytes, 1);  // integer PCM
    put_u16(bytes, 1);  // mono
    put_u32(bytes, SAMPLE_RATE);
    put_u32(bytes, SAMPLE_RATE * 2);
    put_u16(bytes, 2);
    put_u16(bytes, 16);
    bytes += "data";
    put_u32(bytes, data_bytes);
    for (const double s : samples) {
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put_u16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(stream);
}

}  // namespace quelvar::sounds
