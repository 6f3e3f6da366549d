#pragma once
// The entry points of the media module (data/lorvans_media.so, lorvans_media.dll on
// Windows). Each returns an object that lives as long as the module stays loaded.

#include <QtGlobal>

class VideoPlayerFactory;
class MediaLibraries;

#ifdef LORVANS_MEDIA_BUILDING
#define LORVANS_MEDIA_EXPORT Q_DECL_EXPORT
#else
#define LORVANS_MEDIA_EXPORT Q_DECL_IMPORT
#endif

#define LORVANS_MEDIA_VIDEO_FACTORY lorvansMediaVideoFactory
#define LORVANS_MEDIA_LIBRARIES lorvansMediaLibraries
#define LORVANS_MEDIA_STRINGIFY2(x) #x
#define LORVANS_MEDIA_STRINGIFY(x) LORVANS_MEDIA_STRINGIFY2(x)

using LorvansMediaVideoFactoryFn = VideoPlayerFactory *(*)();
using LorvansMediaLibrariesFn = MediaLibraries *(*)();
