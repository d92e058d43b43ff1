#pragma once

#include <QWidget>

class QLabel;
class QPainter;
class QRectF;

// The picture of the splash window: a calendar page with coloured shifts and a clock before it.
// Drawn, not loaded, so it is sharp at every screen scale.
class TSplashPicture : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashPicture(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {300, 200}; }

    // Draws the picture into `bounds`, keeping its proportions.
    static void paintPicture(QPainter &painter, const QRectF &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The window shown while the program starts: borderless, centred on the screen, freed when
// closed.
class TfrmSplash : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 508;
    static constexpr int Height = 323;

    explicit TfrmSplash(QWidget *parent = nullptr);

    QWidget *pnlSplash;
    TSplashPicture *imgSplash;
    QLabel *lblTitle;

    // Bold navy 24-pixel "Tahoma", or the nearest sans-serif face where Tahoma is not installed.
    static QFont titleFont();
    static QColor titleColor();
};
