#include "kit/text_file.h"

#include <cmath>
#include <cstdlib>

#include "kit/file_bytes.h"
#include "platform/errors.h"

namespace rvx {
namespace {

// The directory and the settings are a few lines; nobody reads further into a huge stray file.
constexpr std::size_t MaxTextFileBytes = std::size_t{16} << 20;

}  // namespace

std::optional<TextItemReader> TextItemReader::open(const std::string& fileName) {
    auto bytes = readFileBytes(fileName, MaxTextFileBytes);
    if (!bytes) return std::nullopt;
    return TextItemReader(fileName, std::string(bytes->begin(), bytes->end()));
}

TextItemReader::TextItemReader(std::string fileName, std::string bytes)
    : fileName_(std::move(fileName)), bytes_(std::move(bytes)) {}

// CR LF is the line end the game writes; a lone LF or CR from another editor counts too.
bool TextItemReader::atLineEnd() const { return !atEnd() && (bytes_[pos_] == '\r' || bytes_[pos_] == '\n'); }

void TextItemReader::skipBlanks() {
    while (!atEnd() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t')) ++pos_;
}

void TextItemReader::skipLineEnd() {
    if (atEnd()) return;
    if (bytes_[pos_] == '\r') {
        ++pos_;
        if (!atEnd() && bytes_[pos_] == '\n') ++pos_;
    } else if (bytes_[pos_] == '\n') {
        ++pos_;
    }
}

void TextItemReader::finishItem() {
    skipBlanks();
    if (atEnd()) return;
    if (bytes_[pos_] == ',') {
        ++pos_;
    } else if (atLineEnd()) {
        skipLineEnd();
    }
}

void TextItemReader::pastEnd() const { throw FatalError{"Input past end of file", fileName_}; }

std::string TextItemReader::readText() {
    skipBlanks();
    if (atEnd()) pastEnd();
    std::string item;
    if (bytes_[pos_] == '"') {
        ++pos_;
        while (!atEnd() && bytes_[pos_] != '"') item += bytes_[pos_++];
        if (!atEnd()) ++pos_;
        // Whatever follows the closing quote up to the item's end is not part of it.
        while (!atEnd() && bytes_[pos_] != ',' && !atLineEnd()) ++pos_;
    } else {
        while (!atEnd() && bytes_[pos_] != ',' && !atLineEnd()) item += bytes_[pos_++];
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    }
    finishItem();
    return item;
}

int TextItemReader::readNumber() {
    for (;;) {
        skipBlanks();
        if (!atLineEnd()) break;
        skipLineEnd();
    }
    if (atEnd()) pastEnd();
    std::string item;
    while (!atEnd() && bytes_[pos_] != ',' && bytes_[pos_] != ' ' && bytes_[pos_] != '\t' && !atLineEnd()) {
        item += bytes_[pos_++];
    }
    finishItem();
    char* end = nullptr;
    double value = std::strtod(item.c_str(), &end);
    if (end == item.c_str() || !std::isfinite(value)) return 0;
    value = std::nearbyint(value);  // halves to even
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<int>(value);
}

}  // namespace rvx
