#include "Icons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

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

namespace {

// The glyph drawn straight at its device pixels, so a picture at 1.25 or 1.5 is as sharp as
// one at 1 or 2 (a painter scaled by a fraction places the outline between pixels).
QPixmap glyph(const QString &name, const QColor &color, int deviceSide, qreal devicePixelRatio) {
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(deviceSide) +
                        u'|' + QString::number(devicePixelRatio);
    static QHash<QString, QPixmap> cache;
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pm(deviceSide, deviceSide);
    pm.fill(Qt::transparent);
    const QString family = fontFamily();
    if (!family.isEmpty()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f(family);
        f.setPixelSize(deviceSide);
        p.setFont(f);
        p.setPen(color);
        p.drawText(QRect(0, 0, deviceSide, deviceSide), Qt::AlignCenter, name);
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pm);
    return pm;
}

int deviceSide(int size, qreal devicePixelRatio) {
    return std::max(1, int(std::lround(size * devicePixelRatio)));
}

} // namespace

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return glyph(name, color, deviceSide(size, ratio), ratio);
}

namespace {

// Draws the glyph afresh for every size and device pixel ratio asked for, so a button's icon
// is as sharp at 125 % or 150 % as at 100 % (a pair of 1x and 2x pictures is scaled there).
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString name, QColor color, int size)
        : m_name(std::move(name))
        , m_color(std::move(color))
        , m_size(size) {}

    QIconEngine *clone() const override { return new GlyphIconEngine(m_name, m_color, m_size); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        const int edge = std::min(rect.width(), rect.height());
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pm = inMode(glyph(m_name, m_color, deviceSide(edge, dpr), dpr), mode);
        painter->drawPixmap(QRectF(rect.x() + (rect.width() - edge) / 2.0,
                                   rect.y() + (rect.height() - edge) / 2.0, edge, edge),
                            pm, QRectF(pm.rect()));
    }

    // Qt asks for device pixels here and sets the ratio on what comes back.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override {
        return inMode(glyph(m_name, m_color, side(size), 1.0), mode);
    }

    // Qt 6.4 passes the size in device pixels with the ratio it is for.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        return inMode(glyph(m_name, m_color, side(size), scale > 0 ? scale : 1.0), mode);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }

    QString iconName() override { return m_name; }

private:
    static int side(const QSize &size) { return std::max(1, std::min(size.width(), size.height())); }

    static QPixmap inMode(const QPixmap &pm, QIcon::Mode mode) {
        if (mode != QIcon::Disabled || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return pm;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pm, &option);
    }

    QString m_name;
    QColor m_color;
    int m_size;
};

} // namespace

QIcon icon(const QString &name, const QColor &color, int size) {
    return QIcon(new GlyphIconEngine(name, color, size));
}

} // namespace Icons
