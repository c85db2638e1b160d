// The platform of a net run: it passes every call through to the real backend, except that
// while a net frame plays it answers the time of day from the net clock, shows nothing (the net
// loop shows each tick's picture once, and never one of a re-simulation) and does not sleep
// (the net loop keeps the pace). At every pass, and every few milliseconds of a wait, it lets the
// net link look at what has arrived, so the connection is kept in every screen, not only in play.
#pragma once

#include <functional>
#include <optional>

#include "platform/platform.h"

namespace rvx::net {

class NetPlatform : public Platform {
public:
    explicit NetPlatform(Platform& inner) : inner_(inner) {}

    void present(const std::uint8_t* layer0, const Palette& palette) override;
    void presentText(const TextScreen& screen) override { inner_.presentText(screen); }
    void pumpEvents() override { inner_.pumpEvents(); }
    double now() override { return inner_.now(); }
    void sleepUntil(double t) override;
    double timeOfDay() override;
    void pass(Scene scene, KeyTable& keys) override;

    Platform& inner() { return inner_; }
    // Called at the end of every pass.
    void setService(std::function<void()> service) { service_ = std::move(service); }

    // A net frame begins: its time of day; its picture is never shown on its own.
    void enterFrame(double timeOfDay);
    void leaveFrame();
    // The time of day the world build of a net match reads, or the real one again.
    void setClock(std::optional<double> timeOfDay) { clock_ = timeOfDay; }
    bool inFrame() const { return inFrame_; }
    // The scene of the latest pass.
    Scene scene() const { return scene_; }

private:
    Platform& inner_;
    std::function<void()> service_;
    std::optional<double> clock_;
    bool inFrame_ = false;
    Scene scene_ = Scene::title;
};

}  // namespace rvx::net
