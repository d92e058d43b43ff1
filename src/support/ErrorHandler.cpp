/*
 * Turns exceptions that nothing else caught into text and puts them before the user. They arrive
 * by two ways: notify wraps the delivery of events, and the terminate handler takes what escapes
 * elsewhere. Both have the error described first and then shown, and showing writes to standard
 * error before it tries a dialog. After an event the user may go on; after terminate the process
 * aborts. The pointer to the open dialog is shared, so a second error does not open another one.
 */
#include "support/ErrorHandler.h"

#include "data/engine/EngineError.h"

#include <QDateTime>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace {

// Points to a box on the stack of ShowUnexpectedError, set while that box runs. Being a QPointer,
// it empties itself if an exception destroys the box before the line that resets it.
QPointer<QMessageBox> g_dialog;

QString typeName(const std::type_info &type)
{
#if defined(__GNUG__)
    int status = 0;
    // The demangler returns a buffer from malloc, so it must be released with free, not delete.
    // When it fails, the raw name is used instead.
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && name) {
        const QString result = QString::fromUtf8(name);
        std::free(name);
        return result;
    }
    std::free(name);
#endif
    return QString::fromUtf8(type.name());
}

QString eventName(QEvent::Type type)
{
    // Types without a name in the enum, such as custom events, give null here and are shown as a
    // number.
    const char *key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return key ? QString::fromLatin1(key) : QString::number(int(type));
}

void writeToStandardError(const UnexpectedError &error)
{
    const QByteArray text = "Rostavo: unexpected error: " + error.text.toLocal8Bit() + '\n' +
                            error.details.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

[[noreturn]] void onTerminate()
{
    // Lets only the first entry show anything. Another thread, or an error raised while showing
    // the first one, goes straight to abort instead of looping.
    static std::atomic_bool entered{false};
    if (!entered.exchange(true)) {
        // Null when terminate was called with no exception, for instance by destroying a thread
        // that is still joinable.
        std::exception_ptr error = std::current_exception();
        UnexpectedError described =
            error ? DescribeUnexpectedError(error, QStringLiteral("outside any command"))
                  : UnexpectedError{QStringLiteral("The program stopped on an internal error."),
                                    QStringLiteral("No error object was in flight.")};
        ShowUnexpectedError(described, false);
    }
    std::abort();
}

} // namespace

UnexpectedError DescribeUnexpectedError(std::exception_ptr error, const QString &where)
{
    UnexpectedError result;
    QString kind;
    try {
        // Rethrowing is the way to sort an exception_ptr by type. The engine's error is caught
        // first, so its message and code are used even where a more general clause would match.
        if (error)
            std::rethrow_exception(error);
        result.text = QStringLiteral("An error without any description.");
        kind = QStringLiteral("none");
    } catch (const EngineError &e) {
        result.text = e.message();
        kind = QStringLiteral("engine error, code %1").arg(e.code());
    } catch (const std::exception &e) {
        result.text = QString::fromLocal8Bit(e.what());
        kind = typeName(typeid(e));
    } catch (...) {
        result.text = QStringLiteral("An error of an unknown kind.");
        kind = QStringLiteral("unknown");
    }
    // An exception may carry an empty or blank message, which would leave the dialog without text.
    if (result.text.trimmed().isEmpty())
        result.text = QStringLiteral("An error without any description.");

    QStringList lines;
    lines << QStringLiteral("Error: ") + result.text << QStringLiteral("Kind: ") + kind;
    if (!where.isEmpty())
        lines << QStringLiteral("Where: ") + where;
    lines << QStringLiteral("Program: Rostavo %1 (Qt %2, %3)")
                 .arg(QStringLiteral(ROSTAVO_VERSION), QString::fromLatin1(qVersion()),
                      QSysInfo::prettyProductName())
          << QStringLiteral("Time: ") + QDateTime::currentDateTime().toString(Qt::ISODate);
    result.details = lines.join(QLatin1Char('\n'));
    return result;
}

QMessageBox *UnexpectedErrorDialog()
{
    return g_dialog.data();
}

bool ShowUnexpectedError(const UnexpectedError &error, bool canContinue)
{
    // Always on record, even when the dialog cannot be shown or the process is about to end.
    writeToStandardError(error);

    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Widgets may be used only on the application's own thread. In these cases nobody is asked and
    // the answer is canContinue itself, so an error under an open dialog does not end the program.
    if (!app || QThread::currentThread() != app->thread() || g_dialog)
        return canContinue;

    QMessageBox box(QApplication::activeWindow());
    g_dialog = &box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QStringLiteral("Unexpected error"));
    box.setText(error.text);
    box.setInformativeText(
        canContinue ? QStringLiteral("The last command was stopped. You can go on working: what "
                                     "was saved before the error stays as it was.")
                    : QStringLiteral("Rostavo has to close. What was saved before the error "
                                     "stays as it was."));
    box.setDetailedText(error.details);
    QPushButton *close =
        box.addButton(QStringLiteral("Close Rostavo"),
                      canContinue ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    close->setObjectName(QStringLiteral("btnClose"));
    QPushButton *goOn = nullptr;
    if (canContinue) {
        goOn = box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
        goOn->setObjectName(QStringLiteral("btnContinue"));
        box.setDefaultButton(goOn);
        // Esc and the window's close button count as Continue here. Only a click on the close
        // button ends the program.
        box.setEscapeButton(goOn);
    } else {
        box.setDefaultButton(close);
        box.setEscapeButton(close);
    }
    box.exec();
    g_dialog = nullptr;
    return canContinue && box.clickedButton() != close;
}

RostavoApplication::RostavoApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InstallTerminateHandler();
}

RostavoApplication::~RostavoApplication() = default;

bool RostavoApplication::notify(QObject *receiver, QEvent *event)
{
    // Taken before the event is handled: the handler may delete its receiver before it throws.
    const QMetaObject *target = receiver ? receiver->metaObject() : nullptr;
    const QEvent::Type type = event ? event->type() : QEvent::None;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString where = QStringLiteral("%1 handling %2")
                                  .arg(target ? QString::fromLatin1(target->className())
                                              : QStringLiteral("no object"),
                                       eventName(type));
        // exit only asks the event loop to stop with code 1, so the stack still unwinds normally.
        // The event counts as not handled either way.
        if (!ShowUnexpectedError(DescribeUnexpectedError(std::current_exception(), where)))
            QCoreApplication::exit(1);
    }
    return false;
}

void InstallTerminateHandler()
{
    std::set_terminate(onTerminate);
}
