// Reading a text file item by item: the directory and settings files are read this way.
#pragma once

#include <optional>
#include <string>

namespace rvx {

class TextItemReader {
public:
    // The whole file (its first 16 MiB), or nothing when it cannot be opened or is not a plain
    // file.
    static std::optional<TextItemReader> open(const std::string& fileName);
    TextItemReader(std::string fileName, std::string bytes);

    // Leading blanks are skipped; the item ends at a comma or at the end of the line. An item
    // that begins with a double quote runs to the closing quote, which is not part of it.
    // No item left: FatalError "Input past end of file".
    std::string readText();
    // A whole number: blanks and line ends before it are skipped, and it also ends at a blank.
    // Text that is no number reads as 0; values are rounded and held to the 16-bit range.
    int readNumber();

private:
    bool atEnd() const { return pos_ >= bytes_.size(); }
    bool atLineEnd() const;
    void skipBlanks();
    void skipLineEnd();
    // After an item: blanks, then the comma or line end that ends it.
    void finishItem();
    [[noreturn]] void pastEnd() const;

    std::string fileName_;
    std::string bytes_;
    std::size_t pos_ = 0;
};

}  // namespace rvx
