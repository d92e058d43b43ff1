#include "settings/ui/ScheduleFontDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Red goes in the low byte, so rgb(128, 128, 0) is 128 + 32768 = 32896. QRgb has red and blue the
// other way round, so the two must not be mixed.
constexpr qint32 rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

QIcon swatch(qint32 color)
{
    // Drawn for one, two and three device pixels to a pixel, so it stays sharp at any scale.
    QIcon icon;
    for (int scale : {1, 2, 3}) {
        QPixmap pixmap(16 * scale, 12 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        QPainter painter(&pixmap);
        painter.setPen(QPen(Qt::darkGray, 0));
        painter.drawRect(QRectF(0.5 / scale, 0.5 / scale, 16 - 1.0 / scale, 12 - 1.0 / scale));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

const QList<QPair<QString, qint32>> &TScheduleFontDialog::standardColors()
{
    static const QList<QPair<QString, qint32>> colors{
        {QStringLiteral("Black"), rgb(0, 0, 0)},
        {QStringLiteral("Maroon"), rgb(128, 0, 0)},
        {QStringLiteral("Green"), rgb(0, 128, 0)},
        {QStringLiteral("Olive"), rgb(128, 128, 0)},
        {QStringLiteral("Navy"), rgb(0, 0, 128)},
        {QStringLiteral("Purple"), rgb(128, 0, 128)},
        {QStringLiteral("Teal"), rgb(0, 128, 128)},
        {QStringLiteral("Gray"), rgb(128, 128, 128)},
        {QStringLiteral("Silver"), rgb(192, 192, 192)},
        {QStringLiteral("Red"), rgb(255, 0, 0)},
        {QStringLiteral("Lime"), rgb(0, 255, 0)},
        {QStringLiteral("Yellow"), rgb(255, 255, 0)},
        {QStringLiteral("Blue"), rgb(0, 0, 255)},
        {QStringLiteral("Fuchsia"), rgb(255, 0, 255)},
        {QStringLiteral("Aqua"), rgb(0, 255, 255)},
        {QStringLiteral("White"), rgb(255, 255, 255)},
    };
    return colors;
}

TScheduleFontDialog::TScheduleFontDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgScheduleFont"));
    setWindowTitle(QStringLiteral("Font"));

    // The platform's font chooser, shown inside this dialog so that the colour and the Apply
    // button sit beside it.
    fontPicker = new QFontDialog(this);
    fontPicker->setObjectName(QStringLiteral("fontPicker"));
    fontPicker->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fontPicker->setWindowFlags(Qt::Widget);
    // Its lists take the focus for edits their labels name: a screen reader is told the names.
    for (QLabel *label : fontPicker->findChildren<QLabel *>()) {
        QWidget *named = label->buddy();
        while (named && named->focusProxy())
            named = named->focusProxy();
        if (named && named->accessibleName().isEmpty())
            named->setAccessibleName(label->text().remove(QLatin1Char('&')));
    }
    if (auto *sample = fontPicker->findChild<QWidget *>(QStringLiteral("qt_fontDialog_sampleEdit")))
        sample->setAccessibleName(QStringLiteral("Sample"));
    // The lists stand in this order: family, style and size.
    const QStringList listNames{QStringLiteral("Font"), QStringLiteral("Font style"),
                                QStringLiteral("Size")};
    const QList<QAbstractItemView *> lists = fontPicker->findChildren<QAbstractItemView *>();
    for (int i = 0; i < lists.size() && i < listNames.size(); ++i)
        if (lists[i]->accessibleName().isEmpty())
            lists[i]->setAccessibleName(listNames[i]);

    auto *lblColor = new QLabel(QStringLiteral("&Color:"), this);
    cboColor = new QComboBox(this);
    cboColor->setObjectName(QStringLiteral("cboColor"));
    for (const auto &color : standardColors())
        cboColor->addItem(swatch(color.second), color.first, color.second);
    lblColor->setBuddy(cboColor);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply = new QPushButton(QStringLiteral("&Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));

    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(lblColor);
    colorRow->addWidget(cboColor);
    colorRow->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fontPicker);
    layout->addLayout(colorRow);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, &TScheduleFontDialog::applied);
}

void TScheduleFontDialog::setCurrentFont(const QFont &font)
{
    fontPicker->setCurrentFont(font);
}

QFont TScheduleFontDialog::currentFont() const
{
    return fontPicker->currentFont();
}

// Selects the item whose data equals the colour. A value not in the list gets an item "Custom" at
// the end in place of an earlier one, so there is at most one: after 1 and then 2, the item for 1
// is gone and 2 sits at index 16, behind the standard colours at 0 to 15.
void TScheduleFontDialog::setCurrentColor(qint32 color)
{
    int index = cboColor->findData(color);
    if (index < 0) {
        const int custom = cboColor->findText(QStringLiteral("Custom"));
        if (custom >= 0)
            cboColor->removeItem(custom);
        // Negative values name system colours, which have no fixed look here.
        if (color >= 0)
            cboColor->addItem(swatch(color), QStringLiteral("Custom"), color);
        else
            cboColor->addItem(QStringLiteral("Custom"), color);
        index = cboColor->count() - 1;
    }
    cboColor->setCurrentIndex(index);
}

qint32 TScheduleFontDialog::currentColor() const
{
    return cboColor->currentData().toInt();
}
