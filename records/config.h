// The server's config file: `name = value` lines, each read as the command line's `--name value`
// ahead of the real command line, so every option works in the file and the command line wins.
#pragma once
#include <string>
#include <vector>

#include "options.h"

// The command line with `--config FILE` replaced by the file's options, placed first (after the
// program's name); false with one line naming the file, and the line when one is bad.
bool ExpandConfig(const std::vector<std::string>& args, std::vector<std::string>* expanded, std::string* why);
// Reads one config file into command-line words; false with one line naming the file and line.
bool ReadConfigFile(const std::string& path, std::vector<std::string>* words, std::string* why);
// Reads the options from the command line and the config file it names; false with one line.
bool ReadOptionsAndConfig(const std::vector<std::string>& args, RecordsOptions* options, std::string* why);
