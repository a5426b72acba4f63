#include "ctl/serve_qr.h"

#include <qrcodegen.hpp>

#include <stdexcept>

namespace {

// Modules of light margin on each side; readers want some, and a terminal
// line is short.
constexpr int QuietModules = 2;
constexpr char BlackOnWhite[] = "\x1b[30;47m";
constexpr char PlainColours[] = "\x1b[0m";
constexpr char UpperHalf[] = "\u2580", LowerHalf[] = "\u2584", FullBlock[] = "\u2588";

}  // namespace

std::string TerminalQrCode(const std::string& text) {
    using qrcodegen::QrCode;
    std::string out;
    try {
        const QrCode qr = QrCode::encodeText(text.c_str(), QrCode::Ecc::LOW);
        const int size = qr.getSize();
        // Outside the code is the margin: light.
        auto dark = [&qr, size](int x, int y) { return x >= 0 && y >= 0 && x < size && y < size && qr.getModule(x, y); };
        for (int y = -QuietModules; y < size + QuietModules; y += 2) {
            out += BlackOnWhite;
            for (int x = -QuietModules; x < size + QuietModules; ++x) {
                const bool top = dark(x, y), bottom = dark(x, y + 1);
                out += top && bottom ? FullBlock : top ? UpperHalf : bottom ? LowerHalf : " ";
            }
            out += std::string(PlainColours) + "\n";
        }
    } catch (const std::length_error&) {
        return "";  // too long for any QR code
    }
    return out;
}
