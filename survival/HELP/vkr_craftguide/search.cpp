// The search over a player's item list: plain substring matching on the item name and its
// lower-cased description, filter terms "+name=v1,v2", and a bounded result cache.
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"

namespace survival {

namespace {

// The cast matters: a negative char passed to isalnum is undefined behaviour, and UTF-8 text has
// bytes above 127.
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool value_char(char c) { return name_char(c) || c == ','; }

// `start` is the offset of the plus sign, where search() cuts off the text part. `values` leaves
// out empty pieces and can itself be empty, as for "+groups=,".
struct FilterTerm {
  size_t start;
  std::string name;
  std::vector<std::string> values;
};

// Every "+name=values" of the query, left to right.
std::vector<FilterTerm> filter_terms(const std::string& q) {
  std::vector<FilterTerm> out;
  size_t i = 0;
  while (i < q.size()) {
    if (q[i] != '+') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < q.size() && name_char(q[j])) ++j;
    if (j == i + 1 || j >= q.size() || q[j] != '=') {
      ++i;
      continue;
    }
    size_t k = j + 1;
    while (k < q.size() && value_char(q[k])) ++k;
    if (k == j + 1) {
      ++i;
      continue;
    }
    FilterTerm term{i, q.substr(i + 1, j - i - 1), {}};
    size_t from = j + 1;
    // For "+groups=wood,flammable", k is 22: the first pass finds the comma at 12 and adds "wood",
    // the second finds none, takes k as the end and adds "flammable". The bound to k also keeps a
    // comma in later text from stretching the last value.
    while (from <= k) {
      size_t comma = q.find(',', from);
      if (comma == std::string::npos || comma > k) comma = k;
      if (comma > from) term.values.push_back(q.substr(from, comma - from));
      from = comma + 1;
    }
    out.push_back(std::move(term));
    i = k;
  }
  return out;
}

}  // namespace

std::string vkr_craftguide::first_chars(const std::string& text, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) are not counted, so the cut falls on the first byte of
    // character n + 1 and a multi-byte character stays whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == n) return text.substr(0, i);
    ++chars;
  }
  return text;
}

// Name and description are joined without a separator, so a match may span both. An unregistered
// item gives its bare name; a text missing from the table is built again on each call.
std::string VkrCraftguide::searched_string(const std::string& item) const {
  if (auto it = searched_strings_.find(item); it != searched_strings_.end()) return it->second;
  const engine::ItemDef* def = server_.registry().item(item);
  std::string desc = def ? def->description : "";
  for (char& c : desc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return item + desc;
}

void VkrCraftguide::search(BookRecord& record) {
  const std::string query =
      vkr_craftguide::first_chars(record.filter, vkr_craftguide::kMaxQueryChars);
  if (auto it = searches_.find(query); it != searches_.end() && it->second.result) {
    // Splicing moves the list node without invalidating iterators, so the entry's `age` stays
    // correct.
    search_ages_.splice(search_ages_.begin(), search_ages_, it->second.age);
    record.items = *it->second.result;
    return;
  }

  std::vector<FilterTerm> terms;
  // With no search filter registered, a plus term is searched as ordinary text.
  if (!search_filters_.empty()) terms = filter_terms(query);
  std::vector<std::string> result;
  if (terms.empty()) {
    for (const std::string& item : record.items_raw)
      if (searched_string(item).find(query) != std::string::npos) result.push_back(item);
  } else {
    // Text between or after the terms is ignored; a blank before the first plus sign is kept and
    // must match.
    const std::string text = query.substr(0, terms.front().start);
    // A later term for the same filter replaces an earlier one; unknown names are ignored.
    std::map<std::string, std::vector<std::string>> chosen;
    for (FilterTerm& term : terms)
      if (search_filters_.count(term.name)) chosen[term.name] = std::move(term.values);
    // If no term names a registered filter the result stays empty, even when the text part would
    // match.
    if (!chosen.empty()) {
      for (const std::string& item : record.items_raw) {
        bool accepted = true;
        for (const auto& [name, values] : chosen)
          if (!search_filters_.at(name)(item, values)) {
            accepted = false;
            break;
          }
        if (accepted && !text.empty() && searched_string(item).find(text) == std::string::npos)
          accepted = false;
        if (accepted) result.push_back(item);
      }
    }
  }

  // The same list serves every player only while no recipe filter narrows it.
  if (recipe_filters_.empty()) remember_search(query, result);
  record.items = std::move(result);
}

// The first search of a text stores its key alone, the second adds the list, and the third is
// answered from it. `searches_` and `search_ages_` must hold the same keys.
void VkrCraftguide::remember_search(const std::string& query,
                                    const std::vector<std::string>& result) {
  auto it = searches_.find(query);
  if (it != searches_.end()) {
    it->second.result = result;
    search_ages_.splice(search_ages_.begin(), search_ages_, it->second.age);
    return;
  }
  if (searches_.size() >= vkr_craftguide::kMaxCachedSearches) {
    searches_.erase(search_ages_.back());
    search_ages_.pop_back();
  }
  // The key goes into the list first because the new entry stores an iterator to that node.
  search_ages_.push_front(query);
  searches_[query] = CachedSearch{std::nullopt, search_ages_.begin()};
}

VkrCraftguide::CacheState VkrCraftguide::search_cache_state(const std::string& query) const {
  auto it = searches_.find(vkr_craftguide::first_chars(query, vkr_craftguide::kMaxQueryChars));
  if (it == searches_.end()) return CacheState::Absent;
  return it->second.result ? CacheState::Stored : CacheState::Seen;
}

}  // namespace survival
