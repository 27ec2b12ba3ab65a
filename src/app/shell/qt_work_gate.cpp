#include "app/shell/qt_work_gate.h"

#include <mutex>

namespace quelvar::app {

QtWorkGate::Pass QtWorkGate::enter() {
    mutex_.lock_shared();
    if (closed_) {
        mutex_.unlock_shared();
        return Pass(nullptr);
    }
    return Pass(this);
}

void QtWorkGate::close() {
    const std::unique_lock lock(mutex_);
    closed_ = true;
}

QtWorkGate& qt_work_gate() {
    // Never destroyed: a detached worker may still ask for a pass while the process ends.
    static QtWorkGate* const gate = new QtWorkGate();
    return *gate;
}

}  // namespace quelvar::app
