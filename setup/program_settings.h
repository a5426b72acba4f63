// The program's options as the settings file QEN72.INI keeps them, with
// their start-up values. The window program reads and writes the file; the
// command-line tool reads the port name from it and takes the window
// placement a setup file records when it has no window of its own.
#pragma once

#include <cstdint>

#include "model/screen_geometry.h"

inline constexpr char SettingsFileName[] = "QEN72.INI";

inline constexpr int PortNameSize = 8;  // up to 7 characters and a terminator
// "ADDRESS:PORT", an IPv6 address in brackets.
inline constexpr int WebRemoteListenSize = 56;
inline constexpr char DefaultWebRemoteListen[] = "127.0.0.1:8072";
// The UDP port OSC takes when the user first turns it on.
inline constexpr int DefaultWebRemoteOscPort = 9072;

// Help languages as the settings file and the help language dialog number
// them.
enum HelpLanguageValue : int32_t { HelpDeutsch = 0, HelpEnglish = 1 };

struct ProgramSettingsData {
    int32_t alwaysTop = 0;
    char portName[PortNameSize] = "COM2";  // the serial link's PortName
    int32_t safeMode = 1;                  // Safe File Mode
    int32_t screenSaverOff = 0;            // refuse the screen saver
    int32_t helpLanguage = HelpDeutsch;
    ScreenRect mainWindowRect = {100, 100, 200, 200};  // MainWindowRect
    ScreenPoint analyserSettingsPos = {300, 200};      // AnalyserSettingsPos
    int32_t panelSize = 0;  // Panel Size in percent, 0 for Auto (kept after the other lines)
    // The web remote the program serves (kept after PanelSize, and only once
    // it was set up): off, and this computer only, until the user says.
    int32_t webRemote = 0;
    char webRemoteListen[WebRemoteListenSize] = "127.0.0.1:8072";
    // OSC beside it, "ADDRESS:PORT"; empty while off.
    char webRemoteOsc[WebRemoteListenSize] = "";
};
