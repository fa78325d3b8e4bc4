// The form text model: elements `kind[arg;arg;…]` with comma-separated parts, their
// parser and their canonical writer.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One element of a form. `args[i][j]` is part j of argument i, unescaped.
//
// A well-formed element (what parse_form produces, and what reads back unchanged after
// serialize_form) has a kind of letters, digits and '_', every argument has at least one
// part, the arguments are not exactly one empty part (that is written `kind[]`, which
// reads back as no arguments), and the first argument of `list` and `ring` is one part.
struct FormElement {
  std::string kind;
  std::vector<std::vector<std::string>> args;

  bool operator==(const FormElement&) const = default;

  size_t arg_count() const { return args.size(); }
  size_t part_count(size_t i) const { return i < args.size() ? args[i].size() : 0; }
  // The whole text of argument i, its parts joined by ','; "" when absent.
  std::string arg(size_t i) const;
  // Part j of argument i; "" when absent. Valid while the element lives unchanged.
  std::string_view part(size_t i, size_t j = 0) const;
  // The parts of argument i as a list of items; a lone empty part is no items.
  std::vector<std::string> items(size_t i) const;
  // Part j of argument i as a finite decimal number (blanks around allowed).
  std::optional<double> number(size_t i, size_t j = 0) const;
  // Part j of argument i as a whole decimal number (optional '-', digits only).
  std::optional<int64_t> integer(size_t i, size_t j = 0) const;
  // Part j of argument i as "true" / "false".
  std::optional<bool> boolean(size_t i, size_t j = 0) const;
};

// The result of parsing with the place where it stopped.
struct FormParse {
  std::vector<FormElement> elements;
  // For each element, the text offset just past its closing ']'.
  std::vector<size_t> ends;
  // Absent when the whole text parsed; else the offset of the first bad character (or
  // the text size for an unterminated element). Everything from the element holding it
  // on is dropped.
  std::optional<size_t> error_at;
};

// True for a non-empty kind of letters, digits and '_'.
bool valid_form_kind(std::string_view kind);

// Parses form text. Unknown kinds are kept as they are. Malformed text (a kind not
// followed by '[', an unescaped '[' inside an element, an element without its ']',
// stray characters between elements) never fails: the elements before the fault are
// kept and the rest is dropped; `error_at` tells where.
FormParse parse_form_checked(std::string_view text);
std::vector<FormElement> parse_form(std::string_view text);

// The canonical text: no blanks, every `\ [ ] ; ,` inside a part escaped with '\'
// (the commas of the first argument of `list` and `ring` stay bare). An element with an
// invalid kind cannot be written without corrupting the text around it and is left out.
std::string serialize_form(const std::vector<FormElement>& elements);
std::string serialize_form(const FormElement& element);

}  // namespace engine
