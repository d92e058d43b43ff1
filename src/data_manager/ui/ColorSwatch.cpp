#include "data_manager/ui/ColorSwatch.h"

#include <QIconEngine>
#include <QPainter>

namespace ColorSwatch {

namespace {

// Painted at the size and pixel ratio asked for, so it is sharp on any screen.
class SwatchEngine : public QIconEngine
{
public:
    explicit SwatchEngine(const QColor &color) : m_color(color) {}

    void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        const qreal side = qMin(rect.width(), rect.height());
        const QRectF r(rect.x() + (rect.width() - side) / 2 + 0.5,
                       rect.y() + (rect.height() - side) / 2 + 0.5, side - 1, side - 1);
        QColor fill = m_color;
        if (mode == QIcon::Disabled)
            fill.setAlphaF(0.4);
        p->setBrush(fill);
        // An edge that shows on white and on black swatches alike.
        p->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p->drawRoundedRect(r, side / 6, side / 6);
        p->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        const QSize pixels = (QSizeF(size) * scale).toSize();
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            paint(&p, QRect(QPoint(0, 0), pixels), mode, state);
        }
        QPixmap pm = QPixmap::fromImage(image);
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new SwatchEngine(m_color); }
    QString key() const override { return QStringLiteral("RostavoSwatch"); }

private:
    QColor m_color;
};

} // namespace

QColor fromWindowsRgb(qlonglong value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qlonglong toWindowsRgb(const QColor &c)
{
    return qlonglong(c.red()) | (qlonglong(c.green()) << 8) | (qlonglong(c.blue()) << 16);
}

std::optional<QColor> colorOf(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > 0xFFFFFF)
        return std::nullopt;
    return fromWindowsRgb(value);
}

QIcon icon(const std::optional<QColor> &color)
{
    return color ? QIcon(new SwatchEngine(*color)) : QIcon();
}

} // namespace ColorSwatch
