// The note block: plays a note when punched or newly powered; using it steps the note,
// and the block below chooses the instrument.
#pragma once

#include <string>

namespace survival {

class Game;

namespace ohmlinks_noteblock {

inline constexpr const char* kNoteblock = "ohmlinks_noteblock:noteblock";

// What a note block plays: the sound and its pitch factor.
struct NoteSound {
  std::string name;
  double pitch = 1;
};
// The sound of note n (0 to 24) over a block in the given material groups: the first of
// glass, wood, sand and stone chooses an instrument, anything else the piano.
NoteSound note_sound(int note, bool glass, bool wood, bool sand, bool stone);

}  // namespace ohmlinks_noteblock

// Registers the note block, its recipe and fuel, and sets `ohmlink.noteblock_play`.
void load_ohmlinks_noteblock(Game& game);

}  // namespace survival
