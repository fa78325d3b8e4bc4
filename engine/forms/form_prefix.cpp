/*
 * Inserts a prefix into form text at an offset taken from the parser, so the text itself is never
 * serialized again and keeps its blanks and escapes.
 */
#include "engine/forms/form_prefix.h"

namespace engine {

bool form_has_noprefix(const std::vector<FormElement>& form) {
  for (const FormElement& e : form) {
    if (e.kind == "noprefix") return true;
  }
  return false;
}

bool form_has_noprefix(std::string_view form_text) {
  return form_has_noprefix(parse_form(form_text));
}

std::string apply_prefix(std::string_view form_text, std::string_view prefix) {
  const FormParse parsed = parse_form_checked(form_text);
  if (prefix.empty() || form_has_noprefix(parsed.elements)) return std::string(form_text);
  size_t at = 0;
  // `ends` holds offsets into form_text just past an element's closing bracket: 9 for "size[8,9]".
  if (!parsed.elements.empty() && parsed.elements.front().kind == "size") at = parsed.ends.front();
  std::string out;
  out.reserve(form_text.size() + prefix.size());
  out.append(form_text.substr(0, at));
  out.append(prefix);
  out.append(form_text.substr(at));
  return out;
}

}  // namespace engine
