#include "facilities/VideoPlayer.h"
#include "plugin_registrant.h"
#include "plugins.h"

#include <QMediaFormat>

namespace {
class QtMediaLibraries final : public MediaLibraries {
public:
    bool canPlayVp9() const override
    {
        QMediaFormat format;
        return format.supportedVideoCodecs(QMediaFormat::Decode).contains(QMediaFormat::VideoCodec::VP9);
    }
};
} // namespace

void MediaLibrariesPluginRegisterWithRegistrar(const PluginRegistrar &registrar)
{
    registrar.addFacility<MediaLibraries>("MediaLibraries", new QtMediaLibraries);
}
