// The URL of `qiv72ctl serve` as a QR code on the terminal, so that a
// tablet joins by its camera.
#pragma once

#include <string>

// Two rows of modules per line of text, in half blocks drawn black on
// white whatever the terminal's own colours, with a quiet zone around;
// empty when the text does not fit in a QR code.
std::string TerminalQrCode(const std::string& text);
