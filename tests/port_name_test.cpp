// Port names reach the device namespace only as COM1 to COM256, whatever
// QEN72.INI, the registry or the dialog hold.
#include <gtest/gtest.h>

#include <cwchar>

#include "link/port_name.h"

namespace {

TEST(PortName, OnlyCom1ToCom256GoIntoTheDeviceNamespace) {
    const struct {
        const char* name;
        const wchar_t* path;  // null: refused
    } cases[] = {
        {"COM1", L"\\\\.\\COM1"},   {"com2", L"\\\\.\\com2"},       {"COM12", L"\\\\.\\COM12"},
        {"COM256", L"\\\\.\\COM256"}, {"COM257", nullptr},           {"COM0", nullptr},
        {"COM01", nullptr},          {"COM", nullptr},               {"", nullptr},
        {"COM1:", nullptr},          {"COM1 ", nullptr},             {"LPT1", nullptr},
        {"PIPE\\x", nullptr},        {"\\\\.\\COM1", nullptr},       {"GLOBALROOT", nullptr},
        {"COM-1", nullptr},          {"COM1000", nullptr},           {"C:", nullptr},
    };
    for (const auto& c : cases) {
        wchar_t path[16] = L"x";
        const bool taken = FormatComDevicePath(c.name, path, 16);
        EXPECT_EQ(taken, c.path != nullptr) << c.name;
        EXPECT_STREQ(path, c.path != nullptr ? c.path : L"") << c.name;
    }
    EXPECT_EQ(ComPortNumberOf("Com256"), 256);
    EXPECT_EQ(ComPortNumberOf(nullptr), -1);
    wchar_t small[10];
    EXPECT_FALSE(FormatComDevicePath("COM256", small, 10));  // 10 characters and the terminator
}

}  // namespace
