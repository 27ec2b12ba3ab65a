#include "ui/foundation/dropdown.h"

#include <QAbstractItemModel>
#include <QPointer>

#include "ui/foundation/dropdown_popup.h"

namespace quelvar::ui {

Dropdown::Dropdown(QWidget* parent) : QComboBox(parent) {
    // Many menus get their values only after they are built: every change of the items reaches
    // the list. A closed list compares only when it next opens, so a screen that refills a menu
    // with the same values (clear, then add) does not throw its rows away.
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this, [this] { on_items_changed(); });
    connect(items, &QAbstractItemModel::rowsRemoved, this, [this] { on_items_changed(); });
    connect(items, &QAbstractItemModel::rowsMoved, this, [this] { on_items_changed(); });
    connect(items, &QAbstractItemModel::modelReset, this, [this] { on_items_changed(); });
    connect(items, &QAbstractItemModel::layoutChanged, this, [this] { on_items_changed(); });
    connect(items, &QAbstractItemModel::dataChanged, this, [this] { on_items_changed(); });
}

Dropdown::~Dropdown() = default;

DropdownPopup* Dropdown::list_popup() const {
    if (popup_ == nullptr) {
        auto* self = const_cast<Dropdown*>(this);
        popup_ = new DropdownPopup(self);
        popup_->on_choose = [self](int index) { self->choose(index); };
        if (row_tooltips_) popup_->set_row_tooltips(*row_tooltips_);
        // A new list holds no rows yet: it takes the items when it opens.
        values_changed_ = true;
    }
    return popup_;
}

QStringList Dropdown::values() const {
    QStringList texts;
    texts.reserve(count());
    for (int index = 0; index < count(); ++index) texts.push_back(itemText(index));
    return texts;
}

void Dropdown::showPopup() {
    DropdownPopup* list = list_popup();
    if (values_changed_) push_values();
    list->open();
}

void Dropdown::hidePopup() {
    if (popup_ != nullptr) popup_->hide();
}

void Dropdown::set_row_tooltips(std::map<QString, QString> tooltip_by_label) {
    if (popup_ != nullptr) {
        popup_->set_row_tooltips(std::move(tooltip_by_label));
    } else {
        row_tooltips_ = std::move(tooltip_by_label);
    }
}

void Dropdown::on_items_changed() {
    if (popup_ != nullptr && popup_->isVisible())
        push_values();
    else
        values_changed_ = true;
}

void Dropdown::push_values() {
    values_changed_ = false;
    const QStringList current = values();
    DropdownPopup* list = list_popup();
    if (current != list->values()) list->set_values(current);
}

void Dropdown::choose(int index) {
    if (index < 0 || index >= count()) return;
    const QString text = itemText(index);
    setCurrentIndex(index);
    // The command may close the screen that holds this menu.
    QPointer<Dropdown> self(this);
    emit activated(index);
    if (self) emit textActivated(text);
}

}  // namespace quelvar::ui
