// Where the game plays: --data, the build tree's data beside the program, and an installed set
// played from the player's own folder, filled from it once and his own after that.
#include "shell/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/errors.h"
#include "support/program.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

// Builds small folder trees in a scratch directory and asks chooseDataFolder which one the game
// plays in. makeLayout fills a Layout, and its places go to the function in place of the real
// program's folders; a test may change them first, as by clearing the data home. Cases that must
// fail run through endMessage, which turns the thrown ProgramEnd into text to search. The last
// test instead sets the environment and reads dataPlacesOfThisProgram.
struct Layout {
    fs::path root;
    DataPlaces places;
};

// A program folder, an installed data set beside it when asked, and a data home.
Layout makeLayout(const std::string& name, bool buildTree, bool installed) {
    Layout layout;
    layout.root = test::scratchDir(name);
    layout.places.programFolder = layout.root / "prefix" / "bin";
    layout.places.installedData = layout.root / "prefix" / "share" / "rotorvex2" / "data";
    // Just named, not created: a test can tell from its existence whether the choice of folder
    // made anything there.
    layout.places.userDataHome = layout.root / "home" / ".local" / "share";
    fs::create_directories(layout.places.programFolder);
    // The folder stays empty; its presence beside the program is what marks a build tree.
    if (buildTree) fs::create_directories(layout.places.programFolder / "data");
    if (installed) {
        fs::create_directories(layout.places.installedData);
        test::writeFile(layout.places.installedData / "zarvo.ini", "bundled settings");
        test::writeFile(layout.places.installedData / "zarlevel.dat", "bundled levels");
        // The package's files are read-only to the player.
        for (const char* file : {"zarvo.ini", "zarlevel.dat"}) {
            // This replaces the file's permissions and so takes away the owner's write bit. A copy
            // that kept them could not be saved to, which the installed-set test checks.
            fs::permissions(layout.places.installedData / file, fs::perms::owner_read | fs::perms::group_read);
        }
    }
    return layout;
}

// Returns the message of the ProgramEnd that run throws. If nothing is thrown, '(no end)' comes
// back, which holds none of the texts searched for, so the caller's check fails.
std::string endMessage(const std::function<void()>& run) {
    try {
        run();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 1);
        return end.message;
    }
    return "(no end)";
}

TEST(DataFolder, TheDataOptionNamesTheFolderFromWhereTheProgramStarted) {
    // Both other sets exist here, so the results show that --data goes before them.
    const Layout layout = makeLayout("data-folder-option", true, true);
    // A relative name is joined to the starting folder and an absolute one is kept. Neither folder
    // exists, and the path is returned all the same.
    EXPECT_EQ(chooseDataFolder("levels/mine", "/start", layout.places), fs::path("/start/levels/mine"));
    EXPECT_EQ(chooseDataFolder("/elsewhere", "/start", layout.places), fs::path("/elsewhere"));
    EXPECT_FALSE(fs::exists(layout.places.userDataHome)) << "--data leaves the player's folder alone";
}

TEST(DataFolder, TheBuildTreesSetPlaysInPlace) {
    // An installed set is there as well, so this shows that the one beside the program comes
    // first.
    const Layout layout = makeLayout("data-folder-build", true, true);
    EXPECT_EQ(chooseDataFolder("", "/start", layout.places), layout.places.programFolder / "data");
}

TEST(DataFolder, AnInstalledSetPlaysFromThePlayersOwnFolder) {
    const Layout layout = makeLayout("data-folder-installed", false, true);
    const fs::path own = layout.places.userDataHome / "rotorvex2";
    EXPECT_EQ(chooseDataFolder("", "/start", layout.places), own);
    EXPECT_EQ(test::readFile(own / "zarvo.ini"), "bundled settings");
    EXPECT_EQ(test::readFile(own / "zarlevel.dat"), "bundled levels");
    EXPECT_NE(fs::status(own / "zarvo.ini").permissions() & fs::perms::owner_write, fs::perms::none)
        << "the game must be able to save its settings";

    // The player's saved settings stay his; a file the next version brings is added.
    test::writeFile(own / "zarvo.ini", "saved settings");
    // The new file needs a folder its owner can write to; the two bundled files stay read-only.
    fs::permissions(layout.places.installedData, fs::perms::owner_all);
    test::writeFile(layout.places.installedData / "newlevel.lvl", "a new level");
    // The second call meets a folder already filled: it must add newlevel.lvl and leave zarvo.ini
    // as saved.
    EXPECT_EQ(chooseDataFolder("", "/start", layout.places), own);
    EXPECT_EQ(test::readFile(own / "zarvo.ini"), "saved settings");
    EXPECT_EQ(test::readFile(own / "newlevel.lvl"), "a new level");
}

// The Windows zip: the installed set is the data folder beside the program. It is the package's
// there, not a build tree's, so the game plays in the player's own folder.
TEST(DataFolder, AnInstalledSetBesideTheProgramPlaysFromThePlayersOwnFolder) {
    Layout layout = makeLayout("data-folder-zip", false, true);
    layout.places.installedData = layout.places.programFolder / "data";
    fs::rename(layout.root / "prefix" / "share" / "rotorvex2" / "data", layout.places.installedData);
    const fs::path own = layout.places.userDataHome / "rotorvex2";
    EXPECT_EQ(chooseDataFolder("", "/start", layout.places), own);
    EXPECT_EQ(test::readFile(own / "zarvo.ini"), "bundled settings");
}

TEST(DataFolder, NoDataOrNoPlaceOfOneselfEndsWithAMessage) {
    const Layout nothing = makeLayout("data-folder-none", false, false);
    EXPECT_NE(endMessage([&] { chooseDataFolder("", "/start", nothing.places); }).find("--data DIR"), std::string::npos);

    Layout homeless = makeLayout("data-folder-homeless", false, true);
    // An empty path means that no data home is known, as when neither variable is set. The set is
    // installed but has nowhere to be copied.
    homeless.places.userDataHome.clear();
    EXPECT_NE(endMessage([&] { chooseDataFolder("", "/start", homeless.places); }).find("XDG_DATA_HOME"),
              std::string::npos);

    // The player's folder cannot be made where a file stands in its way.
    const Layout blocked = makeLayout("data-folder-blocked", false, true);
    fs::create_directories(blocked.places.userDataHome);
    test::writeFile(blocked.places.userDataHome / "rotorvex2", "not a folder");
    EXPECT_NE(endMessage([&] { chooseDataFolder("", "/start", blocked.places); }).find("rotorvex2"), std::string::npos);
}

TEST(DataFolder, TheDataHomeComesFromXdgDataHomeOrHome) {
    struct Case {
        const char* xdg;  // nullptr: not set
        const char* home;
        fs::path expected;
    };
    // A relative XDG_DATA_HOME counts as not set, so HOME decides. With neither variable the path
    // is empty.
    const Case cases[] = {
        {"/data/home", "/home/pilot", "/data/home"},
        {nullptr, "/home/pilot", "/home/pilot/.local/share"},
        {"relative/ignored", "/home/pilot", "/home/pilot/.local/share"},
        {nullptr, nullptr, ""},
    };
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // The text is copied because setenv and unsetenv may make the pointers from getenv invalid.
    // After the loop the pointers tell only whether each variable was set.
    const std::string xdgBefore = savedXdg ? savedXdg : "", homeBefore = savedHome ? savedHome : "";
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(dataPlacesOfThisProgram().userDataHome, c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // The environment belongs to the whole process, so later tests would see the last case's
    // values. A variable that was not set is removed again, not left empty.
    savedXdg ? ::setenv("XDG_DATA_HOME", xdgBefore.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    savedHome ? ::setenv("HOME", homeBefore.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace rvx
