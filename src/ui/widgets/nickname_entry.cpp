#include "ui/widgets/nickname_entry.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcut>

#include "services/profile/local_profile.h"

namespace quelvar::ui {

NicknameEntry::NicknameEntry(const QString& initial, QWidget* parent) : QLineEdit(initial, parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { normalize(); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        normalize();
        if (on_edited_) on_edited_(text());
    });
    // The entry pastes Ctrl+V itself when the key matches by its symbol (keyPressEvent); under a
    // layout whose V key types another letter only the shortcut map, which also tries the
    // layout's Latin keys, recognises the paste: then this shortcut does it.
    auto* paste = new QShortcut(this);
    paste->setKeys(QKeySequence::Paste);
    paste->setContext(Qt::WidgetShortcut);
    connect(paste, &QShortcut::activated, this, [this] { paste_replacing_selection(); });
}

void NicknameEntry::paste_replacing_selection() {
    if (isReadOnly() || !isEnabled()) return;
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty()) return;
    // insert() replaces the selection and counts as the player's edit (textEdited).
    insert(clip);
}

void NicknameEntry::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        paste_replacing_selection();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NicknameEntry::normalize() {
    const QString current = text();
    const QString normalized = QString::fromStdString(quelvar::profile::normalize_player_name(current.toStdString()));
    if (normalized == current) return;
    const int cursor = std::min(cursorPosition(), static_cast<int>(normalized.size()));
    // This write comes back here once and finds nothing left to change.
    setText(normalized);
    setCursorPosition(cursor);
}

}  // namespace quelvar::ui
