#include "ui/dialogs/settings/settings_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/dialogs/settings/settings_switch.h"
#include "ui/foundation/button_look.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/option_menu_look.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/panel_title.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::settings_dialog {

namespace settings_dialog_widget {

constexpr const char* GLYPH_SOUND = "\U0001F50A";
constexpr const char* GLYPH_MUTED = "\U0001F507";
constexpr const char* GLYPH_GLOBE = "\U0001F310";
constexpr const char* GLYPH_FOLDER = "\U0001F4C1";

QPushButton* make_button(QWidget* parent, const char* name, int width, std::string_view fill, std::string_view hover,
                         std::string_view text_colour, const QString& extra = {}) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(name);
    button->setMinimumWidth(theme::scale(width));
    button->setFixedHeight(theme::scale(28));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(to_qfont(theme::font_sm()));
    ButtonLook look{"", true, std::string(fill), std::string(hover), std::string(text_colour)};
    button->setStyleSheet(button_look_sheet(look, theme::scale(6), 0, extra));
    return button;
}

QPushButton* make_glyph_button(QWidget* parent, const char* name, const char* glyph, int width) {
    QPushButton* button = make_button(parent, name, width, "transparent", theme::PANEL_ALT, theme::INFO);
    button->setFixedWidth(theme::scale(width));
    button->setFont(to_symbol_qfont(theme::font(16)));
    button->setText(QString::fromUtf8(glyph));
    return button;
}

// Values and the shown entry, without reporting a pick.
void fill_menu(Dropdown* menu, const QStringList& values, const QString& current) {
    const QSignalBlocker quiet(menu);
    if (menu->values() != values) {
        menu->clear();
        menu->addItems(values);
    }
    const int index = menu->findText(current);
    if (index >= 0) {
        menu->setCurrentIndex(index);
    } else {
        menu->setCurrentIndex(-1);
    }
}

void set_switch(SettingsSwitch* sw, bool checked, bool enabled) {
    const QSignalBlocker quiet(sw);
    if (sw->isChecked() != checked) sw->setChecked(checked);
    set_enabled_if_changed(sw, enabled);
}

QGridLayout* grid_of(QWidget* section) { return static_cast<QGridLayout*>(section->layout()); }

}  // namespace settings_dialog_widget

namespace sdw = settings_dialog_widget;

QString scale_button_name(const std::string& preset) { return QStringLiteral("settings_scale_") + qs(preset); }

SettingsDialog::SettingsDialog(QWidget* parent, const Sections& sections) : QDialog(parent) {
    make_modal_dialog(*this, DIALOG_NAME);
    container_ = new QVBoxLayout(this);
    const int pad = theme::scale(20);
    container_->setContentsMargins(pad, pad, pad, pad);
    container_->setSpacing(theme::scale(14));
    build_sound();
    build_language();
    build_display(sections.scale_presets);
    if (sections.weather) build_weather();
    if (sections.content) build_content();
    build_backup();
    build_actions();
}

SettingsDialog::~SettingsDialog() = default;

Panel* SettingsDialog::add_section(QLabel*& title) {
    auto* section = new Panel(this);
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    title = make_panel_title(section);
    grid->addWidget(title, 0, 0, 1, 2);
    container_->addWidget(section);
    return section;
}

void SettingsDialog::build_sound() {
    Panel* section = add_section(sound_title_);
    auto* controls = new QWidget(section);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(10));
    row->setSpacing(0);
    mute_button_ = sdw::make_glyph_button(controls, MUTE_BUTTON, sdw::GLYPH_SOUND, 32);
    row->addWidget(mute_button_);
    slider_ = new QSlider(Qt::Horizontal, controls);
    slider_->setObjectName(VOLUME_SLIDER);
    slider_->setRange(0, 100);
    slider_->setFixedWidth(theme::scale(280));
    slider_->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: %1; background: %2; border-radius: %3; }"
                                          "QSlider::sub-page:horizontal { background: %4; border-radius: %3; }"
                                          "QSlider::handle:horizontal { background: %5; width: %6; margin: -%7 0;"
                                          " border-radius: %8; }")
                               .arg(px(theme::scale(4)), qs(theme::BTN_GRAY_HOVER), px(theme::scale(2)),
                                    qs(theme::INFO), qs(theme::TEXT), px(theme::scale(14)), px(theme::scale(5)),
                                    px(theme::scale(7))));
    row->addSpacing(theme::scale(6));
    row->addWidget(slider_);
    row->addSpacing(theme::scale(24));
    spin_switch_ = new SettingsSwitch(controls);
    spin_switch_->setObjectName(SPIN_SWITCH);
    row->addWidget(spin_switch_);
    row->addStretch(1);
    sdw::grid_of(section)->addWidget(controls, 1, 0, 1, 2);
    connect(mute_button_, &QPushButton::clicked, this, [this] { report(callbacks_.mute); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { report(callbacks_.volume, value); });
    connect(spin_switch_, &QCheckBox::clicked, this, [this](bool on) { report(callbacks_.spin_sounds, on); });
}

void SettingsDialog::build_language() {
    Panel* section = add_section(language_title_);
    auto* controls = new QWidget(section);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(14));
    row->setSpacing(theme::scale(8));
    language_menu_ = make_option_menu(controls, LANGUAGE_MENU, 130);
    row->addWidget(language_menu_);
    auto* globe = new QLabel(QString::fromUtf8(sdw::GLYPH_GLOBE), controls);
    globe->setObjectName(GLOBE_ICON);
    globe->setFont(to_symbol_qfont(theme::font(20)));
    globe->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qs(theme::INFO)));
    row->addWidget(globe);
    row->addStretch(1);
    sdw::grid_of(section)->addWidget(controls, 1, 0, 1, 2);
    connect(language_menu_, &QComboBox::textActivated, this,
            [this](const QString& name) { report(callbacks_.language, name); });
}

void SettingsDialog::build_display(const std::vector<std::string>& presets) {
    if (presets.size() <= 1) return;
    Panel* section = add_section(display_title_);
    auto* controls = new QWidget(section);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(14));
    row->setSpacing(theme::scale(6));
    for (const std::string& preset : presets) {
        QPushButton* button = sdw::make_button(controls, "", 80, theme::PANEL_ALT, theme::BTN_GRAY_HOVER, theme::TEXT);
        button->setObjectName(scale_button_name(preset));
        button->setText(qs(preset));
        row->addWidget(button);
        scale_buttons_.emplace_back(preset, button);
        connect(button, &QPushButton::clicked, this, [this, preset] { report(callbacks_.scale, preset); });
    }
    row->addStretch(1);
    restart_button_ = sdw::make_button(controls, RESTART_BUTTON, 140, theme::ACCENT, theme::ACCENT_HOVER,
                                       theme::TEXT_ON_ACCENT);
    restart_button_->hide();
    row->addWidget(restart_button_);
    sdw::grid_of(section)->addWidget(controls, 1, 0, 1, 2);
    connect(restart_button_, &QPushButton::clicked, this, [this] { report(callbacks_.restart); });
}

void SettingsDialog::build_weather() {
    Panel* section = add_section(weather_title_);
    weather_frame_ = section;
    auto* controls = new QWidget(section);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(14));
    row->setSpacing(theme::scale(12));
    weather_mode_menu_ = make_option_menu(controls, WEATHER_MODE_MENU, 130);
    ppfilter_menu_ = make_option_menu(controls, PPFILTER_MENU, 130);
    row->addWidget(weather_mode_menu_);
    row->addWidget(ppfilter_menu_);
    row->addStretch(1);
    sdw::grid_of(section)->addWidget(controls, 1, 0, 1, 2);
    connect(weather_mode_menu_, &QComboBox::textActivated, this,
            [this](const QString& name) { report(callbacks_.weather_mode, name); });
    connect(ppfilter_menu_, &QComboBox::textActivated, this,
            [this](const QString& name) { report(callbacks_.ppfilter, name); });
}

void SettingsDialog::build_content() {
    Panel* section = add_section(content_title_);
    content_frame_ = section;
    auto* controls = new QWidget(section);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(10));
    row->setSpacing(theme::scale(6));
    whitelist_mode_menu_ = make_option_menu(controls, WHITELIST_MODE_MENU, 160);
    row->addWidget(whitelist_mode_menu_);
    QPushButton* info = sdw::make_button(
        controls, INFO_BUTTON, 28, theme::PANEL, theme::PANEL_ALT, theme::MUTED_TEXT,
        QStringLiteral("border: %1 solid %2; font-weight: bold;").arg(px(1), qs(theme::BORDER)));
    info->setFixedWidth(theme::scale(28));
    info->setText(QStringLiteral("i"));
    row->addWidget(info);
    row->addStretch(1);
    open_folder_button_ = sdw::make_glyph_button(controls, OPEN_FOLDER_BUTTON, sdw::GLYPH_FOLDER, 32);
    row->addWidget(open_folder_button_);
    create_update_button_ = sdw::make_button(controls, CREATE_UPDATE_BUTTON, 130, theme::ACCENT, theme::ACCENT_HOVER,
                                             theme::TEXT_ON_ACCENT);
    row->addWidget(create_update_button_);
    QGridLayout* grid = sdw::grid_of(section);
    grid->addWidget(controls, 1, 0, 1, 2);
    const auto make_switch = [section](const char* name) {
        auto* sw = new SettingsSwitch(section);
        sw->setObjectName(name);
        return sw;
    };
    track_limits_switch_ = make_switch(TRACK_LIMITS_SWITCH);
    ai_courtesy_switch_ = make_switch(AI_COURTESY_SWITCH);
    isolate_switch_ = make_switch(ISOLATE_SWITCH);
    const int pad = theme::scale(12);
    auto* first = new QHBoxLayout;
    first->setContentsMargins(pad, 0, pad, theme::scale(6));
    first->addWidget(track_limits_switch_);
    first->addStretch(1);
    grid->addLayout(first, 2, 0, 1, 2);
    auto* second = new QHBoxLayout;
    second->setContentsMargins(pad, 0, pad, theme::scale(10));
    second->setSpacing(theme::scale(12));
    second->addWidget(ai_courtesy_switch_);
    second->addWidget(isolate_switch_);
    second->addStretch(1);
    grid->addLayout(second, 3, 0, 1, 2);
    connect(whitelist_mode_menu_, &QComboBox::textActivated, this,
            [this](const QString& name) { report(callbacks_.whitelist_mode, name); });
    connect(info, &QPushButton::clicked, this, [this] { report(callbacks_.whitelist_info); });
    connect(open_folder_button_, &QPushButton::clicked, this, [this] { report(callbacks_.open_folder); });
    connect(create_update_button_, &QPushButton::clicked, this, [this] { report(callbacks_.create_update); });
    connect(track_limits_switch_, &QCheckBox::clicked, this, [this](bool on) { report(callbacks_.track_limits, on); });
    connect(ai_courtesy_switch_, &QCheckBox::clicked, this, [this](bool on) { report(callbacks_.ai_courtesy, on); });
    connect(isolate_switch_, &QCheckBox::clicked, this, [this](bool on) { report(callbacks_.isolate_ai_mods, on); });
}

void SettingsDialog::build_backup() {
    Panel* section = add_section(backup_title_);
    auto* controls = new QWidget(section);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(14));
    row->setSpacing(theme::scale(8));
    // A caption longer than the button's least width (the infinitive some languages use) keeps
    // room at its sides instead of touching the rounded edges.
    const QString sides = QStringLiteral("padding: 0 %1; ").arg(px(theme::scale(10)));
    export_button_ =
        sdw::make_button(controls, EXPORT_BUTTON, 112, theme::PANEL_ALT, theme::BTN_GRAY_HOVER, theme::TEXT, sides);
    import_button_ =
        sdw::make_button(controls, IMPORT_BUTTON, 112, theme::PANEL_ALT, theme::BTN_GRAY_HOVER, theme::TEXT, sides);
    reset_button_ =
        sdw::make_button(controls, RESET_BUTTON, 112, theme::PANEL_ALT, theme::BTN_GRAY_HOVER, theme::TEXT, sides);
    for (QPushButton* button : {export_button_, import_button_, reset_button_}) {
        // Locked during a spin: the greyed caption says so.
        button->setStyleSheet(button->styleSheet() +
                              QStringLiteral("QPushButton:disabled { color: %1; }").arg(qs(theme::DISABLED_TEXT)));
        row->addWidget(button);
    }
    row->addStretch(1);
    sdw::grid_of(section)->addWidget(controls, 1, 0, 1, 2);
    connect(export_button_, &QPushButton::clicked, this, [this] { report(callbacks_.export_progress); });
    connect(import_button_, &QPushButton::clicked, this, [this] { report(callbacks_.import_progress); });
    connect(reset_button_, &QPushButton::clicked, this, [this] { report(callbacks_.reset_career); });
}

void SettingsDialog::build_actions() {
    auto* actions = new QHBoxLayout;
    actions->setSpacing(theme::scale(8));
    actions->addStretch(1);
    apply_button_ = sdw::make_button(this, APPLY_BUTTON, 112, theme::BTN_BLUE, theme::BTN_BLUE_HOVER, theme::TEXT);
    cancel_button_ = sdw::make_button(this, CANCEL_BUTTON, 112, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, theme::TEXT);
    actions->addWidget(apply_button_);
    actions->addWidget(cancel_button_);
    container_->addLayout(actions);
    connect(apply_button_, &QPushButton::clicked, this, [this] { report(callbacks_.apply); });
    connect(cancel_button_, &QPushButton::clicked, this, [this] { report(callbacks_.close); });
}

void SettingsDialog::set_texts(const Texts& texts) {
    if (windowTitle() != texts.title) setWindowTitle(texts.title);
    set_text_if_changed(sound_title_, texts.sounds);
    set_text_if_changed(spin_switch_, texts.spin);
    set_text_if_changed(language_title_, texts.language);
    if (display_title_) {
        set_text_if_changed(display_title_, texts.display);
        set_text_if_changed(restart_button_, texts.restart);
        for (const auto& [preset, button] : scale_buttons_) {
            const auto caption = texts.scale_captions.find(preset);
            if (caption != texts.scale_captions.end()) set_text_if_changed(button, caption->second);
        }
    }
    if (weather_title_) set_text_if_changed(weather_title_, texts.weather);
    if (content_title_) {
        set_text_if_changed(content_title_, texts.content);
        set_text_if_changed(track_limits_switch_, texts.track_limits);
        set_text_if_changed(ai_courtesy_switch_, texts.ai_courtesy);
        set_text_if_changed(isolate_switch_, texts.isolate);
        for (SettingsSwitch* sw : {track_limits_switch_, ai_courtesy_switch_, isolate_switch_}) sw->updateGeometry();
    }
    spin_switch_->updateGeometry();
    set_text_if_changed(backup_title_, texts.backup);
    set_text_if_changed(export_button_, texts.export_progress);
    set_text_if_changed(import_button_, texts.import_progress);
    set_text_if_changed(reset_button_, texts.reset_career);
    set_text_if_changed(cancel_button_, texts.cancel);
    set_text_if_changed(apply_button_, texts.apply);
    if (isVisible()) refit();
}

void SettingsDialog::set_sound(const SoundView& view) {
    {
        const QSignalBlocker quiet(slider_);
        if (slider_->value() != view.volume) slider_->setValue(view.volume);
    }
    set_text_if_changed(mute_button_, QString::fromUtf8(view.muted ? sdw::GLYPH_MUTED : sdw::GLYPH_SOUND));
    const std::string_view colour = view.muted ? theme::DISABLED_TEXT : theme::INFO;
    set_style_sheet_if_changed(mute_button_,
                               button_look_sheet({"", true, "transparent", std::string(theme::PANEL_ALT),
                                                  std::string(colour)},
                                                 theme::scale(6)));
    sdw::set_switch(spin_switch_, view.switch_checked, view.switch_enabled);
    if (!view.switch_text_colour.isEmpty()) spin_switch_->set_text_colour(QColor(view.switch_text_colour));
}

void SettingsDialog::set_language_options(const QStringList& names, const QString& current) {
    sdw::fill_menu(language_menu_, names, current);
}

void SettingsDialog::set_scale(const std::string& selected, bool restart_shown) {
    for (const auto& [preset, button] : scale_buttons_) {
        const bool active = preset == selected;
        ButtonLook look{"", true, std::string(active ? theme::BTN_BLUE : theme::PANEL_ALT),
                        std::string(active ? theme::BTN_BLUE_HOVER : theme::BTN_GRAY_HOVER),
                        active ? std::string("white") : std::string(theme::TEXT)};
        set_style_sheet_if_changed(button, button_look_sheet(look, theme::scale(6)));
        button->setProperty("selected", active);
    }
    selected_preset_ = selected;
    if (restart_button_) set_visible_if_changed(restart_button_, restart_shown);
}

void SettingsDialog::set_weather(const QStringList& modes, const QString& mode, const QStringList& filters,
                                 const QString& filter, bool enabled) {
    if (!weather_mode_menu_) return;
    sdw::fill_menu(weather_mode_menu_, modes, mode);
    // An empty list still offers one (empty) entry.
    sdw::fill_menu(ppfilter_menu_, filters.isEmpty() ? QStringList{QString()} : filters, filter);
    set_enabled_if_changed(weather_mode_menu_, enabled);
    set_enabled_if_changed(ppfilter_menu_, enabled);
}

void SettingsDialog::set_rule_switch(SettingsSwitch* sw, QPointer<Tooltip>& tooltip, const RuleSwitchView& view) {
    sdw::set_switch(sw, view.checked, view.enabled);
    if (!view.on_colour.isEmpty()) sw->set_on_colour(QColor(view.on_colour));
    if (tooltip) {
        if (tooltip->get() != view.tooltip) tooltip->configure(view.tooltip);
    } else {
        TooltipOptions options = framed_tooltip_options(0.2);
        options.corner_radius = 6;
        options.padding_x = 10;
        options.padding_y = 4;
        options.text_color = QColor(qs(theme::TEXT));
        options.font = to_qfont(theme::font_xs());
        options.justify = Qt::AlignLeft;
        tooltip = new Tooltip(sw, view.tooltip, options);
    }
}

void SettingsDialog::set_content(const ContentView& view) {
    if (!content_frame_) return;
    sdw::fill_menu(whitelist_mode_menu_, view.modes, view.mode);
    set_visible_if_changed(create_update_button_, view.create_update_shown);
    set_text_if_changed(create_update_button_, view.create_update_text);
    set_enabled_if_changed(create_update_button_, true);
    set_visible_if_changed(open_folder_button_, view.open_folder_shown);
    set_rule_switch(track_limits_switch_, track_limits_tooltip_, view.track_limits);
    set_rule_switch(ai_courtesy_switch_, ai_courtesy_tooltip_, view.ai_courtesy);
    set_rule_switch(isolate_switch_, isolate_tooltip_,
                    {view.isolate_checked, true, qs(theme::INFO), view.isolate_tooltip});
    if (isVisible()) refit();
}

void SettingsDialog::set_navigation_locked(bool locked) {
    for (QPushButton* button : {export_button_, import_button_, reset_button_}) set_enabled_if_changed(button, !locked);
}

void SettingsDialog::place_and_show(QWidget* root) {
    if (!place_over_root(this, root, theme::scale(MIN_WIDTH))) {
        // Without a main window there is nothing to centre over; still shown, as the player asked.
        lay_out_now(*this);
        resize(std::max(sizeHint().width(), theme::scale(MIN_WIDTH)), sizeHint().height());
    }
    refit();
    show();
    language_menu_->setFocus(Qt::OtherFocusReason);
}

void SettingsDialog::refit() {
    // Not resizable by the player; a longer caption in another language still gets its room.
    if (QLayout* grid = layout()) grid->activate();
    const QSize wanted(std::max({sizeHint().width(), theme::scale(MIN_WIDTH), width()}), sizeHint().height());
    if (size() != wanted || minimumSize() != wanted || maximumSize() != wanted) setFixedSize(wanted);
}

QPushButton* SettingsDialog::scale_button(const std::string& preset) const {
    for (const auto& [name, button] : scale_buttons_) {
        if (name == preset) return button;
    }
    return nullptr;
}

Tooltip* SettingsDialog::rule_tooltip(const char* switch_name) const {
    const std::string_view name = switch_name;
    if (name == TRACK_LIMITS_SWITCH) return track_limits_tooltip_.data();
    if (name == AI_COURTESY_SWITCH) return ai_courtesy_tooltip_.data();
    if (name == ISOLATE_SWITCH) return isolate_tooltip_.data();
    return nullptr;
}

void SettingsDialog::closeEvent(QCloseEvent* event) {
    // The application tears the window down itself, so that its own references go with it.
    event->ignore();
    report(callbacks_.close);
}

void SettingsDialog::reject() { report(callbacks_.close); }

}  // namespace quelvar::ui::settings_dialog
