#include "app/shell/entry_instance.h"

#include <cstdio>
#include <thread>

#include <QMessageBox>
#include <QString>

#include "app/shell/entry_native_box.h"
#include "app/shell/entry_texts.h"
#include "config/config.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

std::filesystem::path instance_lock_path(const config::Config& cfg) {
    // Appended in place: GCC 12 reports a false out-of-bounds copy for `std::string(...) + ".lock"`
    // once this unit is built with the precompiled header.
    std::string name(INSTANCE_LOCK_NAME);
    name += ".lock";
    return cfg.get_user_data_path(name);
}

InstanceGuard ensure_single_instance(const std::filesystem::path& lock_file, int max_retries,
                                     std::chrono::milliseconds retry_delay) {
    InstanceGuard guard;
    for (int attempt = 0; attempt <= max_retries; ++attempt) {
        ++guard.attempts;
        auto tried = platform::try_lock_file(lock_file);
        if (tried.state == platform::LockState::acquired) {
            guard.lock = std::move(tried.lock);
            return guard;
        }
        if (tried.state == platform::LockState::unavailable) {
            guard.problem = tried.error;
            return guard;
        }
        if (attempt < max_retries) std::this_thread::sleep_for(retry_delay);
    }
    guard.another_instance_running = true;
    return guard;
}

InstanceGuard ensure_single_instance(const config::Config& cfg) {
    std::filesystem::path lock_file;
    try {
        lock_file = instance_lock_path(cfg);
    } catch (const std::exception& error) {
        InstanceGuard guard;
        guard.problem = error.what();
        return guard;
    }
    return ensure_single_instance(lock_file);
}

std::string duplicate_instance_message(const config::Config* cfg) {
    return localized_text(cfg, DUPLICATE_INSTANCE_KEY, DUPLICATE_INSTANCE_FALLBACK);
}

void show_duplicate_instance_box(const std::string& text) {
    // A plain box cannot style the texts' markup: it reads as the words alone, not as tags.
    const QString plain = ui::markup::plain_text(QString::fromStdString(text));
    const bool shown = with_widgets_application([&plain] {
        QMessageBox box(QMessageBox::Warning,
                        QString::fromUtf8(DUPLICATE_INSTANCE_CAPTION.data(), DUPLICATE_INSTANCE_CAPTION.size()),
                        plain, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        exec_native_box(box);
    });
    // Started without a display (from a console over ssh, say): the console is where it is seen.
    if (!shown) std::fprintf(stderr, "%s\n", plain.toStdString().c_str());
}

}  // namespace quelvar::app
