#include "common/ui/Printing.h"

#include "common/Prompter.h"

#include <QPrinter>
#include <QPrinterInfo>

const char *const NoDefaultPrinterText =
    "You do not have a default printer defined.\n\nPlease select a printer before running a "
    "report.";

bool HasDefaultPrinter(Prompter &prompter)
{
    // The system's default printer, or else the first it knows: a printer chosen in the set-up
    // dialog counts as defined, as it does on the printer object.
    QString device = QPrinterInfo::defaultPrinterName();
    if (device.isEmpty()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (!names.isEmpty())
            device = names.first();
    }
    if (!device.isEmpty())
        return true;
    prompter.error(QString::fromLatin1(NoDefaultPrinterText));
    return false;
}

void SelectDefaultPrinter(QPrinter &printer)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
}
