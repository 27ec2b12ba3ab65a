#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/json_ordered.h"

namespace quelvar::values::json_detail {
namespace {

// One pass over the text, refusing what the parser refuses: its grammar, its escapes and
// surrogate pairs, its UTF-8 and control bytes inside texts, and numbers it cannot hold.
class Checker {
public:
    Checker(std::string_view text, std::vector<TopMember>* top, std::size_t max_depth)
        : text_(text), top_(top), max_depth_(max_depth) {}

    bool sound() {
        blanks();
        for (;;) {
            if (at_ >= text_.size()) return false;
            const char c = text_[at_];
            if (c == '{' || c == '[') {
                // An empty one is a level too, as the bracket count before the parse counts it.
                if (open_.size() >= max_depth_) return false;
                const char close = c == '{' ? '}' : ']';
                ++at_;
                blanks();
                if (at_ < text_.size() && text_[at_] == close) {
                    ++at_;
                } else {
                    open_.push_back(close);
                    if (close == '}' && !member_name()) return false;
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }
            // Past a value: a separator, the end of its container, or the end of the text.
            for (;;) {
                // A value of the top-level object ends here.
                if (noting_top() && open_.size() == 1) top_->back().value_end = at_;
                blanks();
                // The parser ends the text at a NUL where a token would start, and so does this.
                if (open_.empty()) return at_ == text_.size() || text_[at_] == '\0';
                if (at_ >= text_.size()) return false;
                const char next = text_[at_++];
                if (next == open_.back()) {
                    open_.pop_back();
                    continue;
                }
                if (next != ',') return false;
                blanks();
                if (open_.back() == '}' && !member_name()) return false;
                break;
            }
        }
    }

private:
    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    unsigned char byte_at(std::size_t at) const {
        return at < text_.size() ? static_cast<unsigned char>(text_[at]) : 0;
    }

    void blanks() {
        while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
    }

    bool member_name() {
        const std::size_t name_begin = at_ + 1;
        if (at_ >= text_.size() || text_[at_] != '"' || !string()) return false;
        const std::size_t name_end = at_ - 1;
        blanks();
        if (at_ >= text_.size() || text_[at_] != ':') return false;
        ++at_;
        blanks();
        if (noting_top() && open_.size() == 1) top_->push_back({name_begin, name_end, at_, at_});
        return true;
    }

    // Only the members of an object that is the whole document are noted.
    bool noting_top() const { return top_ && !open_.empty() && open_.front() == '}'; }

    bool scalar() {
        switch (text_[at_]) {
            case '"': return string();
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            default: return number();
        }
    }

    bool word(std::string_view expected) {
        if (text_.substr(at_, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }

    bool continuation(unsigned char low = 0x80, unsigned char high = 0xBF) {
        const unsigned char b = byte_at(at_);
        if (at_ >= text_.size() || b < low || b > high) return false;
        ++at_;
        return true;
    }

    // A character of two to four bytes, its first at `at_`.
    bool utf8_sequence() {
        const unsigned char lead = byte_at(at_++);
        if (lead >= 0xC2 && lead <= 0xDF) return continuation();
        if (lead == 0xE0) return continuation(0xA0) && continuation();
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return continuation() && continuation();
        if (lead == 0xED) return continuation(0x80, 0x9F) && continuation();
        if (lead == 0xF0) return continuation(0x90) && continuation() && continuation();
        if (lead >= 0xF1 && lead <= 0xF3) return continuation() && continuation() && continuation();
        if (lead == 0xF4) return continuation(0x80, 0x8F) && continuation() && continuation();
        return false;
    }

    bool hex4(unsigned& value) {
        if (at_ + 4 > text_.size()) return false;
        const auto [end, ec] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
        if (ec != std::errc() || end != text_.data() + at_ + 4) return false;
        at_ += 4;
        return true;
    }

    bool escape() {
        if (at_ >= text_.size()) return false;
        switch (text_[at_++]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't': return true;
            case 'u': break;
            default: return false;
        }
        unsigned unit = 0;
        if (!hex4(unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit < 0xD800 || unit > 0xDBFF) return true;
        // A high surrogate stands only before a low one.
        if (text_.substr(at_, 2) != "\\u") return false;
        at_ += 2;
        return hex4(unit) && unit >= 0xDC00 && unit <= 0xDFFF;
    }

    bool string() {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            const unsigned char b = byte_at(at_);
            if (b == '"') {
                ++at_;
                return true;
            }
            if (b == '\\') {
                ++at_;
                if (!escape()) return false;
            } else if (b < 0x20) {
                return false;
            } else if (b < 0x80) {
                ++at_;
            } else if (!utf8_sequence()) {
                return false;
            }
        }
        return false;
    }

    bool digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
        return at_ > start;
    }

    bool number() {
        const std::size_t start = at_;
        if (text_[at_] == '-') ++at_;
        if (at_ >= text_.size() || !is_digit(text_[at_])) return false;
        if (text_[at_] == '0') {
            ++at_;
        } else {
            digits();
        }
        bool whole = true;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) return false;
            whole = false;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return false;
            whole = false;
        }
        return representable(text_.substr(start, at_ - start), whole);
    }

    // The parser holds a whole number that fits 64 bits as it is and any other as a double,
    // refusing one too large for a double.
    static bool representable(std::string_view token, bool whole) {
        constexpr std::size_t kAlwaysFits = 18;  // digits of any whole number an int64 holds
        if (whole && token.size() <= kAlwaysFits) return true;
        const char* first = token.data();
        const char* last = token.data() + token.size();
        if (whole) {
            std::int64_t signed_value = 0;
            std::uint64_t unsigned_value = 0;
            if (std::from_chars(first, last, signed_value).ec == std::errc()) return true;
            if (token.front() != '-' && std::from_chars(first, last, unsigned_value).ec == std::errc()) return true;
        }
        double value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec == std::errc()) return std::isfinite(value);
        // Out of range either way: too small reads as zero, too large is refused.
        return ec == std::errc::result_out_of_range && !exceeds_one(token);
    }

    // Whether a number that is not zero is at least one in size, read from its digits alone.
    static bool exceeds_one(std::string_view token) {
        if (token.front() == '-') token.remove_prefix(1);
        const std::size_t mark = token.find_first_of("eE");
        const std::string_view mantissa = token.substr(0, mark);
        long long exponent = 0;
        if (mark != std::string_view::npos) {
            std::string_view written = token.substr(mark + 1);
            const bool negative = written.front() == '-';
            if (written.front() == '+' || written.front() == '-') written.remove_prefix(1);
            constexpr long long kFar = 1'000'000'000;
            for (const char c : written) exponent = std::min(kFar, exponent * 10 + (c - '0'));
            if (negative) exponent = -exponent;
        }
        const std::size_t point = mantissa.find('.');
        const std::string_view integral = mantissa.substr(0, point);
        const std::size_t first_nonzero = integral.find_first_not_of('0');
        long long magnitude = 0;  // the power of ten of the leading digit, plus one
        if (first_nonzero != std::string_view::npos) {
            magnitude = static_cast<long long>(integral.size() - first_nonzero);
        } else if (point != std::string_view::npos) {
            const std::string_view fraction = mantissa.substr(point + 1);
            const std::size_t leading = fraction.find_first_not_of('0');
            if (leading == std::string_view::npos) return false;
            magnitude = -static_cast<long long>(leading);
        } else {
            return false;
        }
        return magnitude + exponent > 0;
    }

    std::string_view text_;
    std::vector<TopMember>* top_;
    std::size_t max_depth_;
    std::vector<char> open_;  // the closing bracket each open container waits for
    std::size_t at_ = 0;
};

}  // namespace

bool parses(std::string_view text, std::optional<std::vector<TopMember>>* top_members, std::size_t max_depth) {
    if (!top_members) return Checker(text, nullptr, max_depth).sound();
    std::vector<TopMember> noted;
    const bool sound = Checker(text, &noted, max_depth).sound();
    // Of an object only: the members of any other document are not noted, and it has none.
    std::size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n' || text[first] == '\r'))
        ++first;
    if (sound && first < text.size() && text[first] == '{') {
        *top_members = std::move(noted);
    } else {
        top_members->reset();
    }
    return sound;
}

}  // namespace quelvar::values::json_detail
