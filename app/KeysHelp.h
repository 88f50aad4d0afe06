// The keys and the mouse as --help lists them, from the controls table.
#pragma once

#include <string>

std::string KeysHelp();
