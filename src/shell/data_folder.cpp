/*
 * Settles which folder the game plays in. dataPlacesOfThisProgram gathers the candidate paths from
 * the system, and chooseDataFolder tries them in a fixed order: the folder named by the option,
 * the set beside the program, then a personal folder that fillFrom tops up from the installed set.
 * A step that fails ends in a ProgramEnd made by failure.
 */
#include "shell/data_folder.h"

#include <cstdlib>

#include "platform/errors.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

ProgramEnd failure(const std::string& what) { return ProgramEnd{1, "rotorvex: " + what}; }

// Bundled files the player's folder does not have yet; his own copies are left alone.
void fillFrom(const fs::path& bundled, const fs::path& own) {
    std::error_code error;
    fs::create_directories(own, error);
    if (error) throw failure("cannot make the folder " + own.string() + ": " + error.message());
    for (const fs::directory_entry& entry : fs::directory_iterator(bundled, error)) {
        if (!entry.is_regular_file(error)) continue;
        const fs::path target = own / entry.path().filename();
        // The name alone decides: an existing file is kept even when the bundled one differs.
        if (fs::exists(target, error)) continue;
        fs::copy_file(entry.path(), target, error);
        // A copy keeps the package's read-only mode; the game must be able to save over its settings.
        if (!error) fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, error);
        if (error) throw failure("cannot copy " + entry.path().string() + " to " + own.string() + ": " + error.message());
    }
    // When the folder cannot be opened, the iterator starts out at its end, the loop body is
    // skipped and `error` still holds the reason here.
    if (error) throw failure("cannot read the data folder " + bundled.string() + ": " + error.message());
}

}  // namespace

DataPlaces dataPlacesOfThisProgram() {
    DataPlaces places;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    places.programFolder = error ? fs::current_path() : program.parent_path();
    // lexically_normal folds any .. steps without looking at the disk, so even a path that does
    // not exist reads plainly in messages.
    places.installedData = (places.programFolder / RVX_INSTALLED_DATA_FROM_PROGRAM).lexically_normal();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Relative values of XDG_DATA_HOME are invalid and to be ignored.
    if (dataHome && fs::path(dataHome).is_absolute()) {
        places.userDataHome = dataHome;
    } else if (home && *home) {
        places.userDataHome = fs::path(home) / ".local" / "share";
    }
    return places;
}

fs::path chooseDataFolder(const std::string& dataOption, const fs::path& startFolder, const DataPlaces& places) {
    std::error_code error;
    if (!dataOption.empty()) {
        const fs::path named(dataOption);
        return named.is_absolute() ? named : startFolder / named;
    }
    const fs::path buildTree = places.programFolder / "data";
    if (fs::is_directory(buildTree, error)) return buildTree;
    if (!fs::is_directory(places.installedData, error)) {
        throw failure("no data folder beside the program (" + buildTree.string() + " or " +
                      places.installedData.string() + "); name one with --data DIR");
    }
    // Without this stop, an empty data home joined with rotorvex2 would be a relative path,
    // landing in whatever folder is current.
    if (places.userDataHome.empty()) {
        throw failure("neither XDG_DATA_HOME nor HOME is set, so there is no folder of your own to play in; "
                      "name one with --data DIR");
    }
    const fs::path own = places.userDataHome / "rotorvex2";
    fillFrom(places.installedData, own);
    return own;
}

}  // namespace rvx
