/*
 * Answers any string with one silent step of 0.1 seconds.
 */
#include "platform/music_macro.h"

namespace froze {

std::vector<ToneStep> MusicMacroPlayer::parse(std::string_view) { return {{0.0, 0.0, 0.1}}; }

}  // namespace froze
