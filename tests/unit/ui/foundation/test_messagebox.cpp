// The message dialog itself: its answers for every way of closing it, the exactly-once
// delivery, the focus, the look per kind, the body's size and the placement.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using ui::BoxButton;
using ui::BoxKind;
using ui::BoxResult;
using ui::ButtonStyle;
using ui::MessageDialog;

namespace {

// Takes a string_view so that theme colours can be passed as well as literals; a view need not end
// in a zero byte, so the length goes along explicitly.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Readable answers for failure messages. The switch has no default branch, so a compiler that
// warns about unhandled enumerators can point here when BoxResult grows; a value outside the enum
// falls through to "?".
const char* name(BoxResult r) {
    switch (r) {
        case BoxResult::none: return "none";
        case BoxResult::ok: return "ok";
        case BoxResult::yes: return "yes";
        case BoxResult::no: return "no";
    }
    return "?";
}

using quelvar::testing::send_key;
// No event loop runs in these tests, so a deleteLater() would stay pending. This delivers the
// pending deletes at once; until it is called, a QPointer to a closed box is still set and the box
// can still be queried.
void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// One button row with the two answers that do not depend on a clicked button: default_result for
// dismissing the box, primary_result for Return. `name` only labels failures.
struct ButtonSet {
    const char* name;
    std::vector<BoxButton> buttons;
    BoxResult default_result;
    BoxResult primary_result;
};

// Tests pick sets by position: [0] is the single OK, [1] yes/no with default `no`, [2] the
// three-button row whose default is `none`. Reordering the list changes what those tests check, so
// a new set belongs at the end. The loop over all sets picks it up by itself.
std::vector<ButtonSet> button_sets() {
    return {
        {"ok", {{"OK", BoxResult::ok, ButtonStyle::primary}}, BoxResult::ok, BoxResult::ok},
        {"yes_no",
         {{"Yes", BoxResult::yes, ButtonStyle::primary}, {"No", BoxResult::no, ButtonStyle::gray}},
         BoxResult::no,
         BoxResult::yes},
        {"yes_no_cancel",
         {{"Yes", BoxResult::yes, ButtonStyle::primary},
          {"No", BoxResult::no, ButtonStyle::gray},
          {"Cancel", BoxResult::none, ButtonStyle::gray}},
         BoxResult::none,
         BoxResult::yes},
        {"confirm",
         {{"Delete", BoxResult::yes, ButtonStyle::primary}, {"Keep", BoxResult::no, ButtonStyle::gray}},
         BoxResult::no,
         BoxResult::yes},
    };
}

// Shared ground for the dialog tests: open() shows a box whose handler appends to `answers`, and a
// test then compares that list. Boxes live on the heap and go away through a deferred delete after
// closing, so tests hold them in a QPointer and call flush_deletes() before checking that they are
// gone.
class UiMessageBox : public ::testing::Test {
protected:
    // Qt widgets cannot be created before a QApplication exists.
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
    void TearDown() override {
        // A box left open would keep every later test's windows from input.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<MessageDialog*>(window)) box->close_box();
        // Has to happen while the fixture is alive: handlers made by open() capture `this`, and a
        // box destroyed unanswered still calls its handler. GoogleTest runs TearDown before it
        // destroys the fixture, so `answers` is still there.
        flush_deletes();
        // Translator, sound and scale are set globally, not per box. Resetting them here also
        // covers a test that an ASSERT left early, before its own clean-up.
        ui::set_translator({});
        ui::install_app_sound(nullptr);
        theme::reset_scale();
    }

    // A box whose answers land in `answers`.
    MessageDialog* open(const ButtonSet& set, const QString& message = QStringLiteral("Proceed?"),
                        QWidget* parent = nullptr) {
        // Nothing here deletes the box: it removes itself once closed, or goes with its parent.
        // The returned raw pointer is therefore good only until the deletes are flushed.
        auto* box =
            new MessageDialog(parent, BoxKind::question, QStringLiteral("Question"), message, set.buttons,
                              set.default_result, set.primary_result, [this](BoxResult r) { answers.push_back(r); });
        box->show_box();
        return box;
    }

    // GoogleTest builds a new fixture for each test, so this starts empty. Tests that open several
    // boxes in a loop clear it themselves, or the size check would count earlier rounds.
    std::vector<BoxResult> answers;
};

// Tries each way of closing with each button of each set focused. Example: in yes_no_cancel with
// "No" focused, Return must give `yes`, Space and a click `no`, Escape and the caption `none`.
// Because the three differ, an answer taken from the wrong source shows up.
TEST_F(UiMessageBox, EveryWayOfClosingGivesItsAnswer) {
    // Return is the primary answer wherever the focus is; Space presses the focused button;
    // Escape and the caption's close button give the default.
    enum class Way {
        escape_on_box,
        escape_on_button,
        return_on_button,
        enter_on_button,
        space_on_button,
        click_button,
        close_window
    };
    struct Case {
        Way way;
        const char* way_name;
    };
    const std::vector<Case> ways = {
        {Way::escape_on_box, "Escape on the box"}, {Way::escape_on_button, "Escape on a button"},
        {Way::return_on_button, "Return"},         {Way::enter_on_button, "keypad Enter"},
        {Way::space_on_button, "Space"},           {Way::click_button, "click"},
        {Way::close_window, "caption close"},
    };
    for (const ButtonSet& set : button_sets()) {
        for (std::size_t index = 0; index < set.buttons.size(); ++index) {
            for (const Case& c : ways) {
                SCOPED_TRACE(std::string(set.name) + " / button " + std::to_string(index) + " / " + c.way_name);
                answers.clear();
                QPointer<MessageDialog> box = open(set);
                QPushButton* button = box->button_widgets().at(index);
                // Moves the focus away from where the box put it. Without this, Return would be
                // tried only on the primary button, where pressing the focused button and giving
                // the primary answer look the same.
                button->setFocus();
                // The three ways that dismiss the box, Escape on either target and the caption
                // close, keep this value; the other cases overwrite it.
                BoxResult expected = set.default_result;
                switch (c.way) {
                    case Way::escape_on_box: send_key(box, Qt::Key_Escape); break;
                    case Way::escape_on_button: send_key(button, Qt::Key_Escape); break;
                    case Way::return_on_button:
                        send_key(button, Qt::Key_Return, QStringLiteral("\r"));
                        expected = set.primary_result;
                        break;
                    case Way::enter_on_button:
                        send_key(button, Qt::Key_Enter, QStringLiteral("\r"));
                        expected = set.primary_result;
                        break;
                    case Way::space_on_button:
                        send_key(button, Qt::Key_Space, QStringLiteral(" "));
                        expected = set.buttons[index].value;
                        break;
                    case Way::click_button:
                        button->click();
                        expected = set.buttons[index].value;
                        break;
                    // QWidget::close() is the route a window's close button takes, unlike
                    // close_box(), which is the dialog's own call.
                    case Way::close_window: box->close(); break;
                }
                // The answer must have arrived before the key or click call returned, since no
                // events are processed in between. The ASSERT also stops the test before
                // answers[0] is read from an empty list.
                ASSERT_EQ(answers.size(), 1u);
                EXPECT_EQ(answers[0], expected) << name(answers[0]) << " instead of " << name(expected);
                // These two checks must come before flush_deletes(): the closed box still exists
                // here, and afterwards the pointer is null.
                EXPECT_TRUE(box->is_finished());
                EXPECT_FALSE(box->isVisible());
                flush_deletes();
                EXPECT_TRUE(box.isNull()) << "a closed box goes away";
            }
        }
    }
}

// Ends a box once, then tries to end it again in another way. The first ending decides the answer,
// and the second must add nothing. Where the box is deleted outright, its destructor has to
// deliver the default if no answer was given yet.
TEST_F(UiMessageBox, AnswerIsDeliveredExactlyOnce) {
    struct Case {
        const char* name;
        std::function<void(MessageDialog&)> first;
        std::function<void(MessageDialog&)> then;
        BoxResult expected;
    };
    const std::vector<Case> cases = {
        {"choice then Escape", [](MessageDialog& b) { b.choose(BoxResult::no); },
         [](MessageDialog& b) { send_key(&b, Qt::Key_Escape); }, BoxResult::no},
        {"Escape then a choice", [](MessageDialog& b) { send_key(&b, Qt::Key_Escape); },
         [](MessageDialog& b) { b.choose(BoxResult::yes); }, BoxResult::none},
        {"close twice", [](MessageDialog& b) { b.close_box(); }, [](MessageDialog& b) { b.close_box(); },
         BoxResult::none},
        {"choice then destroy", [](MessageDialog& b) { b.choose(BoxResult::yes); }, [](MessageDialog& b) { delete &b; },
         BoxResult::yes},
        {"destroyed by other code", [](MessageDialog& b) { delete &b; }, nullptr, BoxResult::none},
        {"caption close then Return", [](MessageDialog& b) { b.close(); },
         [](MessageDialog& b) { send_key(&b, Qt::Key_Return); }, BoxResult::none},
    };
    // The set with Cancel is used because its default, `none`, differs from both choices. In
    // "choice then Escape", a second delivery would append `none` after `no` and fail the size
    // check.
    const ButtonSet set = button_sets()[2];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        QPointer<MessageDialog> box = open(set);
        c.first(*box);
        // Two guards: `then` is an empty function in the "destroyed by other code" case, and the
        // QPointer is null once the first step has deleted the box. In "choice then destroy" the
        // box may have a deferred delete pending; Qt drops an object's posted events when it is
        // destroyed, so the flush below does not delete it twice.
        if (c.then && box) c.then(*box);
        flush_deletes();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.expected) << name(answers[0]);
    }
}

// A QWidget deletes its children in its destructor, so the box dies without being closed first.
// This happens directly, not through deleteLater(), which is why no flush is needed before the
// null check.
TEST_F(UiMessageBox, DestroyingTheParentAnswersWithTheDefaultOnce) {
    auto parent = std::make_unique<QWidget>();
    parent->setGeometry(100, 100, 800, 600);
    parent->show();
    QPointer<MessageDialog> box = open(button_sets()[1], QStringLiteral("Proceed?"), parent.get());
    EXPECT_EQ(box->parentWidget(), parent.get());
    parent.reset();
    EXPECT_TRUE(box.isNull());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], BoxResult::no);
}

// The exception must not leave choose(): it would end the test right there as a failure. The box
// must also count as answered although its handler threw, so the later close_box() may not call it
// again. `calls` is raised before the throw, so a second call would show as 2.
TEST_F(UiMessageBox, AFailingAnswerHandlerStillClosesTheBox) {
    const ButtonSet set = button_sets()[1];
    int calls = 0;
    QPointer<MessageDialog> box = new MessageDialog(nullptr, BoxKind::warning, {}, QStringLiteral("x"), set.buttons,
                                                    set.default_result, set.primary_result, [&calls](BoxResult) {
                                                        ++calls;
                                                        throw std::runtime_error("handler broke");
                                                    });
    box->show_box();
    box->choose(BoxResult::yes);
    EXPECT_FALSE(box->isVisible());
    box->close_box();
    flush_deletes();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(calls, 1);
}

// The cases fix the order of the search: the last button whose value is the primary answer, else
// the first button with the primary style, else no button. In the third case no button gives
// `yes`, so "B" wins over "C" by coming first.
TEST_F(UiMessageBox, PrimaryButtonTakesTheFocus) {
    struct Case {
        const char* name;
        std::vector<BoxButton> buttons;
        BoxResult primary;
        int focused;  // index, -1 for none
    };
    const std::vector<Case> cases = {
        {"the primary answer",
         {{"Yes", BoxResult::yes, ButtonStyle::primary}, {"No", BoxResult::no, ButtonStyle::gray}},
         BoxResult::yes,
         0},
        {"the last button with the primary answer",
         {{"A", BoxResult::yes, ButtonStyle::gray}, {"B", BoxResult::yes, ButtonStyle::gray}},
         BoxResult::yes,
         1},
        {"else the first primary style",
         {{"A", BoxResult::no, ButtonStyle::gray},
          {"B", BoxResult::ok, ButtonStyle::primary},
          {"C", BoxResult::none, ButtonStyle::primary}},
         BoxResult::yes,
         1},
        {"none",
         {{"A", BoxResult::no, ButtonStyle::gray}, {"B", BoxResult::ok, ButtonStyle::gray}},
         BoxResult::yes,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        QPointer<MessageDialog> box = open({"custom", c.buttons, BoxResult::none, c.primary});
        if (c.focused < 0) {
            EXPECT_EQ(box->primary_button(), nullptr);
        } else {
            EXPECT_EQ(box->primary_button(), box->button_widgets().at(c.focused));
            // focusWidget() asks the box for its own focus child, which Qt remembers even while
            // the window is not the active one, so the check does not depend on the window system
            // granting activation.
            EXPECT_EQ(box->focusWidget(), box->button_widgets().at(c.focused));
        }
        // Return still gives the primary answer, with or without a focused button.
        send_key(box, Qt::Key_Return);
        // In the third and fourth cases no button carries `yes`, yet `yes` must arrive: Return
        // reports the primary result itself and does not click a button.
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.primary);
        flush_deletes();
    }
}

TEST_F(UiMessageBox, LooksAndSoundsOfEachKind) {
    quelvar::testing::TempDir dir;
    for (const char* file : {"app_notification.wav", "app_reward.wav", "app_wrong.wav"})
        quelvar::testing::write_file(dir / "sounds" / file, "RIFF");
    auto backend = std::make_unique<ui::RecordingSoundBackend>();
    // Ownership of the backend moves into the AppSound below, so this raw pointer is valid only
    // while that AppSound stays installed; TearDown removes it after the test body has ended.
    ui::RecordingSoundBackend* recorder = backend.get();
    ui::install_app_sound(std::make_unique<ui::AppSound>(std::move(backend), dir / "sounds", dir / "none.json"));

    struct Case {
        BoxKind kind;
        const char* glyph;
        std::string_view colour;
        const char* sound;
    };
    const std::vector<Case> cases = {
        {BoxKind::info, "\u2139", theme::INFO, "app_notification.wav"},
        {BoxKind::warning, "\u26A0", theme::ACCENT, "app_wrong.wav"},
        {BoxKind::error, "\u2715", theme::RED, "app_wrong.wav"},
        {BoxKind::question, "?", theme::INFO, "app_notification.wav"},
        {BoxKind::celebrate, "\U0001F381", theme::CELEBRATE_GOLD, "app_reward.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        const ui::BoxKindLook look = ui::box_kind_look(c.kind);
        EXPECT_EQ(look.glyph, QString::fromUtf8(c.glyph));
        EXPECT_EQ(look.colour, c.colour);
        EXPECT_EQ(ui::popup_sound_file(c.kind), std::string_view(c.sound));

        // Calls pile up across rounds. Clearing here and checking before the box is built makes
        // the count cover play_popup_sound() alone.
        recorder->calls.clear();
        ui::play_popup_sound(c.kind);
        ASSERT_EQ(recorder->calls.size(), 1u);
        EXPECT_EQ(recorder->calls[0].file.filename().string(), c.sound);

        // Built without a handler, so this also covers closing a box that has nobody to tell.
        auto* box = new MessageDialog(nullptr, c.kind, {}, QStringLiteral("x"),
                                      {{"OK", BoxResult::ok, ButtonStyle::primary}}, BoxResult::ok, BoxResult::ok);
        box->show_box();
        EXPECT_EQ(box->glyph_label()->text(), QString::fromUtf8(c.glyph));
        EXPECT_TRUE(box->glyph_label()->styleSheet().contains(q(c.colour), Qt::CaseInsensitive));
        box->close_box();
    }
}

// A label must come out usable whatever the translator does. An answer equal to the key, here
// "btn_yes", is treated as a missing translation, and an exception is caught inside label().
TEST_F(UiMessageBox, ButtonLabelsFallBackToEnglish) {
    struct Case {
        const char* name;
        ui::Translator translator;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"no translator", {}, "Yes"},
        {"translated", [](const std::string&) { return std::string("Ja"); }, "Ja"},
        {"empty text", [](const std::string&) { return std::string(); }, "Yes"},
        {"the key itself", [](const std::string& key) { return key; }, "Yes"},
        {"a failing translator", [](const std::string&) -> std::string { throw std::runtime_error("x"); }, "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last round leaves a throwing translator installed; TearDown clears it.
        ui::set_translator(c.translator);
        EXPECT_EQ(ui::label("btn_yes", "Yes"), c.label);
    }
}

TEST_F(UiMessageBox, MarkupIsRenderedAsFormattedRunsNeverAsHtml) {
    const QString message =
        QStringLiteral("<b>Bold</b> <i>lean</i> <accent>hot</accent> <img src=x> &amp;\n<bullet/>item");
    QPointer<MessageDialog> box = open(button_sets()[0], message);
    QTextDocument* doc = box->body()->document();
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("Bold lean hot <img src=x> &\n\u2022 item"));

    struct Expect {
        const char* text;
        bool bold;
        bool italic;
        std::string_view colour;
    };
    // Qt joins neighbouring text of equal format into one fragment, so the space, the unknown tag
    // and the decoded "&" are expected as one piece. The single spaces between the formatted words
    // form fragments of their own that have no entry here and are skipped.
    const std::vector<Expect> expected = {
        {"Bold", true, false, theme::TEXT},       {"lean", false, true, theme::TEXT},
        {"hot", false, false, theme::ACCENT},     {" <img src=x> &", false, false, theme::TEXT},
        {"\u2022 ", false, false, theme::ACCENT}, {"item", false, false, theme::TEXT},
    };
    std::vector<std::string> seen;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (const Expect& e : expected) {
                if (fragment.text() != QString::fromUtf8(e.text)) continue;
                SCOPED_TRACE(e.text);
                seen.emplace_back(e.text);
                EXPECT_EQ(fragment.charFormat().font().bold(), e.bold);
                EXPECT_EQ(fragment.charFormat().font().italic(), e.italic);
                EXPECT_EQ(fragment.charFormat().foreground().color(), QColor(q(e.colour)));
            }
        }
    }
    // Without this count the test could pass with nothing compared: a fragment that is missing,
    // split or merged with its neighbour matches no entry and skips its format checks.
    EXPECT_EQ(seen.size(), expected.size());
    box->close_box();
}

TEST_F(UiMessageBox, BodyHeightComesFromTheRealLayout) {
    // A long path wraps anywhere: an estimate by words would count it as one line and cut it off.
    const QString path = QStringLiteral("C:\\Users\\player\\AppData\\Roaming\\Quelvar\\") + QString(180, u'x') +
                         QStringLiteral("\\progress.json");
    // Each text strains the height differently: one short line, a path without spaces, an empty
    // paragraph with a bold one, unbroken runs of wide and narrow letters, and ordinary word
    // wrapping.
    const std::vector<QString> messages = {
        QStringLiteral("Short."),
        QStringLiteral("Could not write the save file:\n") + path,
        QStringLiteral("first\n\nthird\n<b>fourth, bold and somewhat longer than the others</b>"),
        QString(60, u'w') + QStringLiteral(" ") + QString(500, u'i'),
        QStringLiteral("word ").repeated(120),
    };
    for (const QString& message : messages) {
        SCOPED_TRACE(message.left(40).toStdString());
        QPointer<MessageDialog> box = open(button_sets()[0], message);
        QTextEdit* body = box->body();
        QTextDocument* doc = body->document();
        // The document's height is fractional, so it is rounded up; rounding down could accept a
        // body that cuts off part of the last line.
        EXPECT_GE(body->height(), static_cast<int>(std::ceil(doc->size().height())));
        // The last character lies inside the visible body.
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        // cursorRect() is in viewport coordinates, so it can be compared with the viewport's
        // height directly. With the scroll range at zero as well, the end of the text is visible
        // without scrolling.
        EXPECT_LE(body->cursorRect(end).bottom(), body->viewport()->height());
        EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
        // Laid out at the body's own width, so nothing runs past its right edge.
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            // Walks the laid-out lines, not the paragraphs, because one block may wrap into many.
            // The extra pixel allows for fractional text widths against a whole-pixel body.
            for (int line = 0; line < block.layout()->lineCount(); ++line)
                EXPECT_LE(block.layout()->lineAt(line).naturalTextWidth(), body->width() + 1);
        }
        box->close_box();
        flush_deletes();
    }
}

// Expected widths are computed from the font at run time, since it may differ between machines;
// family and pixel size must match the body's. If "0" were 8 px and "Hello" 36 px, ceil(4.5) + 2
// gives 7, raised to the minimum of 10, so 80 px. The long paragraph would get ceil(52.5) = 53
// characters, 424 px.
TEST_F(UiMessageBox, BodyWidthFollowsTheWidestLine) {
    QFont font(QString::fromStdString(theme::font_family()));
    font.setPixelSize(theme::scale(16));
    const QFontMetrics metrics(font);
    const int char_width = metrics.horizontalAdvance(QLatin1Char('0'));

    struct Case {
        const char* name;
        QString message;
        int expected_chars;
    };
    const QString word = QStringLiteral("Hello");
    const std::vector<Case> cases = {
        {"empty", {}, 10},
        {"one short word", word,
         std::max(10, static_cast<int>(std::ceil(double(metrics.horizontalAdvance(word)) / char_width)) + 2)},
        {"a long paragraph wraps at about 420", QStringLiteral("lorem ipsum ").repeated(60),
         static_cast<int>(std::ceil(420.0 / char_width))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<MessageDialog> box = open(button_sets()[0], c.message);
        EXPECT_EQ(box->body()->width(), c.expected_chars * char_width);
        box->close_box();
        flush_deletes();
    }
}

TEST_F(UiMessageBox, TitleNeedsItsWidth) {
    struct Case {
        double scale;
        int title_width;
        int min_width;
    };
    // The numbers show a minimum of 230 and an allowance of 190 beside the title: 20 + 190 = 210
    // is raised to 230, while 300 + 190 = 490 stands. At scale 1.5 both constants grow, to 345 and
    // 285, but the title's width is already in real pixels and is not scaled: 300 + 285 = 585.
    const std::vector<Case> cases = {{1.0, 0, 230}, {1.0, 20, 230}, {1.0, 300, 490}, {1.5, 0, 345}, {1.5, 300, 585}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " / " + std::to_string(c.title_width));
        theme::set_scale(c.scale);
        EXPECT_EQ(ui::min_width_for_title(c.title_width), c.min_width);
    }
    // The real box below is to be built and measured at the normal scale, not at the 1.5 of the
    // last case.
    theme::reset_scale();

    // A long title over a tiny message, so that the title and not the body decides the width.
    const QString title = QStringLiteral("A rather long window title for a very short message");
    auto* box = new MessageDialog(nullptr, BoxKind::info, title, QStringLiteral("Ok."),
                                  {{"OK", BoxResult::ok, ButtonStyle::primary}}, BoxResult::ok, BoxResult::ok);
    box->show_box();
    EXPECT_EQ(box->windowTitle(), title);
    EXPECT_GE(box->width(), ui::min_width_for_title(QFontMetrics(box->font()).horizontalAdvance(title)));
    // Not resizable.
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_TRUE(box->isModal());
    box->close_box();
}

TEST_F(UiMessageBox, PlacedOverItsParentOrTheScreen) {
    struct Case {
        const char* name;
        std::optional<QRect> parent;
        QRect screen;
        QSize size;
        QPoint expected;
    };
    // Centring gives 100 + (800 - 400) / 2 = 300 across and 100 + (600 - 200) / 2 = 300 down. Over
    // the small parent it would give 50 and 50, which are raised to the parent's corner at 100. A
    // 1 x 1 parent counts as none, so the screen is used: (1920 - 460) / 2 = 730. The second
    // screen's own offset is added: 1920 + (1280 - 480) / 2 = 2320.
    const std::vector<Case> cases = {
        {"centred over the parent", QRect(100, 100, 800, 600), QRect(0, 0, 1920, 1080), {400, 200}, {300, 300}},
        {"never left of or above a small parent",
         QRect(100, 100, 300, 100),
         QRect(0, 0, 1920, 1080),
         {400, 200},
         {100, 100}},
        {"a parent not laid out", QRect(100, 100, 1, 1), QRect(0, 0, 1920, 1080), {460, 170}, {730, 455}},
        {"no parent", std::nullopt, QRect(0, 0, 1920, 1080), {460, 170}, {730, 455}},
        {"a second screen", std::nullopt, QRect(1920, 0, 1280, 1024), {480, 224}, {2320, 400}},
        {"larger than the screen", std::nullopt, QRect(0, 0, 800, 600), {1000, 700}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::box_position(c.parent ? &*c.parent : nullptr, c.screen, c.size), c.expected);
    }

    QWidget parent;
    parent.setGeometry(200, 150, 1000, 700);
    parent.show();
    const ButtonSet set = button_sets()[1];
    // Not made with open(), which would show the box before its hidden state and position could be
    // checked.
    QPointer<MessageDialog> box =
        new MessageDialog(&parent, BoxKind::question, QStringLiteral("Q"), QStringLiteral("Centre me"), set.buttons,
                          set.default_result, set.primary_result);
    // Built hidden, already in its place: it never shows anywhere else.
    EXPECT_FALSE(box->isVisible());
    // Centred over its parent, as far as the screen it is on lets it.
    const QRect frame = parent.geometry();
    // An empty screen rectangle will do for box_position() because this parent has a real size to
    // centre on. The rectangle is then widened by the window frame before being kept inside the
    // screen, so the title bar and borders count too; pos() likewise refers to the frame's corner.
    const QPoint placed = ui::keep_inside(QRect(ui::box_position(&frame, QRect(), box->size()),
                                                box->size().grownBy(ui::window_frame_margins(*box))),
                                          ui::available_screen_area(&parent))
                              .topLeft();
    EXPECT_EQ(box->pos(), placed);
    box->show_box();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->pos(), placed);
    EXPECT_EQ(box->focusWidget(), box->primary_button());
    box->close_box();

    // A box that is never shown still answers, with its default, when it goes.
    std::vector<BoxResult> unshown;
    // Created and deleted in one statement, so the destructor alone can deliver the answer, and
    // the reference to `unshown` is still valid when it does. The set's default is `no`, and one
    // entry means it came once.
    delete new MessageDialog(nullptr, BoxKind::info, {}, QStringLiteral("never shown"), set.buttons, set.default_result,
                             set.primary_result, [&unshown](BoxResult r) { unshown.push_back(r); });
    EXPECT_EQ(unshown, std::vector<BoxResult>({BoxResult::no}));
}

}  // namespace
