// The category heading's slide onto row 6.
#pragma once

#include <string_view>

#include "app/app.h"

namespace zarn {

// Called by beginQuestion. Slides two copies of `heading` together on row 6
// and leaves it in colour 9 at column 40 - ceil(n / 2), row 6 otherwise clear
// from column 2 to 78. Headings of 1 to 75 characters.
void slideInHeading(App& app, std::string_view heading);

}  // namespace zarn
