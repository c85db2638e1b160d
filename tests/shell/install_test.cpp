// cmake --install into a DESTDIR: the program, its data, the desktop entry, the icon and the
// manual page arrive; the installed program plays headless in the player's own folder without
// writing into the installation; uninstalling leaves nothing of it behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/program.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

// Every file and folder below root, relative to it.
std::set<std::string> everythingBelow(const fs::path& root) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) found.insert(fs::relative(entry.path(), root).string());
    return found;
}

const char* const SettingsScript =
    "until title\npress enter\nuntil menu\nwait 2\npress down\nwait 2\npress down\nwait 2\npress enter\n"
    "until options\npress 1\nwait 2\npress s\nwait 2\nend\n";

TEST(Install, IntoADestdirPlayedFromTheOwnFolderAndUninstalledLeavingNothing) {
    const fs::path build = fs::path(RVX_PROGRAM).parent_path();
    const fs::path dir = scratchDir("install");
    const fs::path root = dir / "root";
    const fs::path buildManifest = build / "install_manifest.txt";

    // The install writes its list of files into the build tree; a developer's own list is kept.
    const bool hadManifest = fs::exists(buildManifest);
    if (hadManifest) fs::copy_file(buildManifest, dir / "manifest-before.txt");
    const int installed = shell("DESTDIR=" + quote(root.string()) + " cmake --install " + quote(build.string()) +
                                " >" + quote((dir / "install.log").string()) + " 2>&1");
    fs::copy_file(buildManifest, dir / "manifest.txt");
    if (hadManifest) {
        fs::copy_file(dir / "manifest-before.txt", buildManifest, fs::copy_options::overwrite_existing);
    } else {
        fs::remove(buildManifest);
    }
    ASSERT_EQ(installed, 0) << readFile(dir / "install.log");

    const std::vector<std::string> files = lines(readFile(dir / "manifest.txt"));
    const auto installedAs = [&](const std::string& ending) {
        for (const std::string& file : files) {
            // The list names the files as installed, without the DESTDIR.
            if (file.size() >= ending.size() && file.compare(file.size() - ending.size(), ending.size(), ending) == 0) {
                return root / fs::path(file).relative_path();
            }
        }
        return fs::path();
    };
    for (const char* ending : {"/bin/rotorvex", "/share/rotorvex2/data/zarlevel.dat", "/share/rotorvex2/data/zarvo.ini",
                               "/share/rotorvex2/data/rvx.bmp", "/share/applications/rotorvex2.desktop",
                               "/share/icons/hicolor/64x64/apps/rotorvex2.png", "/share/man/man6/rotorvex.6",
                               "/bin/rotorvex-server", "/lib/systemd/system/rotorvex-server.service"}) {
        const fs::path file = installedAs(ending);
        EXPECT_FALSE(file.empty()) << ending << " was not installed";
        EXPECT_TRUE(file.empty() || fs::exists(file)) << file;
    }
    const fs::path program = installedAs("/bin/rotorvex");
    ASSERT_FALSE(program.empty());
    // The match server's unit starts the server where it was installed.
    EXPECT_NE(readFile(installedAs("/rotorvex-server.service")).find("\nExecStart=" + ("/" / program.parent_path().lexically_relative(root) / "rotorvex-server").string() + " "),
              std::string::npos);
    const fs::path installedData = installedAs("/share/rotorvex2/data/zarvo.ini").parent_path();
    EXPECT_NE(readFile(installedAs("/rotorvex2.desktop")).find("Exec=rotorvex"), std::string::npos);
    // The desktop entry's action starts a game against the computer: its command line is one the
    // installed program takes, and the entry stays valid with the action in it.
    const std::string desktop = readFile(installedAs("/rotorvex2.desktop"));
    EXPECT_NE(desktop.find("\nActions=computer;\n"), std::string::npos) << desktop;
    const std::string action = "\n[Desktop Action computer]\nName=Play against the computer\nExec=rotorvex ";
    const std::size_t actionAt = desktop.find(action);
    ASSERT_NE(actionAt, std::string::npos) << desktop;
    const std::size_t argsAt = actionAt + action.size();
    const std::string actionArgs = desktop.substr(argsAt, desktop.find('\n', argsAt) - argsAt);
    EXPECT_EQ(actionArgs, "--computer 2");
    EXPECT_EQ(shell(quote(program.string()) + " " + actionArgs + " --help >/dev/null 2>&1"), 0);
    if (shell("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        EXPECT_EQ(shell("desktop-file-validate " + quote(installedAs("/rotorvex2.desktop").string()) + " >" +
                        quote((dir / "validate.log").string()) + " 2>&1"),
                  0)
            << readFile(dir / "validate.log");
    } else if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") {
        ADD_FAILURE() << "desktop-file-validate is missing; run scripts/setup.sh";
    }
    EXPECT_NE(readFile(installedAs("/rotorvex.6")).find(".SH OPTIONS"), std::string::npos);
    EXPECT_EQ(readFile(installedAs("/rotorvex2.png")).substr(1, 3), "PNG");

    // The installed program, headless, changes a setting and saves it: into the player's folder.
    const std::set<std::string> installedBefore = everythingBelow(root);
    const std::string bundledSettings = readFile(installedData / "zarvo.ini");
    writeFile(dir / "settings.txt", SettingsScript);
    const std::string environment = "XDG_DATA_HOME=" + quote((dir / "xdg").string()) + " HOME=" + quote((dir / "home").string());
    const auto runInstalled = [&](const std::string& script) {
        return shell("cd " + quote(dir.string()) + " && " + environment + " " + quote(program.string()) +
                     " --headless --script " + script + " >/dev/null 2>" + quote((dir / "stderr.txt").string()));
    };
    ASSERT_EQ(runInstalled("settings.txt"), 0) << readFile(dir / "stderr.txt");
    const fs::path own = dir / "xdg" / "rotorvex2";
    for (const auto& entry : fs::directory_iterator(installedData)) {
        EXPECT_TRUE(fs::exists(own / entry.path().filename())) << entry.path().filename() << " was not copied";
    }
    EXPECT_EQ(readFile(own / "zarvo.ini"), "ZarvoSettings\r\n 0\r\n 0\r\n 1\r\n 1\r\n 15\r\n");
    EXPECT_EQ(everythingBelow(root), installedBefore) << "the installed program wrote into its installation";
    EXPECT_EQ(readFile(installedData / "zarvo.ini"), bundledSettings);

    // The next run starts from the saved settings.
    writeFile(dir / "state.txt", "until title\nstate state.json\nend\n");
    ASSERT_EQ(runInstalled("state.txt"), 0) << readFile(dir / "stderr.txt");
    EXPECT_NE(readFile(dir / "state.json").find("\"collisionDamage\":0"), std::string::npos) << readFile(dir / "state.json");

    const int removed = shell("DESTDIR=" + quote(root.string()) + " cmake -DMANIFEST=" + quote((dir / "manifest.txt").string()) + " -P " +
                              quote((build / "uninstall.cmake").string()) + " >" + quote((dir / "uninstall.log").string()) +
                              " 2>&1");
    ASSERT_EQ(removed, 0) << readFile(dir / "uninstall.log");
    // The DESTDIR was empty before: the folders the install made go too.
    EXPECT_EQ(everythingBelow(root), std::set<std::string>{}) << readFile(dir / "uninstall.log");
}

}  // namespace
}  // namespace rvx::test
