#pragma once

class Prompter;
class QPrinter;

// The check made before anything goes to a printer: true when the system has a printer to print
// on; otherwise an error message and false. Preview and PDF output need no printer and skip it.
bool HasDefaultPrinter(Prompter &prompter);

// The text of that message; a blank line separates its sentences.
extern const char *const NoDefaultPrinterText;

// Points the printer at the system's default printer (when there is one), as the printer object
// does before the set-up dialog shows.
void SelectDefaultPrinter(QPrinter &printer);
