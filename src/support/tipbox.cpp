#include "support/tipbox.h"

#include "support/logic/TipsCore.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The light bulb beside the tip.
class BulbPicture : public QWidget
{
public:
    explicit BulbPicture(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("imgBulb"));
        setFixedSize(48, 64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The glow's centre lies 4 units left of and above the centre of the glass, (24, 22), so
        // the bulb looks lit from the upper left.
        QRadialGradient glow(QPointF(20, 18), 22);
        glow.setColorAt(0, QColor(255, 252, 210));
        glow.setColorAt(1, QColor(250, 205, 40));
        p.setPen(QPen(QColor(170, 130, 20), 1.2));
        p.setBrush(glow);
        QPainterPath glass;
        glass.addEllipse(QRectF(6, 4, 36, 36));
        QPainterPath neck;
        // The neck starts at y = 34, inside the glass, which reaches down to y = 40. The overlap
        // lets united() give one outline; two separate shapes would show a line across the join.
        neck.moveTo(15, 34);
        neck.cubicTo(17, 40, 17, 42, 17, 46);
        neck.lineTo(31, 46);
        neck.cubicTo(31, 42, 31, 40, 33, 34);
        neck.closeSubpath();
        p.drawPath(glass.united(neck));
        p.setPen(QPen(QColor(120, 120, 130), 1));
        p.setBrush(QColor(185, 188, 196));
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(16, 47 + i * 4.5, 16, 4), 2, 2);
        p.setBrush(QColor(90, 92, 100));
        p.drawEllipse(QRectF(20, 59, 8, 4));
    }
};

} // namespace

TTipOfTheDayForm::TTipOfTheDayForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TipOfTheDayForm"));
    setWindowTitle(QStringLiteral("Tip of the Day"));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    // The tip stands out like a page: the palette's base and text, light or dark.
    panel->setBackgroundRole(QPalette::Base);
    panel->setForegroundRole(QPalette::Text);

    auto *heading = new QLabel(QStringLiteral("Did you know..."), panel);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    Tip = new QLabel(panel);
    Tip->setObjectName(QStringLiteral("Tip"));
    Tip->setWordWrap(true);
    Tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Tip->setMinimumSize(300, 90);

    auto *text = new QVBoxLayout;
    text->addWidget(heading);
    text->addSpacing(8);
    text->addWidget(Tip, 1);
    auto *inPanel = new QHBoxLayout(panel);
    inPanel->setContentsMargins(14, 14, 14, 14);
    inPanel->setSpacing(14);
    inPanel->addWidget(new BulbPicture(panel), 0, Qt::AlignTop);
    inPanel->addLayout(text, 1);

    ShowOnStartup = new QCheckBox(QStringLiteral("Show Tips at Startup"), this);
    ShowOnStartup->setObjectName(QStringLiteral("ShowOnStartup"));
    NextTipButton = new QPushButton(QStringLiteral("&Next Tip"), this);
    NextTipButton->setObjectName(QStringLiteral("NextTipButton"));
    NextTipButton->setAutoDefault(false);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ShowOnStartup);
    buttons->addStretch(1);
    buttons->addWidget(NextTipButton);
    buttons->addWidget(OKButton);
    auto *column = new QVBoxLayout(this);
    column->addWidget(panel, 1);
    column->addLayout(buttons);

    connect(NextTipButton, &QPushButton::clicked, this, &TTipOfTheDayForm::NextTip);
    connect(OKButton, &QPushButton::clicked, this, &TTipOfTheDayForm::OKButtonClick);
}

void TTipOfTheDayForm::setIndex(quint16 index)
{
    // The label is not refreshed here; the new index shows at the next showEvent or NextTip.
    m_index = index;
}

void TTipOfTheDayForm::NextTip()
{
    m_index = TipsCore::NextTip(m_index, int(m_tips.size()));
    showTip();
}

void TTipOfTheDayForm::OKButtonClick()
{
    // The step comes before accept(), so that exec() returns with the index already moved: closing
    // on tip 4 of 10 leaves 5.
    NextTip();
    accept();
}

void TTipOfTheDayForm::reject()
{
    // The base reject() is not called, so exec() reports Accepted here too.
    OKButtonClick();
}

void TTipOfTheDayForm::showEvent(QShowEvent *event)
{
    showTip();
    QDialog::showEvent(event);
    // At start-up the splash is still on screen; the tip belongs in front of it.
    raise();
    activateWindow();
}

void TTipOfTheDayForm::showTip()
{
    // With an empty list or an index past the end the label keeps its text.
    if (m_index < m_tips.size())
        Tip->setText(m_tips.at(m_index));
}
