/*
 * Carries the game's requests across to the page's script. Each function of rvx::page calls an
 * EM_JS body, where addresses in the program's memory become JavaScript strings or arrays before
 * the script gets them. Sound runs the other way: startAudio leaves the script a callback, and
 * that calls the exported rvx_mix_audio for each block.
 */
#include "platform/web/page.h"

#include <emscripten.h>

// Each function hands over to Module.rvxPage, which web/page.js sets up before the game starts.
// clang-format off
EM_JS(void, rvx_page_paint, (const std::uint8_t* rgba, int width, int height), {
    Module.rvxPage.paint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, rvx_page_tell_pass, (const char* scene, long pass, double workSeconds), {
    Module.rvxPage.tellPass(UTF8ToString(scene), pass, workSeconds);
});
EM_JS(void, rvx_page_tell_end, (int exitCode), { Module.rvxPage.tellEnd(exitCode); });
// slice copies the bytes, so the download outlives the caller's buffer; the subarray in paint is
// only a view of the program's memory.
EM_JS(void, rvx_page_offer_download, (const char* name, const std::uint8_t* bytes, int size), {
    Module.rvxPage.offerDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, rvx_page_tell_net, (const char* code, const char* path, int frame, const char* checksum), {
    Module.rvxPage.tellNet(UTF8ToString(code), UTF8ToString(path), frame, UTF8ToString(checksum));
});
EM_JS(int, rvx_page_keys_for_page, (), { return Module.rvxPage.keysForPage() ? 1 : 0; });
EM_JS(void, rvx_page_toggle_fullscreen, (), { Module.rvxPage.toggleFullscreen(); });
EM_JS(void, rvx_page_start_audio, (int rate), {
    Module.rvxPage.startAudio(rate, function(frames) {
        // The address counts bytes but HEAP16 is indexed by 16-bit samples, hence the halving.
        // Stereo takes two samples a frame: 512 frames are 1024 entries.
        var samples = _rvx_mix_audio(frames) >> 1;
        return HEAP16.subarray(samples, samples + frames * 2);
    });
});
// clang-format on

namespace rvx::page {

void paint(const std::uint8_t* rgba, int width, int height) { rvx_page_paint(rgba, width, height); }
void tellPass(const char* scene, long pass, double workSeconds) { rvx_page_tell_pass(scene, pass, workSeconds); }
void tellEnd(int exitCode) { rvx_page_tell_end(exitCode); }
void offerDownload(const char* name, const std::uint8_t* bytes, int size) {
    rvx_page_offer_download(name, bytes, size);
}
void toggleFullscreen() { rvx_page_toggle_fullscreen(); }
bool keysForPage() { return rvx_page_keys_for_page() != 0; }
void tellNet(const char* code, const char* path, int frame, const char* checksum) { rvx_page_tell_net(code, path, frame, checksum); }
void startAudio(int rate) { rvx_page_start_audio(rate); }

}  // namespace rvx::page
