#include "MediaModuleLoader.h"
#include "facilities/VideoPlayer.h"
#include "media/MediaModule.h"
#include "plugin_registrant.h"
#include "plugins.h"

namespace {

// Stands for the media module's player factory until the first player is wanted.
class LazyVideoPlayerFactory final : public VideoPlayerFactory {
public:
    std::unique_ptr<VideoPlayer> create(QWidget *parent) override {
        if (!m_real) {
            auto entry = reinterpret_cast<LorvansMediaVideoFactoryFn>(
                MediaModuleLoader::resolve(LORVANS_MEDIA_STRINGIFY(LORVANS_MEDIA_VIDEO_FACTORY)));
            m_real = entry ? entry() : nullptr;
        }
        return m_real ? m_real->create(parent) : nullptr;
    }

private:
    VideoPlayerFactory *m_real = nullptr; // owned by the module
};

} // namespace

void VideoOutputPluginRegisterWithRegistrar(const PluginRegistrar &registrar) {
    registrar.addFacility<VideoPlayerFactory>("VideoPlayerFactory", new LazyVideoPlayerFactory);
}
