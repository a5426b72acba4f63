// The window program's COM port, for the Windows build's default: the
// "COMPort=" line of its settings file QEN72.INI, read by the window
// program's own rule (the first word; a word too long for a port name is
// no port).
#pragma once

#include <string>

// The port the settings text names; empty when it names none.
std::string PortFromSettingsText(const std::string& text);
