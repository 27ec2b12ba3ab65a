/*
 * Ties a presenter holder to the hub's life and finds screens and holders again by their object
 * names.
 */
#include "app/screens/shared/presenter_holder.h"

#include "app/hub/quelvar_app.h"
#include "ui/foundation/qt_text.h"

namespace quelvar::app::presenter_holder_detail {

void tie_to_hub_life(QuelvarApp& app, QObject* holder) {
    if (QObject* hub_life = app.lifetime_context()) {
        // The holder is also the connection's context, so a holder deleted earlier with its screen
        // drops the connection and is not deleted twice.
        QObject::connect(hub_life, &QObject::destroyed, holder, [holder] { delete holder; });
    }
}

QWidget* find_named_widget(const QWidget* root, std::string_view screen_name) {
    if (!root) return nullptr;
    const QString name = ui::qs(screen_name);
    if (root->objectName() == name) return const_cast<QWidget*>(root);
    return root->findChild<QWidget*>(name);
}

QObject* find_holder(QWidget& screen, std::string_view holder_name) {
    return screen.findChild<QObject*>(ui::qs(holder_name), Qt::FindDirectChildrenOnly);
}

}  // namespace quelvar::app::presenter_holder_detail
