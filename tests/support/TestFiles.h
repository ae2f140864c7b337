// Small file readers shared by the test programs.
#pragma once

#include <string>

// The whole content of a file ("" when it cannot be read).
std::string ReadFileText(const std::string& path);
