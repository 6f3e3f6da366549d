/*
 * Registers a facility that passes the VP9 question on to the media module's own object, fetched
 * anew on each call, so registering it loads nothing.
 */
#include "MediaModuleLoader.h"
#include "facilities/VideoPlayer.h"
#include "media/MediaModule.h"
#include "plugin_registrant.h"
#include "plugins.h"

namespace {

// Asks the media module, loaded on the first question.
class LazyMediaLibraries final : public MediaLibraries {
public:
    bool canPlayVp9() const override {
        auto entry = reinterpret_cast<LorvansMediaLibrariesFn>(
            MediaModuleLoader::resolve(LORVANS_MEDIA_STRINGIFY(LORVANS_MEDIA_LIBRARIES)));
        MediaLibraries *real = entry ? entry() : nullptr;
        // A module or entry point that cannot be had counts as no VP9 support.
        return real && real->canPlayVp9();
    }
};

} // namespace

void MediaLibrariesPluginRegisterWithRegistrar(const PluginRegistrar &registrar) {
    registrar.addFacility<MediaLibraries>("MediaLibraries", new LazyMediaLibraries);
}
