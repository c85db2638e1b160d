// Compiling the bundled levels and writing their directory.
#include "make_data/level_set.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "levels/level_file.h"
#include "levels/level_text.h"
#include "make_data/data_set.h"

namespace rvx {

namespace {

// Turns the order list into level files and a directory that names them in the same order. The
// list is checked against the folder before anything is compiled, and the directory is written
// last, so a source that fails to parse stops the run before the directory changes, though levels
// ahead of it are already written.
std::vector<std::string> readOrder(const std::filesystem::path& orderPath) {
    std::vector<std::string> sources;
    const std::string text = readTextFile(orderPath);
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // A last line without a newline has its end set to the text size, so this step moves past
        // the text and ends the loop.
        start = end + 1;
        // Blank lines and comments are counted too, so the number in an error matches what an
        // editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (std::find(sources.begin(), sources.end(), line) != sources.end()) {
            throw std::runtime_error(orderPath.string() + ":" + std::to_string(lineNumber) + ": " + line +
                                     " is listed twice");
        }
        sources.push_back(line);
    }
    // The directory text stores the count minus one, so at least one level must be there.
    if (sources.empty()) {
        throw std::runtime_error(orderPath.string() + ": lists no level");
    }
    return sources;
}

// Catches sources in the folder that the list leaves out. The opposite case, a listed file that
// does not exist, fails later when it is read.
void checkEverySourceListed(const std::filesystem::path& levelsDir, const std::vector<std::string>& sources) {
    const std::set<std::string> listed(sources.begin(), sources.end());
    for (const auto& entry : std::filesystem::directory_iterator(levelsDir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && !listed.contains(name)) {
            throw std::runtime_error((levelsDir / name).string() + ": not listed in " + LevelOrderFile);
        }
    }
}

}  // namespace

// Needs at least one name, since the size is unsigned and the header holds the last index: three
// files give " 2".
std::string levelDirectoryText(const std::vector<std::string>& fileNames) {
    std::string text = "ZarvoLevels\r\n " + std::to_string(fileNames.size() - 1) + "\r\n";
    for (const std::string& name : fileNames) {
        text += name + "\r\n";
    }
    return text;
}

void writeLevelSet(const std::filesystem::path& levelsDir, const std::filesystem::path& outDir) {
    const std::vector<std::string> sources = readOrder(levelsDir / LevelOrderFile);
    checkEverySourceListed(levelsDir, sources);
    std::vector<std::string> fileNames;
    for (const std::string& source : sources) {
        const std::filesystem::path sourcePath = levelsDir / source;
        LevelTextError error;
        const auto level = parseLevelText(readTextFile(sourcePath), error);
        if (!level) {
            throw std::runtime_error(describeLevelTextError(sourcePath.string(), error));
        }
        // Only the extension changes: arena.txt becomes arena.lvl.
        const std::string fileName = std::filesystem::path(source).stem().string() + ".lvl";
        writeFileBytes(outDir / fileName, encodeLevelFile(level->name, level->grid));
        fileNames.push_back(fileName);
    }
    const std::string directory = levelDirectoryText(fileNames);
    writeFileBytes(outDir / "zarlevel.dat", {directory.begin(), directory.end()});
}

}  // namespace rvx
