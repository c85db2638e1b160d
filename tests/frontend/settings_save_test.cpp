// Saving the settings when the disk or the folder will not have it, and when the program is
// killed in the middle of a save: "zarvo.ini" is never left broken or empty.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "frontend/settings_file.h"
#include "support/fixture_data.h"

namespace {

// Where a save stops when the program is killed: right before the new file is renamed over the
// old one, or right after. Only a child process sets it; it then never returns from the rename.
enum class KillAt { nowhere, beforeRename, afterRename };
KillAt killAt = KillAt::nowhere;

}  // namespace

// The test program's own rename, in front of the C library's, so that a test can end the
// program at the one moment of a save that matters.
extern "C" int rename(const char* from, const char* to) noexcept {
    using Rename = int (*)(const char*, const char*) noexcept;
    static const Rename next = std::bit_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const bool settings = std::strcmp(to, rvx::SettingsFileName) == 0;
    if (settings && killAt == KillAt::beforeRename) ::kill(::getpid(), SIGKILL);
    const int result = next(from, to);
    if (settings && killAt == KillAt::afterRename) ::kill(::getpid(), SIGKILL);
    return result;
}

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

const std::string OldText = settingsText(1, 1, 1, 1, 1);
const Settings NewSettings{0, 1, 0, 7, 31};
const std::string NewText = settingsText(0, 1, 0, 7, 31);

class SettingsSave : public ::testing::Test {
protected:
    void SetUp() override {
        home = fs::current_path();
        dir = scratchDir(std::string("settings-save-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        writeFile(dir / "zarvo.ini", OldText);
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(home);
        fs::permissions(dir, fs::perms::owner_all);
    }

    // Runs `work` in a child process and gives how it ended: its exit code, or 128 + the signal.
    template <class Work>
    int inChild(Work work) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            work();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::vector<std::string> namesInDir() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path home, dir;
};

TEST_F(SettingsSave, KilledBeforeTheRenameLeavesTheOldFileWholeAndTheNextSaveGoesThrough) {
    EXPECT_EQ(inChild([] {
                  killAt = KillAt::beforeRename;
                  writeSettings(NewSettings);
              }),
              128 + SIGKILL);
    EXPECT_EQ(readFile(dir / "zarvo.ini"), OldText);
    // The new text was whole on the disk, beside the old file.
    EXPECT_EQ(readFile(dir / "zarvo.ini.new"), NewText);
    Settings read;
    readSettings(read);
    EXPECT_EQ(read.maxAmmo, 1);
    // The file left over is written over by the next save.
    ASSERT_TRUE(writeSettings(NewSettings));
    EXPECT_EQ(readFile(dir / "zarvo.ini"), NewText);
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"zarvo.ini"});
}

TEST_F(SettingsSave, KilledRightAfterTheRenameLeavesTheNewFileWhole) {
    EXPECT_EQ(inChild([] {
                  killAt = KillAt::afterRename;
                  writeSettings(NewSettings);
              }),
              128 + SIGKILL);
    EXPECT_EQ(readFile(dir / "zarvo.ini"), NewText);
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"zarvo.ini"});
}

TEST_F(SettingsSave, KilledAtAnyMomentOfSaveAfterSaveTheFileIsAlwaysOneWholeSave) {
    const Settings saves[2] = {NewSettings, Settings{-1, 0, 1, 32767, -32768}};
    const std::string texts[2] = {NewText, "ZarvoSettings\r\n-1\r\n 0\r\n 1\r\n 32767\r\n-32768\r\n"};
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0;; ++i) writeSettings(saves[i % 2]);
        }
        ::usleep(static_cast<useconds_t>(200 + random() % 3000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const std::string text = readFile(dir / "zarvo.ini");
        EXPECT_TRUE(text == OldText || text == texts[0] || text == texts[1]) << "round " << round << ": " << text;
    }
}

TEST_F(SettingsSave, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    // The file size limit stands for the disk filling up: nothing at all, or 20 of the bytes.
    for (rlim_t room : {rlim_t{0}, rlim_t{20}}) {
        SCOPED_TRACE(room);
        EXPECT_EQ(inChild([room] {
                      ::signal(SIGXFSZ, SIG_IGN);
                      const rlimit limit{room, room};
                      ::setrlimit(RLIMIT_FSIZE, &limit);
                      ::_exit(writeSettings(NewSettings) ? 1 : 0);
                  }),
                  0);
        EXPECT_EQ(readFile(dir / "zarvo.ini"), OldText);
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"zarvo.ini"});
    }
}

TEST_F(SettingsSave, AReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
    // Root writes into any folder: the save then runs as nobody, who may write the file but not
    // the folder.
    const bool root = ::geteuid() == 0;
    constexpr uid_t Nobody = 65534;
    if (root) {
        ASSERT_EQ(::chown("zarvo.ini", Nobody, Nobody), 0);
    }
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(inChild([root] {
                  if (root && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) ::_exit(2);
                  ::_exit(writeSettings(NewSettings) ? 1 : 0);
              }),
              0);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(readFile(dir / "zarvo.ini"), OldText);
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"zarvo.ini"});
}

TEST_F(SettingsSave, AFolderThatIsGoneFailsTheSave) {
    // The game's folder taken away under it while it runs.
    fs::remove_all(dir);
    EXPECT_FALSE(writeSettings(NewSettings));
    EXPECT_FALSE(fs::exists(dir));
    fs::create_directories(dir);
}

}  // namespace
}  // namespace rvx::test
