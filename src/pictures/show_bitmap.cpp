/*
 * Takes a machine and a string and returns, changing neither.
 */
#include "pictures/show_bitmap.h"

#include "flow/program.h"

namespace froze {

void showBitmap(Machine&, const std::string&) {}

}  // namespace froze
