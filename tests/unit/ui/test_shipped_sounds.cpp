// The sounds shipped in sounds/: every file the program asks for is there, is the wave format
// the one-shot player reads, decodes through Qt Multimedia with the backend the program chooses,
// lasts what its use needs, is heard at the shared loudness and starts and ends without a step;
// and the program's own requests reach the player instead of falling on a missing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioFormat>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include "core/build_paths.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/sound.h"
#include "ui/screens/academy/academy_geometry.h"

// Named, so that its helpers do not meet those of other files in a unity batch.
namespace shipped_sounds {
namespace {

namespace fs = std::filesystem;
namespace ui = quelvar::ui;
using Kind = ui::RecordingSoundBackend::Kind;

constexpr int kRate = 44100;
// The generator brings every sound to this RMS over its loudest 100 ms; the MP3's encoding
// moves it a little.
constexpr double kTargetRmsDbfs = -18.0;
constexpr double kLoudnessToleranceDb = 1.5;
// A first or last sample above this is a step the speaker clicks on.
constexpr double kEdgeLimit = 0.02;

fs::path shipped_sounds_dir() { return fs::path(quelvar::build_paths::source_dir()) / "sounds"; }

struct ShippedSound {
    std::string file;
    int min_ms;
    int max_ms;
};

// Every file the program plays, under the names its callers use, with the length its use wants:
// a click that is over before the next one, a payout about as long as the celebration box waits
// for it, a rolling sound that lasts a whole spin of the default slot times (4650 ms).
std::vector<ShippedSound> shipped_sounds() {
    return {
        {std::string(ui::BUTTON_CLICK_SOUND), 20, 120},
        {std::string(ui::popup_sound_file(ui::BoxKind::info)), 200, 2000},
        {std::string(ui::popup_sound_file(ui::BoxKind::celebrate)), 200, 2000},
        {std::string(ui::popup_sound_file(ui::BoxKind::warning)), 200, 2000},
        {std::string(ui::PAYOUT_SOUND), ui::PAYOUT_SOUND_DURATION_MS - 200, ui::PAYOUT_SOUND_DURATION_MS + 300},
        {std::string(ui::SLOT_ROLLING_SOUND), 4700, 8000},
        {std::string(ui::SLOT_RESULT_SOUND), 100, 1000},
        {"app_engine.wav", 800, 2200},
        {ui::academy_screen::collect_sound_file(0, 1), 200, 2000},
        {ui::academy_screen::collect_sound_file(0, 2), 200, 2000},
        {ui::academy_screen::collect_sound_file(0, 3), 200, 2000},
    };
}

struct Decoded {
    std::vector<float> samples;  // mono at kRate
    QString error;
};

// One decoder's run over `file`; `stalled` when it gave neither a buffer nor its end for
// `patience_ms` (see decode()).
struct Attempt {
    Decoded decoded;
    bool stalled = false;
};

Attempt decode_once(const fs::path& file, int patience_ms) {
    Attempt out;
    QAudioDecoder decoder;
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    decoder.setAudioFormat(format);
    decoder.setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    QEventLoop loop;
    bool done = false;
    // Started again by every buffer: only a decoder that has stopped giving anything runs it out.
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(patience_ms);
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        out.stalled = true;
        done = true;
        loop.quit();
    });
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer buffer = decoder.read();
        const float* data = buffer.constData<float>();
        out.decoded.samples.insert(out.decoded.samples.end(), data, data + buffer.sampleCount());
        stall.start();
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] {
        out.decoded.error = decoder.errorString();
        done = true;
        loop.quit();
    });
    decoder.start();
    stall.start();
    if (!done) loop.exec();
    return out;
}

// Decodes `file` the way the program's player reads it: through Qt Multimedia, after the
// program's playback has made its choice of backend.
// That backend's decoder (FFmpeg, Qt 6.4) starts its reading thread by a wake-up that is lost
// when the thread has just found nothing to do and is not yet asleep; it then sleeps for good,
// the decode stands still before its first buffer and no signal ever comes. A decoder that has
// given nothing for a while is therefore begun afresh, with twice the patience each time: a
// busy machine costs another start, never a failure.
Decoded decode(const fs::path& file) {
    quelvar::testing::ensure_qapplication();
    const auto program_backend = ui::make_qt_sound_backend();
    constexpr int kStarts = 8;
    int patience_ms = 2000;
    for (int start = 0; start < kStarts; ++start, patience_ms *= 2) {
        Attempt run = decode_once(file, patience_ms);
        if (!run.stalled) return std::move(run.decoded);
    }
    return {{}, QStringLiteral("the decoder never finished, started %1 times").arg(kStarts)};
}

double loudest_window_rms_dbfs(const std::vector<float>& samples) {
    const std::size_t window = std::min<std::size_t>(samples.size(), kRate / 10);
    if (window == 0) return -200;
    double sum = 0, loudest = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += double(samples[i]) * samples[i];
        if (i >= window) sum -= double(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    const double rms = std::sqrt(loudest / static_cast<double>(window));
    return rms > 0 ? 20 * std::log10(rms) : -200;
}

// The fields of a wave file's header that the one-shot player cares about.
struct WaveHeader {
    bool riff = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
};

WaveHeader read_wave_header(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[36] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const auto u16 = [&](int at) { return h[at] | (h[at + 1] << 8); };
    WaveHeader header;
    header.riff = in && std::string(reinterpret_cast<char*>(h), 4) == "RIFF" &&
                  std::string(reinterpret_cast<char*>(h + 8), 8) == "WAVEfmt ";
    header.format = u16(20);
    header.channels = u16(22);
    header.rate = u16(24) | (u16(26) << 16);
    header.bits = u16(34);
    return header;
}

TEST(ShippedSounds, EveryFileThePlayerAsksForDecodesAndIsHeard) {
    for (const ShippedSound& sound : shipped_sounds()) {
        SCOPED_TRACE(sound.file);
        const fs::path file = shipped_sounds_dir() / sound.file;
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        if (file.extension() == ".wav") {
            const WaveHeader header = read_wave_header(file);
            EXPECT_TRUE(header.riff);
            EXPECT_EQ(header.format, 1) << "integer PCM";
            EXPECT_EQ(header.channels, 1);
            EXPECT_EQ(header.rate, kRate);
            EXPECT_EQ(header.bits, 16);
        }

        const Decoded decoded = decode(file);
        ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
        ASSERT_FALSE(decoded.samples.empty());
        const int ms = static_cast<int>(decoded.samples.size() * 1000 / kRate);
        EXPECT_GE(ms, sound.min_ms);
        EXPECT_LE(ms, sound.max_ms);
        EXPECT_NEAR(loudest_window_rms_dbfs(decoded.samples), kTargetRmsDbfs, kLoudnessToleranceDb);
        EXPECT_LT(std::abs(decoded.samples.front()), kEdgeLimit) << "starts on a step";
        EXPECT_LT(std::abs(decoded.samples.back()), kEdgeLimit) << "ends on a step";
    }
}

TEST(ShippedSounds, TheProgramsRequestsReachThePlayer) {
    // The player drops a request whose file is missing before the backend hears of it: every
    // request the program makes must reach the backend, on the road its file takes.
    auto recorder = std::make_unique<ui::RecordingSoundBackend>();
    ui::RecordingSoundBackend& calls = *recorder;
    ui::install_app_sound(
        std::make_unique<ui::AppSound>(std::move(recorder), shipped_sounds_dir(), fs::path()));

    struct Request {
        std::string file;
        std::string_view alias;
    };
    std::vector<Request> requests = {
        {std::string(ui::BUTTON_CLICK_SOUND), ui::sound_alias::BTN_CLICK},
        {std::string(ui::PAYOUT_SOUND), ui::sound_alias::PAYOUT},
        {std::string(ui::SLOT_ROLLING_SOUND), ui::sound_alias::SLOT_ROLLING},
        {std::string(ui::SLOT_RESULT_SOUND), ui::sound_alias::SLOT_RESULT},
        {"app_engine.wav", ui::sound_alias::ENGINE},
        {"app_reward.wav", ui::sound_alias::CHECK_OVERLAY_SUCCESS},
        {"app_notification.wav", ui::sound_alias::CM_UAC_POPUP},
        {"app_notification.wav", ui::sound_alias::STEAM_UAC_POPUP},
        {"app_reward.wav", ui::sound_alias::STEAM_UAC_SUCCESS},
    };
    for (int stars = 1; stars <= 3; ++stars)
        requests.push_back({ui::academy_screen::collect_sound_file(0, stars), ui::sound_alias::STAR});
    // Each request, and what reached the backend for it (nothing when its file is missing).
    std::vector<std::pair<Request, std::vector<ui::RecordingSoundBackend::Call>>> heard;
    const auto ask = [&](Request request, const std::function<void()>& play) {
        const std::size_t before = calls.calls.size();
        play();
        heard.emplace_back(std::move(request), std::vector(calls.calls.begin() + static_cast<long>(before),
                                                           calls.calls.end()));
    };
    for (const Request& request : requests) ask(request, [&] { ui::play_app_sound(request.file, request.alias); });
    // The message boxes ask through their own table, one sound per kind of box.
    for (const ui::BoxKind kind : {ui::BoxKind::info, ui::BoxKind::question, ui::BoxKind::celebrate,
                                   ui::BoxKind::warning, ui::BoxKind::error}) {
        ask({std::string(ui::popup_sound_file(kind)), ui::sound_alias::POPUP}, [&] { ui::play_popup_sound(kind); });
    }
    ui::install_app_sound(nullptr);

    for (const auto& [request, reached] : heard) {
        SCOPED_TRACE(request.file + " under " + std::string(request.alias));
        ASSERT_EQ(reached.size(), 1u) << "the request never reached the player: its file is missing";
        EXPECT_EQ(reached[0].file, shipped_sounds_dir() / request.file);
        // Only the MP3 goes to the aliased player; every wave is a one-shot sound.
        EXPECT_EQ(reached[0].kind, fs::path(request.file).extension() == ".mp3" ? Kind::Aliased : Kind::OneShot);
    }
}

}  // namespace
}  // namespace shipped_sounds
