#pragma once
// The balance-to-goal bar of the high-stakes screen: a pill-shaped track with the fill over
// it, painted at the canvas's current size from the last view given. A resize repaints only.
// Main thread only.
#include <cstdint>

#include <QWidget>

#include "ui/screens/high_stakes/views.h"

namespace quelvar::ui::high_stakes {

class ProgressBar : public QWidget {
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // Whether the bar changed (and repaints).
    bool set_view(const ProgressView& view);
    double fill_fraction() const;
    // Where the last paint put the bar.
    const ProgressBarGeometry& last_geometry() const { return last_geometry_; }
    std::uint64_t paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    long long value_ = 0;
    long long goal_ = 100000;
    bool inherited_ = false;
    bool gold_ = false;
    ProgressBarGeometry last_geometry_;
    std::uint64_t paints_ = 0;
};

}  // namespace quelvar::ui::high_stakes
