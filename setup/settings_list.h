// The settings of the functions as `qiv72ctl list` prints them: each with
// its range, step and unit or its labels, and whether the unit takes it.
#pragma once

#include <string>
#include <vector>

// "[Dual Mono]", then one "NAME: VALUES" line per setting.
std::string SettingsListText(const std::vector<int>& functions);
// One JSON object per function, in an array.
std::string SettingsListJson(const std::vector<int>& functions);
