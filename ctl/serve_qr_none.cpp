// Builds without a QR code library (Debian has none for Windows): the URL
// is printed as text only.
#include "ctl/serve_qr.h"

std::string TerminalQrCode(const std::string&) { return ""; }
