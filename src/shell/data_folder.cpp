/*
 * Settles which folder the game plays in and makes it the current one. The candidate places are
 * gathered first, the choice is then made from them and the --data option, and entering the chosen
 * folder is a separate last step. File system errors that stop the run leave as ProgramEnd with
 * exit code 1.
 */
#include "shell/data_folder.h"

#include "platform/errors.h"
#include "platform/os.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

ProgramEnd failure(const std::string& what) { return ProgramEnd{1, "rotorvex: " + what}; }

// Bundled files the player's folder does not have yet; his own copies are left alone.
void fillFrom(const fs::path& bundled, const fs::path& own) {
    std::error_code error;
    fs::create_directories(own, error);
    if (error) throw failure("cannot make the folder " + os::textOf(own) + ": " + error.message());
    // If the bundled folder cannot be opened, the iterator equals the end, the loop is skipped and
    // the check after it reports the error.
    for (const fs::directory_entry& entry : fs::directory_iterator(bundled, error)) {
        if (!entry.is_regular_file(error)) continue;
        const fs::path target = own / entry.path().filename();
        // The test is by name alone: a bundled file whose contents have changed does not replace
        // the player's older copy.
        if (fs::exists(target, error)) continue;
        fs::copy_file(entry.path(), target, error);
        // A copy keeps the package's read-only mode; the game must be able to save over its settings.
        if (!error) fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, error);
        if (error) throw failure("cannot copy " + os::textOf(entry.path()) + " to " + os::textOf(own) + ": " + error.message());
    }
    if (error) throw failure("cannot read the data folder " + os::textOf(bundled) + ": " + error.message());
}

}  // namespace

void enterDataFolder(const fs::path& dataDir) {
    std::error_code error;
    fs::current_path(dataDir, error);
    if (error) throw failure("cannot open the data folder " + os::textOf(dataDir));
}

DataPlaces dataPlacesOfThisProgram() {
    DataPlaces places;
    std::error_code error;
    const fs::path program = os::programFile();
    places.programFolder = program.empty() ? fs::current_path(error) : program.parent_path();
    // Normalising works on the text alone: from /usr/bin, a relative part ../share/x would give
    // /usr/share/x. chooseDataFolder compares this path with another, so leftover dots would make
    // equal folders look different.
    places.installedData = (places.programFolder / RVX_INSTALLED_DATA_FROM_PROGRAM).lexically_normal();
    places.userDataHome = os::playerFilesHome();
    return places;
}

fs::path chooseDataFolder(const std::string& dataOption, const fs::path& startFolder, const DataPlaces& places) {
    std::error_code error;
    if (!dataOption.empty()) {
        const fs::path named = os::pathOf(dataOption);
        // Whether the folder exists is not tested here; enterDataFolder fails on a missing one.
        return named.is_absolute() ? named : startFolder / named;
    }
    // Where the installed set itself lies beside the program (a Windows zip), it is not a build tree's.
    const fs::path buildTree = places.programFolder / "data";
    if (buildTree != places.installedData && fs::is_directory(buildTree, error)) return buildTree;
    if (!fs::is_directory(places.installedData, error)) {
        throw failure("no data folder beside the program (" + os::textOf(buildTree) + " or " +
                      os::textOf(places.installedData) + "); name one with --data DIR");
    }
    if (places.userDataHome.empty()) {
        throw failure("neither XDG_DATA_HOME nor HOME is set, so there is no folder of your own to play in; "
                      "name one with --data DIR");
    }
    const fs::path own = places.userDataHome / "rotorvex2";
    // Runs at every start that gets this far, so a bundled file the player has deleted comes back.
    fillFrom(places.installedData, own);
    return own;
}

}  // namespace rvx
