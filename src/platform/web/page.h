// What the game asks of its web page: the functions of the page's script (web/page.js) that the
// backend calls. Only the web build has them.
#pragma once

#include <cstdint>

namespace rvx::page {

// Shows width x height RGBA pixels on the canvas (320x200 for the game, 640x400 for text).
void paint(const std::uint8_t* rgba, int width, int height);
// Keeps window.rvx current for tools and tests: the scene's name, the pass count, and the seconds
// the game has worked so far (the time it did not leave to the browser).
void tellPass(const char* scene, long pass, double workSeconds);
// The game has ended with this exit code; the page keeps its last picture.
void tellEnd(int exitCode);
// Offers bytes as a file for the player to save ("rotorvex-....png").
void offerDownload(const char* name, const std::uint8_t* bytes, int size);
void toggleFullscreen();
// Online: keeps window.rvx.net current: the match code, "relayed" once connected, the last
// confirmed frame summed and its checksum (16 hex digits), -1 and "" before the first.
void tellNet(const char* code, const char* path, int frame, const char* checksum);
// Whether a key pressed now belongs to the page's own controls (its start panel has the focus).
bool keysForPage();
// Starts the page's audio, which asks the game for each block of sound it plays.
void startAudio(int rate);

}  // namespace rvx::page
