// Validation of form submissions: which fields a form can send and which values they
// may carry, checked against the form's elements before any game code sees them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/forms/form.h"

namespace engine {

// Longest text value a submission may carry, in bytes.
inline constexpr size_t kMaxFormTextBytes = 65536;

struct SubmitCheck {
  // The fields that pass, with their values (texts with invalid UTF-8 bytes as '?').
  std::map<std::string, std::string> accepted;
  // The names of the fields that fail, in name order; the caller logs them.
  std::vector<std::string> dropped;
};

// Checks submitted fields against a form. A field name must be the (non-empty) name of a
// submitting element of the form — button, exitbutton, imagebutton, exitimagebutton,
// itembutton, field, textarea, textlist, tabs, checkbox, table — or one of `quit`,
// `key_enter`, `enter_field`. Values: textlist "select:n" / "activate:n" with
// 1 <= n <= its items; tabs "n" with 1 <= n <= its captions; checkbox "true" / "false";
// table "select:r:c" / "activate:r:c" naming one of its cells (the columns are the
// arguments of the nearest `tablecols` before it, else one column); every other value is
// a text of at most kMaxFormTextBytes. Numbers are plain decimal digits without leading
// zeros. When several elements share a name, the first whose rule takes the value wins.
SubmitCheck check_submission(const std::vector<FormElement>& form,
                             const std::map<std::string, std::string>& fields);

}  // namespace engine
