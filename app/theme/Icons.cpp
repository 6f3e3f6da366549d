/*
 * Draws an icon by writing its ligature name in the icon font, and keeps the drawn pixmap for
 * reuse. icon calls pixmap, which looks in a shared cache first and asks fontFamily for the font
 * only when it has to draw. The cache is a plain static hash of pixmaps, so calls belong on the
 * GUI thread.
 */
#include "Icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QPainter>

namespace Icons {

QPixmap bundledPng(const QString &resourcePath) {
    QImageReader reader(resourcePath, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QString fontFamily() {
    // Runs once and its result holds until exit, even when empty, so the application object must
    // exist before the first call.
    static const QString family = [] {
        // Shipped beside the program where the system has no copy (Windows).
        const QStringList candidates = {
            QCoreApplication::applicationDirPath() + QStringLiteral("/data/fonts/MaterialIcons-Regular.ttf"),
            QStringLiteral(
                "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
        };
        for (const QString &path : candidates) {
            if (!QFile::exists(path))
                continue;
            const int id = QFontDatabase::addApplicationFont(path);
            // A font that fails to load has id -1 and yields no families, so the loop moves on to
            // the next path.
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.first();
        }
        return QString();
    }();
    return family;
}

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio) {
    // White "home" at size 24 and ratio 2 gets the key home|#ffffffff|24|2, so the two densities
    // of an icon are kept apart.
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(size) + u'|' +
                        QString::number(devicePixelRatio);
    static QHash<QString, QPixmap> cache;
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // Size 24 at ratio 2 makes 48 by 48 real pixels; once the ratio is set, the drawing below
    // still works in 24 units.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    const QString family = fontFamily();
    if (!family.isEmpty()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f(family);
        f.setPixelSize(size);
        p.setFont(f);
        p.setPen(color);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    }
    // Without the font the pixmap is still transparent here, and that blank is cached and returned
    // too.
    cache.insert(key, pm);
    return pm;
}

QIcon icon(const QString &name, const QColor &color, int size) {
    QIcon i;
    i.addPixmap(pixmap(name, color, size, 1.0));
    i.addPixmap(pixmap(name, color, size, 2.0));
    return i;
}

} // namespace Icons
