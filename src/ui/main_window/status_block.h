#pragma once
// The version block of the menu: the running version, and under it the update line, which
// names a newer version when there is one and asks for its page on a left click. It shows
// what it is given. Main thread only.
#include <functional>
#include <string>

#include <QFrame>

class QLabel;

namespace quelvar::ui::main_window {

class StatusBlock : public QFrame {
public:
    explicit StatusBlock(QWidget* parent = nullptr);

    void set_current_version(const std::string& text);
    void set_update_line(const std::string& text);
    // Called on a left-button release over the update line, whatever it shows.
    void set_on_update_line(std::function<void()> callback) { on_update_line_ = std::move(callback); }

    QLabel* current_label() const { return current_; }
    QLabel* update_label() const { return latest_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* current_ = nullptr;
    QLabel* latest_ = nullptr;
    std::function<void()> on_update_line_;
};

}  // namespace quelvar::ui::main_window
