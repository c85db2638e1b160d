// The sound setting's own file: on unless it says off, and kept whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sound/sound_settings.h"
#include "support/program.h"

namespace rvx::sound {
namespace {

namespace fs = std::filesystem;

TEST(SoundSettings, OnUnlessTheFileSaysOff) {
    const fs::path dir = test::scratchDir("sound-settings");
    const fs::path file = dir / SoundSettingsFile;
    EXPECT_TRUE(readSoundOn(file)) << "no file: sound on";
    struct Case {
        const char* text;
        bool on;
    };
    for (const Case& c : {Case{"sound off\n", false}, Case{"sound off\r\n", false}, Case{"sound off", false},
                          Case{"sound on\n", true}, Case{"", true}, Case{"SOUND OFF\n", true},
                          Case{"\xff\xfe garbage", true}}) {
        test::writeFile(file, c.text);
        EXPECT_EQ(readSoundOn(file), c.on) << c.text;
    }
    ASSERT_TRUE(writeSoundOn(file, false));
    EXPECT_EQ(test::readFile(file), "sound off\n");
    EXPECT_FALSE(readSoundOn(file));
    ASSERT_TRUE(writeSoundOn(file, true));
    EXPECT_TRUE(readSoundOn(file));
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
    EXPECT_FALSE(writeSoundOn(dir / "no-such-folder" / SoundSettingsFile, false));
    // A folder where the file should be: it stays, and nothing is left beside it.
    const fs::path folder = dir / "folder.ini";
    fs::create_directories(folder / "inside");
    EXPECT_FALSE(writeSoundOn(folder, false));
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_FALSE(fs::exists(folder.string() + ".new"));
}

}  // namespace
}  // namespace rvx::sound
