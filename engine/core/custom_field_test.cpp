#include "engine/core/custom_field.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

constexpr CustomField<double> kHardness{"_test_hardness"};
constexpr CustomField<bool> kHidden{"_test_hidden"};
constexpr CustomField<int> kIndex{"_test_index"};
constexpr CustomField<std::string> kText{"_test_text"};
constexpr CustomField<Value> kMixed{"_test_mixed"};
using Hook = std::function<int(int)>;
constexpr CustomObject<Hook> kHook{"_test_hook"};

TEST(CustomFieldTest, ReadsWhatWasSetUnderItsNameAndTheFallbackOtherwise) {
  NodeDef def;
  EXPECT_FALSE(kHardness.has(def));
  EXPECT_EQ(kHardness.get(def, -2), -2);
  EXPECT_TRUE(kText.get(def, "none") == "none");
  EXPECT_TRUE(kMixed.value(def).is_nil());

  kHardness.set(def, 1.5);
  kHidden.set(def, false);
  kIndex.set(def, 7);
  kText.set(def, "granite");
  kMixed.set(def, Value::list({"a", "b"}));
  // The stored names are the declared ones, visible to any reader of the table.
  EXPECT_EQ(def.custom.get("_test_hardness").as_number(), 1.5);
  EXPECT_TRUE(def.custom.get("_test_hidden").is_bool());
  EXPECT_EQ(kHardness.get(def), 1.5);
  EXPECT_FALSE(kHidden.get(def, true));
  EXPECT_EQ(kIndex.get(def), 7);
  EXPECT_EQ(kText.get(def), "granite");
  EXPECT_EQ(kMixed.get(def).length(), 2u);

  // A field of another type reads as the fallback; a removed one is absent.
  def.custom.set("_test_index", "seven");
  EXPECT_EQ(kIndex.get(def, -1), -1);
  EXPECT_TRUE(kIndex.has(def));
  kText.erase(def);
  kMixed.set(def, Value());
  EXPECT_FALSE(kText.has(def));
  EXPECT_FALSE(kMixed.has(def));
  // The table itself and the item base of a block are read the same way.
  EXPECT_EQ(kHardness.get(def.custom), 1.5);
  EXPECT_EQ(kHardness.get(static_cast<const ItemDef&>(def)), 1.5);
}

TEST(CustomFieldTest, ObjectFieldsHoldCallbacksOfTheirType) {
  ItemDef def;
  EXPECT_FALSE(kHook.has(def));
  EXPECT_EQ(kHook.get(def), nullptr);
  kHook.set(def, [](int x) { return x * 2; });
  ASSERT_TRUE(kHook.has(def));
  EXPECT_EQ((*kHook.get(def))(21), 42);
  EXPECT_FALSE(CustomObject<std::function<void()>>{"_test_hook"}.has(def)) << "another type";
  // Data and object fields of one name are different things.
  EXPECT_FALSE(CustomField<Value>{"_test_hook"}.has(def));
}

}  // namespace
}  // namespace engine
