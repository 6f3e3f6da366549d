#include "facilities/VolumeControl.h"
#include "plugin_registrant.h"
#include "plugins.h"

#include <algorithm>

namespace {
// Qt offers no system mixer; the players' output volume is the volume here,
// shared by every player of the run.
class OutputVolume final : public VolumeControl {
public:
    double volume() const override { return m_volume; }
    void setVolume(double volume) override { m_volume = std::clamp(volume, 0.0, 1.0); }

private:
    double m_volume = 1.0;
};
} // namespace

void VolumeControlPluginRegisterWithRegistrar(const PluginRegistrar &registrar) {
    registrar.addFacility<VolumeControl>("VolumeControl", new OutputVolume);
}
