// What the link core needs from the program around it, handed over with the
// unit's session: the Windows program fills it with its serial port and
// windows, qiv72ctl with its read loop, the tests with recording fakes. Each
// call gets the `context` the program put beside it.
#pragma once

#include <cstdint>

struct ParamDesc;

enum class PanelTarget { MainWindow, AnalyserSettingsWindow };

struct LinkSeams {
    void* context;
    // Reads what the port has waiting, at most `capacity` bytes, without
    // waiting. Returns the number of bytes read (0 when none or on failure).
    int (*portRead)(void* context, uint8_t* buffer, int capacity);
    // Hands `count` bytes to the port, which sends them on its own. False
    // when the port could not take them (no port, the answer before still
    // under way, a failed write): the answer then counts as not sent.
    bool (*portWrite)(void* context, const uint8_t* bytes, int count);
    // Asks the panel in `target` to draw the records of `table` marked
    // Redraw (the panel dispatcher's request 1034). Nothing happens when the
    // window is not open.
    void (*requestPanelRedraw)(void* context, PanelTarget target, ParamDesc* table, int count, int panelType);
    // Shows the device function and the link state (the window's title);
    // called once at the end of every valid frame's sequence.
    void (*updateTitle)(void* context);
};

// For a program without port or window (the simulator, the artwork and
// setup generators, the fuzz targets): the port has nothing to read, writes
// go nowhere (and count as written) and nothing is drawn. A fresh session
// starts with these.
extern const LinkSeams InertLinkSeams;
