/*
 * Holds the fixed choices for a technote's category and Delphi version as compile-time arrays.
 */
#pragma once

#include <array>
#include <string_view>

namespace zorvane {

// The categories and Delphi versions Zorvane offers in its boxes.
inline constexpr std::array<std::string_view, 38> technoteCategories = {
    "ACTIVEX",       "CLIENT/SERVER", "COMMUNICATIONS", "COMPONENTS",  "DATA TYPES",    "DATABASE",
    "DATETIME",      "DDE",           "DELPHI IDE",     "DELPHI VCL",  "DEVELOPER",     "DRAG AND DROP",
    "EXCEPTIONS",    "FILE HANDLING", "FORMS",          "GENERAL",     "GRAPHICS",      "HARDWARE",
    "INSTALLATION",  "INTERNET",      "MATHEMATICS",    "MEMORY",      "METHODS",       "MULTIMEDIA",
    "NETWORKS",      "OBJECT PASCAL", "PRINTING",       "PROPERTIES",  "REPORTING",     "RESOURCE",
    "ROUTINES",      "SEARCH",        "SORTING",        "STRINGS",     "SYSTEM",        "WINDOWS 95",
    "WINDOWS API",   "WINDOWS HELP",
};

// The size is part of the type and must follow the entries: one too many does not compile, while
// one too few leaves an empty text at the end.
inline constexpr std::array<std::string_view, 4> delphiVersions = {"1.0", "2.0", "3.0", "All"};

}  // namespace zorvane
