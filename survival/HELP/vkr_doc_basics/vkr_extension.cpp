// The entries written for this game: creative mode, creatures, animals and hunger.
#include "survival/HELP/vkr_doc_basics/vkr_doc_basics.h"

namespace survival::vkr_doc_basics {

void register_extension(Game& game) { register_text_file(game, "vkr_extension.txt"); }

}  // namespace survival::vkr_doc_basics
