// Where the game plays: the folder whose data files it reads and writes (settings, screenshots).
#pragma once

#include <filesystem>
#include <string>

namespace rvx {

struct DataPlaces {
    std::filesystem::path programFolder;     // the folder the running program lies in
    std::filesystem::path installedData;     // where an installed program's bundled set lies
    std::filesystem::path userDataHome;      // $XDG_DATA_HOME, or ~/.local/share; %APPDATA%
};

// The places of this program: its own folder, the installed set relative to it, and the user's
// data home.
DataPlaces dataPlacesOfThisProgram();

// --data names the folder itself. Otherwise the build tree's set beside the program plays in place;
// an installed set is the package's and is never written: the game plays in the player's own
// folder, userDataHome/rotorvex2, where every bundled file it lacks is copied first (all of them on
// the first run), so settings and screenshots have a place and the player's changes stay his.
// Throws ProgramEnd (exit code 1) when there is no data, or the player's folder cannot be made.
std::filesystem::path chooseDataFolder(const std::string& dataOption, const std::filesystem::path& startFolder,
                                       const DataPlaces& places);

// Makes dataDir the current folder, where the game finds its files by their plain names; throws
// ProgramEnd (exit code 1) when it cannot.
void enterDataFolder(const std::filesystem::path& dataDir);

}  // namespace rvx
