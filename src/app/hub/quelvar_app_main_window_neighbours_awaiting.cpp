// What the main window asks of the competition before it is built: the competition's channel line.
#include <string>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void QuelvarApp::update_competition_user_display() {
    // awaiting competition: nothing; there is no competition channel line
}

}  // namespace quelvar::app
