/*
 * Builds a modal box in code: a painted picture beside a column of labels, with one button below.
 * The constructor first creates and lays out the widgets, then attaches the translator and, for a
 * language other than English, runs it over the box. Text put together in code, such as the
 * version and build lines, asks for its own translation. The web address is copied from the
 * settings at construction, so the link shown and the page opened come from the same value.
 */
#include "support/About.h"

#include "common/Translate.h"
#include "settings/Config.h"
#include "support/Lang.h"
#include "support/Launch.h"
#include "support/logic/LangCore.h"
#include "support/logic/VersionCheck.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor Navy(0, 0, 128);

// The program's picture: a calendar page.
class AboutPicture : public QWidget
{
public:
    explicit AboutPicture(QWidget *parent) : QWidget(parent) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF page(6, 10, 60, 56);
        p.setPen(QPen(QColor(176, 184, 204), 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(page, 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(Navy);
        p.drawRoundedRect(QRectF(page.left(), page.top(), page.width(), 14), 6, 6);
        // Squares off the lower corners of the blue header. The rounded bar runs from y 10 to 24
        // and its corners have a radius of 6, so this plain bar covers y 18 to 24.
        p.drawRect(QRectF(page.left(), page.top() + 8, page.width(), 6));
        p.setBrush(QColor(255, 192, 128));
        // The test leaves gaps so the days look like a partly filled month: column 1 in row 0,
        // columns 0 and 3 in row 1, column 2 in row 2. The last cell ends at x 61 and y 59, inside
        // the page's edges at 66.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                if ((row + col) % 3 != 1)
                    p.drawRoundedRect(QRectF(12 + col * 13, 32 + row * 10, 10, 7), 1.5, 1.5);
    }
};

} // namespace

TAboutBox::TAboutBox(const TConfig &config, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_prompter(prompter),
      m_webAddress(config.MakerWebAddress)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Rostavo"));

    ProgramIcon = new AboutPicture(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProductName = new QLabel(QStringLiteral("Rostavo"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont title = ProductName->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.6);
    ProductName->setFont(title);
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    // The number follows the user's locale and always has two decimals, so 1.5 reads 1.50 or 1,50.
    Version->setText(TranslateText(QStringLiteral("Version")) + QLatin1Char(' ') +
                     QLocale().toString(VersionCheck::ProgramVersion, 'f', 2));
    lblBuild = new QLabel(this);
    lblBuild->setObjectName(QStringLiteral("lblBuild"));
    Label1 = new QLabel(QStringLiteral("Employee scheduling for small businesses"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("On the web:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    lblWebAddress = new QLabel(this);
    lblWebAddress->setObjectName(QStringLiteral("lblWebAddress"));
    lblWebAddress->setTextFormat(Qt::RichText);
    // The label is rich text, so an address holding & or quotes must be escaped or it would break
    // the markup.
    lblWebAddress->setText(
        QStringLiteral("<a href=\"%1\">%1</a>").arg(m_webAddress.toHtmlEscaped()));
    lblWebAddress->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                           Qt::LinksAccessibleByKeyboard);
    lblWebAddress->setCursor(Qt::PointingHandCursor);
    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);

    auto *web = new QHBoxLayout;
    web->addWidget(Label2);
    web->addWidget(lblWebAddress, 1);
    auto *text = new QVBoxLayout;
    text->addWidget(ProductName);
    text->addWidget(Label1);
    text->addSpacing(10);
    text->addWidget(Version);
    text->addWidget(lblBuild);
    text->addSpacing(10);
    text->addLayout(web);
    auto *top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 14);
    column->addLayout(top);
    column->addSpacing(12);
    column->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so it grows by itself when a translated text is
    // longer.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // The link opens through our launcher, which reports a browser that does not start.
    connect(lblWebAddress, &QLabel::linkActivated, this, &TAboutBox::lblWebAddressClick);

    Language1 = AttachTranslator(this, LangCore::AboutBoxKeys(), QStringLiteral(";"));
    // The texts in the code are already English, so that language needs no file. Translate takes
    // no argument, which is why the file is set first.
    if (config.Language != QLatin1String("English")) {
        Language1->LanguageFile = LangCore::LanguageFilePath(config.ProgramFolder, config.Language);
        Language1->Translate();
    }
}

// Drops the link text that the signal carries and opens the stored address, which was never
// escaped.
void TAboutBox::lblWebAddressClick()
{
    OpenWebAddress(m_webAddress, m_prompter, false);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    lblBuild->setText(TranslateText(QStringLiteral("Build")) + QLatin1Char(' ') +
                      VersionCheck::BuildText);
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void ShowAboutBox(const TConfig &config, Prompter &prompter, QWidget *parent)
{
    // The box lives on the stack and exec returns only once it is closed, so the references it
    // holds are needed no longer than this call.
    TAboutBox box(config, prompter, parent);
    box.exec();
}
