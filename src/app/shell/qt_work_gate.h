#pragma once
// Work a worker does with Qt's own objects, such as decoding a picture (which Qt may spread over
// its thread pool), fails or crashes when it runs while or after Qt's application object goes.
// Such work holds a pass of the gate; the program's end closes the gate before that object goes,
// waiting for the passes held, and no pass is granted after.
#include <shared_mutex>

namespace quelvar::app {

class QtWorkGate {
public:
    class Pass {
    public:
        Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass() {
            if (gate_) gate_->mutex_.unlock_shared();
        }
        // False once the gate is closed: the work is not to be done.
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        friend class QtWorkGate;
        explicit Pass(QtWorkGate* gate) : gate_(gate) {}
        QtWorkGate* gate_;
    };

    // A pass held until it goes; an empty one once the gate is closed.
    Pass enter();
    // Waits for every pass held to go and grants none after.
    void close();

private:
    std::shared_mutex mutex_;
    bool closed_ = false;
};

// The program's gate, closed by the program's end before Qt's application object goes.
QtWorkGate& qt_work_gate();

}  // namespace quelvar::app
