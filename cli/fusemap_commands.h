#pragma once

// A JEDEC fuse map as the input of info, equations and logic
// (fusemap_commands.cpp); the commands hand a .jed file here.

#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include <string>

namespace prombin::cli {

// A name ending in .jed (or EQN2JED's .gdj), any case.
[[nodiscard]] bool JedecName(const std::string& name);

// --part, for a .jed whose fuse count leaves a choice.
void AddPartOption(CLI::App* command, std::string& part);

// Part, mode, fuse count, checksums, signature and each pin's role.
[[nodiscard]] int RunJedecInfo(const std::string& file, const std::string& part);

// The map's equations as a whole GALasm or CUPL source (style "galasm" or "cupl").
[[nodiscard]] int RunJedecEquations(const std::string& file, const std::string& part,
                                    const std::string& style, const std::string& names);

// The image of a combinational map and how many data bits its outputs drive;
// otherwise the complaints (afterFault ending the fault's) and an exit code.
[[nodiscard]] int JedecImage(const std::string& file, const std::string& part, const std::string& names,
                             TBinImage& image, int& dataBits, const std::string& afterFault);

// The image of a combinational map, written as build writes one.
[[nodiscard]] int RunJedecLogic(const std::string& file, const std::string& part,
                                const std::string& names, const TBuildRequest& build);

} // namespace prombin::cli
