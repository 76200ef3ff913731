#include "rir/editor.h"

namespace tola::rir {

void Editor::expand_template() { prepare_for_compilation(); }
void Editor::delete_template() { prepare_for_compilation(); }
void Editor::expand_phrase() { prepare_for_compilation(); }
void Editor::change_phrase() { prepare_for_compilation(); }

}  // namespace tola::rir
