// Another running copy of the program as far as its options go: it reads a data folder's shared
// settings at its start, as the program does, and then drives its own "Rostavo Options" dialog
// (offscreen) by lines on its standard input:
//   open                 opens the dialog (which reads the shared file again); prints
//                        "open <edtMinCol> <edtMinRowHeight> <edtInterval>"
//   set <box> <text>     puts the text into the dialog's number box of that name; prints "set"
//   ok                   presses OK; prints "saved" once the dialog has closed
//   quit                 ends
// Usage: options_peer DIR

#include "common/Clock.h"
#include "common/Prompter.h"
#include "settings/Config.h"
#include "settings/ui/fConfig.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <iostream>
#include <memory>
#include <string>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = QDir(app.arguments().value(1)).absolutePath() + QLatin1Char('/');
    ConsolePrompter prompter;
    SystemClock clock;
    TConfig config(&prompter, dir, dir);
    config.DataPath = dir;
    config.ReadSharedSettings();
    std::cout << "ready" << std::endl;

    std::unique_ptr<TfrmConfig> dialog;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
        const QString command = words.value(0);
        if (command == QLatin1String("open")) {
            dialog = std::make_unique<TfrmConfig>(config, prompter, clock);
            std::cout << "open " << dialog->edtMinCol->text().toStdString() << ' '
                      << dialog->edtMinRowHeight->text().toStdString() << ' '
                      << dialog->edtInterval->text().toStdString() << std::endl;
        } else if (command == QLatin1String("set") && dialog) {
            auto *box = dialog->findChild<QLineEdit *>(words.value(1));
            if (box)
                box->setText(words.value(2));
            std::cout << (box ? "set" : "no such box") << std::endl;
        } else if (command == QLatin1String("ok") && dialog) {
            dialog->btnOKClick();
            std::cout << (dialog->result() == QDialog::Accepted ? "saved" : "refused") << std::endl;
            dialog.reset();
        } else if (command == QLatin1String("quit")) {
            break;
        } else {
            std::cout << "unknown" << std::endl;
        }
    }
    return 0;
}
