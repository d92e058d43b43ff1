#pragma once

class Prompter;
class Clock;
class CursorPort;

// The ports a piece of logic needs to reach the user and the time. The program wires the UI
// implementations, rostavo-cli the console ones, each test its own.
struct Ports
{
    Prompter *prompter = nullptr;
    Clock *clock = nullptr;
    CursorPort *cursor = nullptr;
};
