/*
 * Backs InertLinkSeams with callbacks that read nothing, accept every write unsent, and draw or
 * show nothing.
 */
#include "link/link_seams.h"

namespace {

int ReadNothing(void*, uint8_t*, int) { return 0; }
bool WriteNowhere(void*, const uint8_t*, int) { return true; }
void DrawNothing(void*, PanelTarget, ParamDesc*, int, int) {}
void ShowNothing(void*) {}

}  // namespace

const LinkSeams InertLinkSeams = {nullptr, ReadNothing, WriteNowhere, DrawNothing, ShowNothing};
