// build, show and preview.
#include "level_tool/commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "level_tool/world_preview.h"
#include "levels/level_contents.h"
#include "levels/level_text.h"

namespace rvx {

namespace {

// Each command reads its whole input into memory, works on that copy and writes one result: a
// level file, text on stdout or a PNG. Mistakes in level text make buildLevel return 1 itself,
// while unreadable or unwritable files and undecodable pictures leave as std::runtime_error with
// the path in front, so the caller has to catch. Oddities in a level file count as notes, not
// errors: showLevel prints them and still returns 0.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path + ": cannot read the file");
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One check after the write also covers a failed open, since a stream that did not open has its
// fail bit set and write then does nothing. An existing file is replaced, not appended to.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error(path + ": cannot write the file");
    }
}

std::string printableTag(const LevelChunk& chunk) {
    std::string tag;
    for (const char c : chunk.tag) {
        if (c >= 32 && c <= 126) {
            tag += c;
        } else {
            char escaped[8];
            // The cast keeps a byte of 128 or more from being widened as a negative number: 0x80
            // gives \x80, not \xFFFFFF80. Four characters and the terminator fit into the eight.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            tag += escaped;
        }
    }
    return "\"" + tag + "\"";
}

// Notes on what the game would make of the file, where that is anything but the plain case.
std::vector<std::string> notesOn(const LevelContents& contents, std::int64_t fileSize) {
    std::vector<std::string> notes;
    int names = 0, grids = 0;
    bool ended = false;
    for (const LevelChunk& chunk : contents.chunks) {
        // Notes give the place of the chunk's header, eight bytes before its data, so a chunk
        // whose data begins at 8 is reported at offset 0.
        const std::string where = printableTag(chunk) + " chunk at offset " + std::to_string(chunk.dataOffset - 8);
        if (chunk.length < 0) {
            notes.push_back(where + " has a negative length (" + std::to_string(chunk.length) +
                            "); reading stops there");
            // Such a chunk is left out of the counts below, so a lone "NAME" chunk with a negative
            // length yields this note and the one about a missing name.
            continue;
        }
        // Ending exactly at the end of the file is fine. In a file of 100 bytes, data at 60 with
        // length 50 would end at 110 and gets the note. The end chunk is exempt, whatever positive
        // length it claims.
        if (chunk.dataOffset + chunk.length > fileSize && !chunkTagIs(chunk, "FEND")) {
            notes.push_back(where + " runs past the end of the file; the missing bytes read as 0");
        }
        if (chunkTagIs(chunk, "NAME")) {
            ++names;
        } else if (chunkTagIs(chunk, "BLOX")) {
            ++grids;
            if (chunk.length != BloxBytes) {
                notes.push_back(where + " is " + std::to_string(chunk.length) +
                                " bytes long; the game reads 4000 grid bytes all the same");
            }
        } else if (chunkTagIs(chunk, "FEND")) {
            ended = true;
        } else {
            notes.push_back(where + " is unknown (" + std::to_string(chunk.length) + " bytes); skipped");
        }
    }
    if (names == 0) {
        notes.emplace_back("no \"NAME\" chunk: the level selection shows an empty name");
    } else if (names > 1) {
        notes.push_back(std::to_string(names) + " \"NAME\" chunks: their texts are joined");
    }
    if (grids == 0) {
        notes.emplace_back("no \"BLOX\" chunk: the game keeps the grid of the level played before");
    } else if (grids > 1) {
        notes.push_back(std::to_string(grids) + " \"BLOX\" chunks: each overwrites the one before");
    }
    if (!ended) {
        notes.emplace_back("no \"FEND\" chunk: read until the end of the file");
    }
    if (contents.name.size() > MaxShownNameLength) {
        notes.push_back("the name is " + std::to_string(contents.name.size()) +
                        " characters long; the level selection shows only names of up to 40");
    }
    // Both bounds are needed because char may be signed: a byte of 128 or more is then negative
    // and caught by the first test, otherwise by the second. One note is enough, however many such
    // bytes there are.
    for (const char c : contents.name) {
        if (c < 32 || c > 126) {
            notes.emplace_back("the name holds bytes other than printable ASCII; shown as '?'");
            break;
        }
    }
    int noPicture = 0, empty = 0;
    for (const std::uint8_t tile : contents.grid) {
        // Tile 0 is an empty cell and 1 to 19 have pictures, so each cell adds to at most one of
        // the two counts.
        noPicture += tile >= 20 ? 1 : 0;
        empty += tile == 0 ? 1 : 0;
    }
    if (noPicture > 0) {
        notes.push_back(std::to_string(noPicture) + " cells hold tiles 20-255, which are solid but have no "
                        "picture; shown as '?'");
    }
    if (empty == 0) {
        notes.emplace_back("no empty cell: the game would search for a start place for ever");
    }
    return notes;
}

// The decoder fills the image through its reference argument and reports failure by returning
// false, which becomes an exception here so that callers get only decoded pictures.
IndexedImage loadPicture(const std::string& path) {
    IndexedImage image;
    if (!decodeImage(readBytes(path), image)) {
        throw std::runtime_error(path + ": not a PCX or BMP picture the game can read");
    }
    return image;
}

}  // namespace

int buildLevel(const std::string& textPath, const std::string& outPath) {
    const std::vector<std::uint8_t> bytes = readBytes(textPath);
    LevelTextError error;
    // The view borrows the bytes instead of copying them, so the vector has to outlive the parse.
    const auto level = parseLevelText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    // Parsing is finished before the output is opened, so a mistake in the text leaves an existing
    // level file untouched.
    if (!level) {
        std::fprintf(stderr, "%s\n", describeLevelTextError(textPath, error).c_str());
        return 1;
    }
    writeBytes(outPath, encodeLevelFile(level->name, level->grid));
    return 0;
}

int showLevel(const std::string& levelPath) {
    const std::vector<std::uint8_t> bytes = readBytes(levelPath);
    const LevelContents contents = readLevelContents(bytes);
    // Notes go to stderr and the level text alone to stdout, so redirecting stdout to a file
    // captures just the text.
    for (const std::string& note : notesOn(contents, static_cast<std::int64_t>(bytes.size()))) {
        std::fprintf(stderr, "%s: %s\n", levelPath.c_str(), note.c_str());
    }
    const std::string text = printLevelText(contents.name, contents.grid);
    // Written by its length, not as a C string, so a zero byte could not cut the output short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int previewLevel(const std::string& levelPath, const std::string& pngPath, const std::string& dataDir) {
    // The level and both pictures are loaded before anything is saved, so a missing input stops
    // the command before the PNG is touched.
    const LevelContents contents = readLevelContents(readBytes(levelPath));
    const IndexedImage tiles = loadPicture(dataDir + "/tpic.pcx");
    const IndexedImage backdrop = loadPicture(dataDir + "/sandback.bmp");
    if (!art::savePng(pngPath, renderWorld(contents.grid, tiles, backdrop))) {
        throw std::runtime_error(pngPath + ": cannot write the picture");
    }
    return 0;
}

}  // namespace rvx
