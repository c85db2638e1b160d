// The chunk scan, the game's way of reading names and grids, and the encoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/level_contents.h"
#include "levels/level_file.h"

namespace rvx {
namespace {

// Builds level files chunk by chunk; the header is filled with junk since nobody reads it.
class LevelBytes {
public:
    // The header is filled with a value other than 0, so that header bytes taken for data would
    // show up in a result.
    LevelBytes() : bytes_(LevelHeaderBytes, 0xA5) {}

    LevelBytes& chunk(std::string_view tag, const std::vector<std::uint8_t>& data) {
        return chunkWithLength(tag, static_cast<std::int32_t>(data.size()), data);
    }
    // String literals come here. The view's length leaves out the terminator, so "Caves" becomes a
    // chunk of 5 bytes.
    LevelBytes& chunk(std::string_view tag, std::string_view text) {
        return chunk(tag, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Writes the length as given without comparing it with the data, which lets tests build chunks
    // whose length lies. The tag is not checked either: it must be four characters, or everything
    // after it shifts.
    LevelBytes& chunkWithLength(std::string_view tag, std::int32_t length,
                                const std::vector<std::uint8_t>& data = {}) {
        bytes_.insert(bytes_.end(), tag.begin(), tag.end());
        const auto raw = static_cast<std::uint32_t>(length);
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first: 4000 is 0x0FA0 and becomes A0 0F 00 00. Going through the
            // unsigned type turns -20 into EC FF FF FF.
            bytes_.push_back(static_cast<std::uint8_t>(raw >> (8 * i)));
        }
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    LevelBytes& raw(std::size_t count, std::uint8_t value) {
        bytes_.insert(bytes_.end(), count, value);
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// A full grid of one value, so a test can tell from any cell which chunk the grid came from.
std::vector<std::uint8_t> gridBytes(std::uint8_t fill) {
    return std::vector<std::uint8_t>(BloxBytes, fill);
}

std::vector<std::string> tagsOf(const LevelContents& contents) {
    std::vector<std::string> tags;
    for (const LevelChunk& chunk : contents.chunks) {
        // A tag is four bytes with no terminator, so the string is built from its two ends; zero
        // bytes in a padded tag are kept.
        tags.emplace_back(chunk.tag.begin(), chunk.tag.end());
    }
    return tags;
}

TEST(LevelChunkScan, ReadsNameGridAndEndWithTheirOffsets) {
    std::vector<std::uint8_t> grid = gridBytes(0);
    grid[53] = 7;
    // The chain returns a reference to a temporary. Keeping the result by value copies it before
    // the temporary is gone; a reference here would dangle.
    const LevelBytes file = LevelBytes().chunk("NAME", "Caves").chunk("BLOX", grid).chunk("FEND", "");

    const LevelContents contents = readLevelContents(file.bytes());

    ASSERT_EQ(tagsOf(contents), (std::vector<std::string>{"NAME", "BLOX", "FEND"}));
    // 32 header bytes plus 8 for tag and length make 40. The 5 bytes of the name end at 45, and
    // another 8 put the grid's data at 53.
    EXPECT_EQ(contents.chunks[0].dataOffset, 40);
    EXPECT_EQ(contents.chunks[0].length, 5);
    EXPECT_EQ(contents.chunks[1].dataOffset, 53);
    EXPECT_EQ(contents.chunks[2].dataOffset, 53 + 4000 + 8);
    EXPECT_EQ(contents.name, "Caves");
    // Byte 53 of the grid is column 1, row 3.
    EXPECT_EQ(contents.grid[bloxIndex(1, 3)], 7);
    EXPECT_EQ(bloxIndex(1, 3), 53);
}

TEST(LevelChunkScan, SkipsUnknownChunksJoinsNamesAndLetTheLastGridWin) {
    const LevelBytes file = LevelBytes()
                                .chunk("NAME", "Twin ")
                                .chunk("name", "lower case is another tag")
                                .chunk("XTRA", std::vector<std::uint8_t>(300, 9))
                                .chunk("BLOX", gridBytes(3))
                                .chunk("NAME", "Peaks")
                                .chunk("BLOX", gridBytes(4))
                                .chunk("FEND", "");

    const LevelContents contents = readLevelContents(file.bytes());

    EXPECT_EQ(tagsOf(contents),
              (std::vector<std::string>{"NAME", "name", "XTRA", "BLOX", "NAME", "BLOX", "FEND"}));
    // Names are joined in file order whatever lies between them, whereas a later grid replaces the
    // earlier one.
    EXPECT_EQ(contents.name, "Twin Peaks");
    BloxGrid fours;
    fours.fill(4);
    EXPECT_EQ(contents.grid, fours);
}

TEST(LevelChunkScan, StopsAtFendEvenWithBytesAfterIt) {
    const LevelBytes file = LevelBytes().chunk("FEND", "").chunk("NAME", "never read");
    const LevelContents contents = readLevelContents(file.bytes());
    // The FEND chunk is itself listed before the scan stops.
    EXPECT_EQ(tagsOf(contents), std::vector<std::string>{"FEND"});
    EXPECT_EQ(contents.name, "");
}

TEST(LevelChunkScan, WithoutFendStopsOnceTheNextChunkWouldStartAtTheLastByte) {
    struct Case {
        std::size_t trailingBytes;
        std::size_t chunksRead;
    };
    // After the grid the next chunk would start at the file's end (0 bytes left) or at its last
    // byte (1 left): the scan stops. With 2 bytes left it reads one more header, padded with 0.
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{2, 3}}) {
        LevelBytes file = LevelBytes().chunk("NAME", "Open").chunk("BLOX", gridBytes(1));
        file.raw(c.trailingBytes, 'Q');
        const LevelContents contents = readLevelContents(file.bytes());
        // Has to be an ASSERT, because chunks[2] is read below.
        ASSERT_EQ(contents.chunks.size(), c.chunksRead) << c.trailingBytes << " bytes after the grid";
        if (c.chunksRead == 3) {
            const LevelChunk& padded = contents.chunks[2];
            // Only two bytes are left, so the other two of the tag and all four of the length read
            // as 0. The explicit size 4 keeps the zeros in the expected string.
            EXPECT_EQ(std::string(padded.tag.begin(), padded.tag.end()), std::string("QQ\0\0", 4));
            EXPECT_EQ(padded.length, 0);
        }
    }
}

TEST(LevelChunkScan, ReadsOneChunkHeaderFromFilesShorterThanAChunk) {
    // 0 and 10 bytes end inside the header; 36 bytes end right after the first chunk's tag.
    for (const std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{36}}) {
        std::vector<std::uint8_t> file(size, 0);
        if (size == 36) {
            file[32] = 'B', file[33] = 'L', file[34] = 'O', file[35] = 'X';
        }
        const LevelContents contents = readLevelContents(file);
        ASSERT_EQ(contents.chunks.size(), 1u) << size;
        EXPECT_EQ(contents.chunks[0].length, 0);
        EXPECT_EQ(contents.chunks[0].dataOffset, 40);
        // A "BLOX" tag with nothing after it reads 4,000 bytes of 0.
        EXPECT_EQ(contents.grid, BloxGrid{});
    }
}

TEST(LevelChunkScan, GridReadsFourThousandBytesWhateverTheLengthSays) {
    // A grid chunk claiming 0 bytes: its 4,000 bytes run over the next chunk header and beyond
    // the end of the file, where they read as 0; the scan itself moves on by the length.
    const LevelBytes file = LevelBytes().chunkWithLength("BLOX", 0).chunk("NAME", "Hi").chunk("FEND", "");
    const LevelContents contents = readLevelContents(file.bytes());
    EXPECT_EQ(tagsOf(contents), (std::vector<std::string>{"BLOX", "NAME", "FEND"}));
    EXPECT_EQ(contents.name, "Hi");
    // The grid's data starts where the next chunk's header lies: bytes 0-3 are "NAME", 4-7 its
    // length 2, and 8 is the 'H' of "Hi". Byte 100 is past the end of the file.
    EXPECT_EQ(contents.grid[0], 'N');
    EXPECT_EQ(contents.grid[4], 2);
    EXPECT_EQ(contents.grid[8], 'H');
    EXPECT_EQ(contents.grid[100], 0);
}

TEST(LevelChunkScan, StopsAtANegativeLength) {
    // The second chunk's data would start at 52, and 52 - 20 = 32 is the first chunk again.
    // Following the length would loop for ever and add "Loop" to the name each time round.
    const LevelBytes file = LevelBytes().chunk("NAME", "Loop").chunkWithLength("XTRA", -20).chunk("NAME", "!");
    const LevelContents contents = readLevelContents(file.bytes());
    EXPECT_EQ(tagsOf(contents), (std::vector<std::string>{"NAME", "XTRA"}));
    EXPECT_EQ(contents.chunks[1].length, -20);
    EXPECT_EQ(contents.name, "Loop");
}

TEST(LevelChunkScan, AHugeLengthEndsTheScanAndANameStopsAtItsLimit) {
    // 40 + 0x7FFFFFFF does not fit in a signed 32-bit integer, so the next chunk's position needs
    // a wider type. The name takes the three bytes that exist, then zeros up to its limit.
    const LevelBytes file = LevelBytes().chunkWithLength("NAME", 0x7FFFFFFF).raw(3, 'a');
    const LevelContents contents = readLevelContents(file.bytes());
    ASSERT_EQ(contents.chunks.size(), 1u);
    EXPECT_EQ(contents.name.size(), static_cast<std::size_t>(MaxLevelNameBytes));
    EXPECT_EQ(contents.name.substr(0, 4), std::string("aaa\0", 4));
}

TEST(LevelByteAt, IsZeroOutsideTheFile) {
    const std::vector<std::uint8_t> file{1, 2, 3};
    EXPECT_EQ(levelByteAt(file, 0), 1);
    EXPECT_EQ(levelByteAt(file, 2), 3);
    EXPECT_EQ(levelByteAt(file, 3), 0);
    EXPECT_EQ(levelByteAt(file, -1), 0);
    // Cut down to 32 bits this offset would be 0 and give the first byte, 1.
    EXPECT_EQ(levelByteAt(file, std::int64_t{1} << 40), 0);
}

TEST(EncodeLevelFile, WritesNameGridAndEndAfterTheHeader) {
    BloxGrid grid{};
    // The first and last cells are bytes 0 and 79 * 50 + 49 = 3999, so a grid shifted or cut by
    // one byte would be noticed.
    grid[bloxIndex(79, 49)] = 19;
    grid[bloxIndex(0, 0)] = 1;
    const std::vector<std::uint8_t> file = encodeLevelFile("The Maze", grid);

    // Header, chunk header and the 8 letters of the name, chunk header and grid, then the bare
    // FEND header: 4064 bytes.
    ASSERT_EQ(file.size(), static_cast<std::size_t>(32 + 8 + 8 + 8 + 4000 + 8));
    const LevelContents contents = readLevelContents(file);
    EXPECT_EQ(tagsOf(contents), (std::vector<std::string>{"NAME", "BLOX", "FEND"}));
    EXPECT_EQ(contents.name, "The Maze");
    EXPECT_EQ(contents.grid, grid);
    EXPECT_EQ(contents.chunks[1].length, 4000);
    EXPECT_EQ(contents.chunks[2].length, 0);
    EXPECT_EQ(std::string(file.end() - 8, file.end()), std::string("FEND\0\0\0\0", 8));
}

}  // namespace
}  // namespace rvx
