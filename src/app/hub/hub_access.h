#pragma once
// The typed way from a behaviour base back to the hub that owns every field.

namespace quelvar::app {

class QuelvarApp;

// Shared by the bases: the typed way back to the hub.
template <class Base>
class HubAccess {
protected:
    QuelvarApp& self();
    const QuelvarApp& self() const;
};

}  // namespace quelvar::app
