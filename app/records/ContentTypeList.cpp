/*
 * Lists nine fixed texts that bypass the translations; QStringLiteral builds each at compile time,
 * so a call only has to assemble the list.
 */
#include "ContentTypeList.h"

QStringList ContentTypeList::declarations() {
    return {
        QStringLiteral("Image"),
        QStringLiteral("Image Cube 360"),
        QStringLiteral("Image Sphere 360"),
        QStringLiteral("Video"),
        QStringLiteral("Group Videos"),
        QStringLiteral("Video Cube 360"),
        QStringLiteral("Video Sphere 360"),
        QStringLiteral("AI Image"),
        QStringLiteral("AI Video"),
    };
}
