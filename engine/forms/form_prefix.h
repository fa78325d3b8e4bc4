// The per-player form prefix: text put after the leading `size` element of every form
// shown, unless the form opts out with `noprefix[]`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/forms/form.h"

namespace engine {

bool form_has_noprefix(const std::vector<FormElement>& form);
bool form_has_noprefix(std::string_view form_text);

// The form text with the prefix inserted just after its first element when that is
// `size`, else at the very start; the text unchanged when the form holds `noprefix[]`
// or the prefix is empty. The form's own text is kept byte for byte.
std::string apply_prefix(std::string_view form_text, std::string_view prefix);

}  // namespace engine
