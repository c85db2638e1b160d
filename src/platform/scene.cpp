/*
 * Gives each scene a fixed lower-case word, which the script player passes on for its state
 * captures; a value outside the enum gets "?".
 */
#include "platform/platform.h"

namespace rvx {

const char* sceneName(Scene scene) {
    switch (scene) {
        case Scene::title: return "title";
        case Scene::menu: return "menu";
        case Scene::options: return "options";
        case Scene::levels: return "levels";
        case Scene::play: return "play";
        case Scene::help: return "help";
        case Scene::credits: return "credits";
        case Scene::farewell: return "farewell";
        case Scene::notice: return "notice";
        case Scene::keyTest: return "keytest";
        case Scene::netWait: return "netwait";
    }
    return "?";
}

}  // namespace rvx
