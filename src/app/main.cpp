#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rostavo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Rostavo"));
    QApplication::setApplicationVersion(QStringLiteral(ROSTAVO_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Rostavo"));
    auto *label = new QLabel(QStringLiteral("Rostavo"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
