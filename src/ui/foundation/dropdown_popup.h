#pragma once
// The themed list a drop-down opens instead of the platform's menu: a borderless dark popup
// with one flat row per value, scrolling when the values do not fit; a value too wide for the
// list ends in an ellipsis on its row. Rows are built when the list first opens (and again
// after the values change), so a screen full of drop-downs costs nothing until one is used.
// Main thread only.
#include <functional>
#include <map>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quelvar::ui {

class Tooltip;

struct PopupSize {
    int width = 0;
    int height = 0;
    bool thumb_visible = false;
    bool operator==(const PopupSize&) const = default;
};

// Size of an open list (logical pixels): as wide as its menu, widened to the widest row text
// plus the popup's own chrome but never past 1.5 times the menu; as high as its rows plus
// chrome, up to `max_height`. The scroll bar's thumb shows only when the rows do not fit.
PopupSize popup_size(int menu_width, int widest_text_width, int rows_height, int max_height);

class DropdownPopup : public QWidget {
public:
    // Lives as long as `menu`, under which it opens.
    explicit DropdownPopup(QWidget* menu);
    ~DropdownPopup() override;

    // New rows for new values; an open list shows them at once, a closed one builds them when
    // next opened.
    void set_values(const QStringList& values);
    const QStringList& values() const { return values_; }

    // Builds the rows if needed, then places the list under its menu and shows it. A list
    // without values stays closed.
    void open();

    // Rows keyed by their value; a row whose value has no (or an empty) entry gets no tooltip.
    void set_row_tooltips(std::map<QString, QString> tooltip_by_label);

    // Called with the row index when a row is chosen, after the list has closed.
    std::function<void(int index)> on_choose;

    bool rows_built() const { return rows_built_; }
    const std::vector<QPushButton*>& rows() const { return rows_; }
    // The live row tooltips, one per row (null where a row has none).
    const std::vector<QPointer<Tooltip>>& row_tooltips() const { return tooltips_; }
    bool thumb_visible() const { return thumb_visible_; }
    // Pixel width of the widest row text in the rows' font; 0 without rows.
    int widest_row_text() const;

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ensure_rows();
    void clear_rows();
    void place();
    void choose(int index);
    void apply_row_tooltips();
    void set_thumb_visible(bool visible);

    QPointer<QWidget> menu_;
    QFrame* frame_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* list_layout_ = nullptr;
    QStringList values_;
    bool rows_built_ = false;
    bool thumb_visible_ = true;
    std::vector<QPushButton*> rows_;
    std::map<QString, QString> tooltip_by_label_;
    std::vector<QPointer<Tooltip>> tooltips_;
};

}  // namespace quelvar::ui
