// The book package's screens and their submissions, shared by its files.
#pragma once

#include <string>

#include "engine/core/defs.h"

namespace engine {
class Player;
class Server;
class Translator;
}  // namespace engine

namespace survival::vkr_books {

void show_writing_screen(engine::Server& s, const engine::Translator& tr, const std::string& player,
                         const std::string& text);
void show_reading_screen(engine::Server& s, const engine::Translator& tr, const std::string& player,
                         const std::string& text);
void show_signing_screen(engine::Server& s, const engine::Translator& tr,
                         const std::string& player);
// The form-submit hook of the writing and signing screens.
void on_book_form(engine::Server& s, const engine::Translator& tr, engine::Player& player,
                  const std::string& form_name, const engine::Fields& fields);

}  // namespace survival::vkr_books
