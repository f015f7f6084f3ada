// A line of text for drawText(), put together from pieces without touching
// the heap: the game draws a few lines with numbers in them every frame,
// and the tools run millions of frames. A line longer than it holds is cut.
#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>

namespace platform {

class TextLine {
public:
    TextLine& operator<<(std::string_view piece) {
        const std::size_t room = sizeof text_ - 1 - length_;
        const std::size_t taken = piece.size() < room ? piece.size() : room;
        piece.copy(text_ + length_, taken);
        length_ += taken;
        text_[length_] = '\0';
        return *this;
    }

    // As printf's %lld.
    TextLine& operator<<(long long number) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        return *this << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
    }
    TextLine& operator<<(int number) { return *this << static_cast<long long>(number); }

    // Spaces before the text written since `start` until it is `width` long.
    TextLine& padFrom(std::size_t start, std::size_t width) {
        const std::size_t written = length_ - start;
        if (written >= width) return *this;
        const std::size_t pad = width - written;
        if (length_ + pad >= sizeof text_) return *this;
        for (std::size_t index = length_; index-- > start;) text_[index + pad] = text_[index];
        for (std::size_t index = start; index < start + pad; ++index) text_[index] = ' ';
        length_ += pad;
        text_[length_] = '\0';
        return *this;
    }

    std::size_t size() const { return length_; }
    const char* c_str() const { return text_; }

private:
    char text_[128] = {};
    std::size_t length_ = 0;
};

}  // namespace platform
