// A build without the panel bitmaps: the web app offers its controls view
// only.
#include "remote/panel_view.h"

const PanelArtBitmap PanelArtBitmaps[] = {{0, 0, 0, nullptr, 0, nullptr}};
const size_t PanelArtBitmapCount = 0;
