// The book package's loader: the three books with their handlers, the bookshelf, the
// recipes and the hooks of the screens and of copying.
#include "survival/ITEMS/vkr_books/vkr_books.h"

#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_books/copying.h"
#include "survival/ITEMS/vkr_books/screens.h"
#include "survival/game.h"

namespace survival {

namespace {

using namespace vkr_books;

using Opener = void (*)(engine::Server&, const engine::Translator&, const std::string&,
                        const std::string&);

// Opens a book's screen with its text; a pointed block with a right-click handler gets
// the click instead unless the player sneaks.
engine::OnUse open_book(engine::Server& s, const engine::Translator& tr, Opener open) {
  // The callback outlives this call, so it keeps its own copy of the translator and the plain
  // function pointer; the server is held by reference and must outlive the item definitions.
  return [&s, tr, open](engine::ItemStack stack, const engine::ObjectRef& user,
                        const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    engine::Player* p = engine::player_of(user);
    // A user that is not a player has no screen to show, so the stack goes back unchanged.
    if (!p) return stack;
    // Pointing at nothing skips this branch and goes straight to the screen. Sneaking skips it
    // too, which lets a player read or write while facing a block that reacts to clicks.
    if (pointed.is_node() && !p->controls().sneak) {
      const engine::Node node = s.map().get_block(pointed.under);
      const engine::NodeDef* def = s.registry().block(node.name);
      if (def && def->on_right_click) {
        std::optional<engine::ItemStack> r =
            def->on_right_click(pointed.under, node, user, stack, pointed);
        // A handler that returns no stack leaves the held one as it was. Either way the click is
        // spent and the book's screen stays closed.
        return r ? *r : stack;
      }
    }
    // Opening changes nothing in the stack. Typed text reaches the book later, through the
    // form-submit hook that load_vkr_books installs.
    open(s, tr, p->name(), get_text(stack));
    return stack;
  };
}

engine::ItemDef book_def(const engine::Translator& tr) {
  engine::ItemDef def;
  def.name = kBook;
  def.description = tr("Book");
  def.inventory_image = "default_book.png";
  def.stack_max = 64;
  def.groups = {{"book", 1}, {"craftitem", 1}};
  doc_items::kLongdesc.set(def, tr("Books are used to make bookshelves and book and quills."));
  return def;
}

engine::ItemDef writable_def(engine::Server& s, const engine::Translator& tr) {
  engine::ItemDef def;
  def.name = kWritableBook;
  def.description = tr("Book and Quill");
  def.inventory_image = "vkr_books_book_writable.png";
  // Text lives in the stack's metadata, which all items of a stack share, so a book that can still
  // be edited must not stack.
  def.stack_max = 1;
  def.groups = {{"book", 1}};
  doc_items::kLongdesc.set(def, tr("This item can be used to write down some notes."));
  doc_items::kUsagehelp.set(
      def, tr("Hold it in the hand, then rightclick to read the current notes and edit then. You "
              "can edit the text as often as you like. You can also sign the book which turns it "
              "into a written book which you can stack, but it can't be edited anymore.") +
               "\n" +
               tr("A book can hold up to 4500 characters. The title length is limited to 64 "
                  "characters."));
  def.on_place = open_book(s, tr, show_writing_screen);
  // The same callback serves both uses, at a block and at nothing; the pointed thing it receives
  // tells them apart.
  def.on_secondary_use = def.on_place;
  return def;
}

engine::ItemDef written_def(engine::Server& s, const engine::Translator& tr) {
  engine::ItemDef def;
  def.name = kWrittenBook;
  def.description = tr("Written Book");
  def.inventory_image = "vkr_books_book_written.png";
  def.stack_max = 16;
  def.groups = {{"not_in_creative_inventory", 1}, {"book", 1}, {"no_rename", 1}};
  doc_items::kLongdesc.set(def, tr("Written books contain some text written by someone. They can "
                                   "be read and copied, but not edited."));
  doc_items::kUsagehelp.set(
      def, tr("Hold it in your hand, then rightclick to read the book.") + "\n\n" +
               tr("To copy the text of the written book, place it into the crafting grid together "
                  "with a book and quill (or multiple of those) and craft. The written book will "
                  "not be consumed. Copies of copies can not be copied."));
  def.on_place = open_book(s, tr, show_reading_screen);
  def.on_secondary_use = def.on_place;
  return def;
}

engine::NodeDef bookshelf_def(const engine::Translator& tr) {
  engine::NodeDef def;
  def.name = kBookshelf;
  def.description = tr("Bookshelf");
  def.tiles = {"vkr_books_bookshelf_top.png", "vkr_books_bookshelf_top.png",
               "default_bookshelf.png"};
  def.stack_max = 64;
  def.ground_content = false;
  def.groups = {
      {"handy", 1}, {"axey", 1}, {"flammable", 3}, {"building_block", 1}, {"material_wood", 1}};
  // The string becomes "vkr_books:book 3", the three books of the shelf's recipe; the six wood
  // items are not given back.
  def.drop = engine::Drop{std::string(kBook) + " 3"};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  vkr_autogroup::kBlastResistance.set(def, 7.5);
  vkr_autogroup::kHardness.set(def, 1.5);
  doc_items::kLongdesc.set(def, tr("Bookshelves are used for decoration."));
  return def;
}

// Registers the recipes for the book, the book and quill, copying, the bookshelf and its use as
// fuel. The copying recipes only name items and counts; the text, title, author and generation of
// the copies come from the two crafting hooks.
void register_recipes(engine::Crafting& c) {
  using R = engine::CraftRecipe;
  c.register_craft(R::shapeless(
      kBook, {"vkr_core:paper", "vkr_core:paper", "vkr_core:paper", "vkr_mobitems:leather"}));
  c.register_craft(R::shapeless(kWritableBook, {kBook, "vkr_dye:black", "vkr_mobitems:feather"}));
  // One recipe is needed for each number of books and quills. With r = 3 the inputs are one
  // written book and three books and quills, and the output is "vkr_books:written_book 3". The
  // limit of 8 comes from a 3x3 grid: nine slots less one for the source.
  for (int r = 8; r >= 1; --r) {
    std::vector<std::string> items = {kWrittenBook};
    items.insert(items.end(), static_cast<size_t>(r), kWritableBook);
    c.register_craft(R::shapeless(std::string(kWrittenBook) + " " + std::to_string(r), items));
  }
  const char* wood = "group:wood";
  c.register_craft(
      R::shaped(kBookshelf, {{wood, wood, wood}, {kBook, kBook, kBook}, {wood, wood, wood}}));
  c.register_craft(R::fuel(kBookshelf, 15));
}

}  // namespace

// Items and the block are registered before the recipes that name them. The translator is a local,
// so each hook copies it; a captured reference would dangle once this function returns.
void load_vkr_books(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_books");
  engine::Registry& reg = s.registry();
  reg.register_craft_item(book_def(tr));
  reg.register_craft_item(writable_def(s, tr));
  reg.register_craft_item(written_def(s, tr));
  reg.register_block(bookshelf_def(tr));
  register_recipes(s.crafting());

  engine::Hooks& hooks = s.hooks();
  hooks.form_submit.push_back(
      [&s, tr](engine::Player& p, const std::string& form, const engine::Fields& fields) {
        on_book_form(s, tr, p, form, fields);
      });
  // Copying needs both hooks: this one turns the bare recipe result into what the player sees
  // before taking it, the next one acts when the craft is made. They share the generation rule, so
  // a change to one has to be matched in the other.
  hooks.craft_preview.push_back(
      [tr](const engine::ItemStack& result, engine::Player&,
           const std::vector<engine::ItemStack>& grid,
           engine::Inventory&) { return copy_preview(tr, result, grid); });
  // This hook also receives the grid as it was before the craft and the crafting inventory itself,
  // since the written book has to remain in the grid while the books and quills are used up.
  hooks.craft.push_back(
      [tr](const engine::ItemStack& result, engine::Player&,
           const std::vector<engine::ItemStack>& old_grid,
           engine::Inventory& craft_inv) { return copy_craft(tr, result, old_grid, craft_inv); });
}

}  // namespace survival
