#pragma once

// The program's whole run once its application object (RostavoApplication) exists, in the order
// the program has always come up: the running-copy marks, the splash, the main window (settings,
// short date format), the data module (data folder, security, schedule upgrade, the user's log,
// rotation, understaffing check, person list, session), then the event loop until the main
// window closes. Returns the exit code. main() is this and nothing else; the start-up benchmark
// runs the same.
int RunProgram();
